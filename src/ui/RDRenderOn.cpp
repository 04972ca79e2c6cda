#include "ui/RDRenderOn.h"

#include "base/Messages.h"
#include "kit/app/Message.h"
#include "kit/interface/MenuField.h"
#include "kit/interface/MenuItem.h"
#include "kit/interface/PopUpMenu.h"
#include "kit/interface/TextControl.h"
#include "kit/interface/View.h"
#include "kit/interface/Window.h"
#include "render/Scenecaster.h"
#include "ui/FixedText.h"
#include "ui/Notice.h"
#include "ui/RDPartitionWin.h"
#include "ui/TypedNumber.h"

#include <utility>
#include <vector>

namespace {

constexpr uint32 ControlFlags = B_WILL_DRAW | B_NAVIGABLE;
constexpr uint32 LeftTop = B_FOLLOW_LEFT | B_FOLLOW_TOP;
// As the panel's other rows: labels end flush at the divider.
constexpr float Divider = 76;
constexpr float TasksLabel = 40;

// The tasks as typed: 1 to the most a job has, or nothing for the usual
// share (0); false for any other text.
bool ReadTasks(const char* text, int32* tasks)
{
    TypedNumber typed = ReadTypedNumber(text);
    if (typed.empty) {
        *tasks = 0;
        return true;
    }
    if (!typed.value || *typed.value < 1 || *typed.value > ClusterChoices::MaxTasks)
        return false;
    *tasks = *typed.value;
    return true;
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

RDRenderOn::RDRenderOn(const ClusterChoices& choices, Scenecaster* runner, std::string missing)
    : m_runner(runner)
    , m_missing(std::move(missing))
    , m_available(m_missing.empty())
    , m_wantsCluster(choices.onCluster)
    , m_partition(choices.partition)
    , m_savedTasks(choices.tasks)
{
    // A cluster remembered from a start that had Slurm is not one here.
    m_onCluster = m_wantsCluster && m_available;
}

RDRenderOn::~RDRenderOn() = default;

void RDRenderOn::AddTasks(BView* panel, BRect frame)
{
    std::string tasks = m_savedTasks > 0 ? std::to_string(m_savedTasks) : std::string();
    m_tasks = new BTextControl(frame, "tasks control", "Tasks:", tasks.c_str(), nullptr, LeftTop, ControlFlags);
    m_tasks->SetDivider(TasksLabel);
    m_tasks->SetAlignment(B_ALIGN_RIGHT, B_ALIGN_LEFT);
    panel->AddChild(m_tasks);
}

void RDRenderOn::AddChoice(BView* panel, BRect frame)
{
    auto* menu = new BPopUpMenu("Render on");
    menu->AddItem(new BMenuItem("This computer", WhereMessage(0)));
    auto* cluster = new BMenuItem("Slurm cluster", WhereMessage(1));
    menu->AddItem(cluster);
    if (!m_available) {
        // Why not, where the user looks for the choice.
        cluster->SetEnabled(false);
        for (const std::string& sentence : Sentences(m_missing)) {
            auto* line = new BMenuItem(sentence.c_str(), nullptr);
            line->SetEnabled(false);
            menu->AddItem(line);
        }
    }
    menu->AddSeparatorItem();
    auto* partition = new BMenuItem(PartitionLabel(m_partition).c_str(), new BMessage(ZV_CHOOSE_PARTITION));
    partition->SetEnabled(m_available);
    menu->AddItem(partition);
    m_where = new BMenuField(frame, "render on control", "Render on:", menu, false, LeftTop, ControlFlags);
    m_where->SetDivider(Divider);
    m_where->SetAlignment(B_ALIGN_RIGHT);
    panel->AddChild(m_where);

    Choose(m_onCluster);
    m_runner->SetClusterPartition(m_partition.c_str());
    m_runner->SetClusterTasks(m_savedTasks);
}

void RDRenderOn::Place(BRect tasks, BRect choice)
{
    m_tasks->MoveTo(tasks.LeftTop());
    m_tasks->ResizeTo(tasks.Width(), tasks.Height());
    m_where->MoveTo(choice.LeftTop());
    m_where->ResizeTo(choice.Width(), choice.Height());
}

void RDRenderOn::Choose(bool onCluster)
{
    m_onCluster = onCluster;
    m_where->Menu()->ItemAt(onCluster ? 1 : 0)->SetMarked(true);
    // The job's tasks mean nothing to a render here.
    if (m_tasks != nullptr)
        m_tasks->SetEnabled(onCluster);
    m_runner->SetRenderOnCluster(onCluster);
    if (m_choiceHook)
        m_choiceHook(onCluster);
}

void RDRenderOn::SetChoiceHook(std::function<void(bool onCluster)> hook)
{
    m_choiceHook = std::move(hook);
}

bool RDRenderOn::Handle(BMessage* message)
{
    switch (message->what) {
    case ZV_RENDER_ON:
        m_wantsCluster = message->FindInt32(ZV_FIELD_WHERE) == 1;
        Choose(m_wantsCluster && m_available);
        return true;
    case ZV_CHOOSE_PARTITION:
        // The menu marked the item; the place in force stays marked.
        Choose(m_onCluster);
        if (m_available)
            ShowPartitionDialog();
        return true;
    case ZV_PARTITION_CHOSEN: {
        const char* partition = "";
        message->FindString(ZV_FIELD_PARTITION, &partition);
        SetPartition(partition);
        return true;
    }
    default:
        return false;
    }
}

void RDRenderOn::ShowPartitionDialog()
{
    BWindow* window = m_where->Window();
    if (m_dialog == nullptr)
        m_dialog = new RDPartitionWin(window);
    // Near the window's corner wherever it has been moved, as the custom
    // size dialog is.
    BRect frame = window->Frame();
    m_dialog->MoveTo(frame.left + 20, frame.top + 20);
    m_dialog->ShowWith(m_partition);
}

void RDRenderOn::SetPartition(const std::string& partition)
{
    if (partition.size() > ClusterChoices::PartitionCapacity)
        return;
    m_partition = partition;
    BMenu* menu = m_where->Menu();
    menu->ItemAt(menu->CountItems() - 1)->SetLabel(PartitionLabel(m_partition).c_str());
    m_runner->SetClusterPartition(m_partition.c_str());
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
    return true;
}

ClusterChoices RDRenderOn::Choices() const
{
    ClusterChoices choices;
    choices.onCluster = m_wantsCluster;
    choices.partition = m_partition;
    if (!ReadTasks(m_tasks ? m_tasks->Text() : "", &choices.tasks))
        choices.tasks = 0;
    return choices;
}

std::string RDRenderOn::PartitionLabel(const std::string& partition)
{
    return "Partition: " + (partition.empty() ? std::string("default") : partition) + "...";
}
