#include "ui/RDRenderOn.h"

#include "base/Messages.h"
#include "kit/app/Message.h"
#include "kit/interface/MenuField.h"
#include "kit/interface/MenuItem.h"
#include "kit/interface/PopUpMenu.h"
#include "kit/interface/TextControl.h"
#include "kit/interface/View.h"
#include "render/Scenecaster.h"
#include "ui/FixedText.h"
#include "ui/Notice.h"

#include <charconv>
#include <string_view>

namespace {

constexpr uint32 ControlFlags = B_WILL_DRAW | B_NAVIGABLE;
constexpr uint32 LeftTop = B_FOLLOW_LEFT | B_FOLLOW_TOP;
constexpr uint32 Across = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP;
// As the panel's other rows: labels end flush at the divider.
constexpr float Divider = 76;
constexpr float WhereMenu = 88;
constexpr float TasksLabel = 36;
constexpr float PartitionLabel = 52;

// The tasks as typed: 1 to the most a job has, or nothing for the usual
// share (0); false for any other text.
bool ReadTasks(const char* text, int32* tasks)
{
    std::string_view typed(text ? text : "");
    while (!typed.empty() && typed.front() == ' ')
        typed.remove_prefix(1);
    while (!typed.empty() && typed.back() == ' ')
        typed.remove_suffix(1);
    if (typed.empty()) {
        *tasks = 0;
        return true;
    }
    auto read = std::from_chars(typed.data(), typed.data() + typed.size(), *tasks);
    return read.ec == std::errc() && read.ptr == typed.data() + typed.size() && *tasks >= 1
        && *tasks <= ClusterChoices::MaxTasks;
}

// The sentences of a text, one a line of the menu.
std::vector<std::string> Sentences(const std::string& text)
{
    std::vector<std::string> sentences;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(". ", start);
        end = end == std::string::npos ? text.size() : end + 1;
        sentences.push_back(text.substr(start, end - start));
        start = end;
        while (start < text.size() && text[start] == ' ')
            ++start;
    }
    return sentences;
}

BMessage* WhereMessage(int32 where)
{
    auto* message = new BMessage(ZV_RENDER_ON);
    message->AddInt32(ZV_FIELD_WHERE, where);
    return message;
}

}

RDRenderOn::RDRenderOn(BView* panel, BRect whereFrame, BRect partitionFrame, const ClusterChoices& choices,
    Scenecaster* runner, std::string missing)
    : m_runner(runner)
    , m_available(missing.empty())
{
    auto* menu = new BPopUpMenu("Render on");
    menu->AddItem(new BMenuItem("This computer", WhereMessage(0)));
    auto* cluster = new BMenuItem("Slurm cluster", WhereMessage(1));
    menu->AddItem(cluster);
    if (!m_available) {
        // Why not, where the user looks for the choice.
        cluster->SetEnabled(false);
        for (const std::string& sentence : Sentences(missing)) {
            auto* line = new BMenuItem(sentence.c_str(), nullptr);
            line->SetEnabled(false);
            menu->AddItem(line);
        }
    }
    BRect whereRect(whereFrame.left, whereFrame.top, whereFrame.left + Divider + WhereMenu, whereFrame.bottom);
    m_where = new BMenuField(whereRect, "render on control", "Render on:", menu, false, LeftTop, ControlFlags);
    m_where->SetDivider(Divider);
    m_where->SetAlignment(B_ALIGN_RIGHT);
    panel->AddChild(m_where);

    BRect tasksRect(whereRect.right + 6, whereFrame.top, whereFrame.right, whereFrame.bottom);
    std::string tasks = choices.tasks > 0 ? std::to_string(choices.tasks) : std::string();
    m_tasks = new BTextControl(tasksRect, "tasks control", "Tasks:", tasks.c_str(), nullptr, Across, ControlFlags);
    m_tasks->SetDivider(TasksLabel);
    m_tasks->SetAlignment(B_ALIGN_RIGHT, B_ALIGN_LEFT);
    panel->AddChild(m_tasks);

    m_partition = new BTextControl(partitionFrame, "partition control", "Partition:", choices.partition.c_str(),
        nullptr, Across, ControlFlags);
    m_partition->SetDivider(PartitionLabel);
    m_partition->SetAlignment(B_ALIGN_RIGHT, B_ALIGN_LEFT);
    panel->AddChild(m_partition);

    // A cluster remembered from a computer that had Slurm is not one here.
    Choose(choices.onCluster && m_available);
    m_runner->SetClusterPartition(choices.partition.c_str());
    m_runner->SetClusterTasks(choices.tasks);
}

void RDRenderOn::Choose(bool onCluster)
{
    m_onCluster = onCluster;
    m_where->Menu()->ItemAt(onCluster ? 1 : 0)->SetMarked(true);
    // The job's choices mean nothing to a render here.
    m_tasks->SetEnabled(onCluster);
    m_partition->SetEnabled(onCluster);
    m_runner->SetRenderOnCluster(onCluster);
}

bool RDRenderOn::Handle(BMessage* message)
{
    if (message->what != ZV_RENDER_ON)
        return false;
    bool cluster = message->FindInt32(ZV_FIELD_WHERE) == 1;
    Choose(cluster && m_available);
    return true;
}

bool RDRenderOn::PrepareRender()
{
    if (!m_onCluster)
        return true;
    int32 tasks = 0;
    if (!ReadTasks(m_tasks->Text(), &tasks)) {
        char text[256];
        FormatInto(text, sizeof text,
            "A cluster job has 1 to %d tasks. Leave Tasks empty for one task for every four frames.",
            static_cast<int>(ClusterChoices::MaxTasks));
        ShowNotice(text);
        return false;
    }
    m_runner->SetClusterTasks(tasks);
    m_runner->SetClusterPartition(m_partition->Text());
    return true;
}

ClusterChoices RDRenderOn::Choices() const
{
    ClusterChoices choices;
    choices.onCluster = m_onCluster;
    choices.partition = m_partition->Text();
    if (choices.partition.size() > ClusterChoices::PartitionCapacity)
        choices.partition.clear();
    if (!ReadTasks(m_tasks->Text(), &choices.tasks))
        choices.tasks = 0;
    return choices;
}

std::string RDRenderOn::ProgressText(int32 tasksDone, int32 tasks, int32 framesDone, int32 frames)
{
    char text[96];
    if (frames > 0)
        FormatInto(text, sizeof text, "Frames %d/%d, tasks %d/%d", framesDone, frames, tasksDone, tasks);
    else
        FormatInto(text, sizeof text, "Tasks %d of %d done", tasksDone, tasks);
    return text;
}
