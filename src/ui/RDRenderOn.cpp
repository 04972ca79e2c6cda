/*
 * Keeps the place where renders run, the partition and the task count in step between the
 * controls, the runner and the Slurm engine. User actions arrive as messages in Handle, which
 * passes a place to Choose and a partition name to SetPartition; both update the controls and the
 * render side together. The task count is different: it stays in its text field until
 * PrepareRender or Choices reads it. AddTasks comes before AddChoice, because AddChoice ends by
 * calling Choose, which also enables or disables the tasks field.
 */
#include "ui/RDRenderOn.h"

#include "base/Messages.h"
#include "kit/app/Message.h"
#include "kit/interface/MenuField.h"
#include "kit/interface/MenuItem.h"
#include "kit/interface/PopUpMenu.h"
#include "kit/interface/TextControl.h"
#include "kit/interface/View.h"
#include "kit/interface/Window.h"
#include "cluster/SlurmEngine.h"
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
    // On failure *tasks is left as it was, so a caller must not use it without setting it itself.
    // A typed "0" is refused, although 0 is the value an empty field gives.
    TypedNumber typed = ReadTypedNumber(text);
    if (typed.empty) {
        *tasks = 0;
        return true;
    }
    if (!typed.value || *typed.value < 1 || *typed.value > MostClusterTasks)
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
        // For "A b. C d." the first ". " is at 3, so end is 4 and "A b." is taken with its full
        // stop; the blank is skipped and "C d." runs to the end of the text. An empty text gives
        // no lines.
        size_t end = text.find(". ", start);
        end = end == std::string::npos ? text.size() : end + 1;
        sentences.push_back(text.substr(start, end - start));
        start = end;
        while (start < text.size() && text[start] == ' ')
            ++start;
    }
    return sentences;
}

BMessage* WhereMessage(RenderOn where)
{
    auto* message = new BMessage(ZV_RENDER_ON);
    message->AddInt32(ZV_FIELD_WHERE, static_cast<int32>(where));
    return message;
}

}

// m_available tests the member m_missing, not the parameter, which has been moved from by then.
// This relies on m_missing being declared before m_available in the class.
RDRenderOn::RDRenderOn(const RenderOnChoices& choices, Scenecaster* runner, SlurmEngine* slurm, std::string missing)
    : m_runner(runner)
    , m_slurm(slurm)
    , m_missing(std::move(missing))
    , m_available(m_missing.empty() && slurm != nullptr)
    , m_wanted(choices.where)
    , m_partition(choices.partition)
    , m_savedTasks(choices.tasks)
{
    // A cluster remembered from a start that had Slurm is not one here.
    m_where = m_available ? m_wanted : RenderOn::ThisComputer;
}

RDRenderOn::~RDRenderOn() = default;

void RDRenderOn::AddTasks(BView* panel, BRect frame)
{
    // 0 stands for the usual share and is shown as an empty field, which ReadTasks turns back into
    // 0.
    std::string tasks = m_savedTasks > 0 ? std::to_string(m_savedTasks) : std::string();
    m_tasks = new BTextControl(frame, "tasks control", "Tasks:", tasks.c_str(), nullptr, LeftTop, ControlFlags);
    m_tasks->SetDivider(TasksLabel);
    m_tasks->SetAlignment(B_ALIGN_RIGHT, B_ALIGN_LEFT);
    panel->AddChild(m_tasks);
}

void RDRenderOn::AddChoice(BView* panel, BRect frame)
{
    // The order of the items matters: Choose finds the two places by using the RenderOn value as
    // an index, and SetPartition takes the last item to be the partition. New items belong between
    // those, as the lines about missing Slurm do.
    auto* menu = new BPopUpMenu("Render on");
    menu->AddItem(new BMenuItem("This computer", WhereMessage(RenderOn::ThisComputer)));
    auto* cluster = new BMenuItem("Slurm cluster", WhereMessage(RenderOn::SlurmCluster));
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
    m_menu = new BMenuField(frame, "render on control", "Render on:", menu, false, LeftTop, ControlFlags);
    m_menu->SetDivider(Divider);
    m_menu->SetAlignment(B_ALIGN_RIGHT);
    panel->AddChild(m_menu);

    // Needs m_menu, so it comes after the field is made. It marks the item and tells the runner
    // the starting place.
    Choose(m_where);
    if (m_slurm) {
        m_slurm->SetPartition(m_partition.c_str());
        m_slurm->SetTasks(m_savedTasks);
    }
}

// Both controls must exist by now: neither pointer is checked.
void RDRenderOn::Place(BRect tasks, BRect choice)
{
    m_tasks->MoveTo(tasks.LeftTop());
    m_tasks->ResizeTo(tasks.Width(), tasks.Height());
    m_menu->MoveTo(choice.LeftTop());
    m_menu->ResizeTo(choice.Width(), choice.Height());
}

void RDRenderOn::Choose(RenderOn where)
{
    m_where = where;
    // The menu's items stand in the order of the places.
    m_menu->Menu()->ItemAt(static_cast<int32>(where))->SetMarked(true);
    // The job's tasks mean nothing to a render here.
    if (m_tasks != nullptr)
        m_tasks->SetEnabled(where == RenderOn::SlurmCluster);
    // The runner has the new place before the hook is called, so a hook that asks it sees the
    // change.
    m_runner->SetRenderOn(where);
    if (m_choiceHook)
        m_choiceHook(where);
}

void RDRenderOn::SetChoiceHook(std::function<void(RenderOn where)> hook)
{
    m_choiceHook = std::move(hook);
}

bool RDRenderOn::Handle(BMessage* message)
{
    switch (message->what) {
    case ZV_RENDER_ON:
        // Any value other than the cluster's counts as this computer. m_wanted is what Choices
        // returns for saving, while m_where is what renders follow.
        m_wanted = message->FindInt32(ZV_FIELD_WHERE) == static_cast<int32>(RenderOn::SlurmCluster)
            ? RenderOn::SlurmCluster
            : RenderOn::ThisComputer;
        Choose(m_available ? m_wanted : RenderOn::ThisComputer);
        return true;
    case ZV_CHOOSE_PARTITION:
        // The menu marked the item; the place in force stays marked.
        Choose(m_where);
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
    // The dialog's target is the window the menu is in, so its answer returns to Handle by the
    // same way as the menu's messages.
    BWindow* window = m_menu->Window();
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
    // A name that is too long is dropped whole, not cut: the old partition, its label and the
    // engine's setting all stay.
    if (partition.size() > RenderOnChoices::PartitionCapacity)
        return;
    m_partition = partition;
    BMenu* menu = m_menu->Menu();
    menu->ItemAt(menu->CountItems() - 1)->SetLabel(PartitionLabel(m_partition).c_str());
    if (m_slurm)
        m_slurm->SetPartition(m_partition.c_str());
}

bool RDRenderOn::PrepareRender()
{
    if (m_where != RenderOn::SlurmCluster)
        return true;
    // Read afresh for each cluster render, so an emptied field sends 0 and replaces a count set
    // earlier. For a render on this computer the field is not read, and bad text in it stops
    // nothing.
    int32 tasks = 0;
    if (!ReadTasks(m_tasks->Text(), &tasks)) {
        char text[256];
        FormatInto(text, sizeof text,
            "A cluster job has 1 to %d tasks. Leave Tasks empty for one task for every four frames.",
            static_cast<int>(MostClusterTasks));
        ShowNotice(text);
        return false;
    }
    if (m_slurm)
        m_slurm->SetTasks(tasks);
    return true;
}

RenderOnChoices RDRenderOn::Choices() const
{
    RenderOnChoices choices;
    choices.where = m_wanted;
    choices.partition = m_partition;
    // Text that is no valid count is saved as 0 without a notice, unlike in PrepareRender. The
    // same happens to an empty field, and to one that was never made.
    if (!ReadTasks(m_tasks ? m_tasks->Text() : "", &choices.tasks))
        choices.tasks = 0;
    return choices;
}

std::string RDRenderOn::PartitionLabel(const std::string& partition)
{
    return "Partition: " + (partition.empty() ? std::string("default") : partition) + "...";
}
