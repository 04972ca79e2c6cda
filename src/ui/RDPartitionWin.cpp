/*
 * Builds a one-field form with two buttons and turns its answer into a message. Both buttons send
 * their messages to this window, where MessageReceived reads the field, passes the name on if Set
 * was pressed, and hides the window. Between showings the text field is the one place the name is
 * held, so callers open the dialog through ShowWith, which fills the field first.
 */
#include "ui/RDPartitionWin.h"

#include "base/Messages.h"
#include "kit/app/Application.h"
#include "kit/app/Message.h"
#include "kit/interface/Box.h"
#include "kit/interface/Button.h"
#include "kit/interface/TextControl.h"
#include "kit/interface/View.h"
#include "base/Trimmed.h"

namespace {

constexpr uint32 EntryFlags = B_WILL_DRAW | B_NAVIGABLE;
constexpr uint32 Set = 'pSet';
constexpr uint32 Cancel = 'pCan';

}

RDPartitionWin::RDPartitionWin(BWindow* target)
    : BWindow(BRect(0, 0, 220, 100), "Slurm partition", B_MODAL_WINDOW, B_NOT_RESIZABLE, B_CURRENT_WORKSPACE)
    , m_target(target)
{
    auto* backView = new BView(Bounds(), "back view", B_FOLLOW_ALL_SIDES, 0);
    backView->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    AddChild(backView);

    BRect frame = backView->Bounds();
    frame.InsetBySelf(6, 6);
    auto* box = new BBox(frame, nullptr, B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP,
        B_FANCY_BORDER);
    box->SetLabel("Slurm partition");
    backView->AddChild(box);

    BRect inside = box->Bounds();
    m_partition = new BTextControl(BRect(5, 25, inside.right - 5, 45), "partition control", "Partition:", nullptr,
        nullptr, B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, EntryFlags);
    m_partition->SetDivider(60);
    m_partition->SetAlignment(B_ALIGN_RIGHT, B_ALIGN_LEFT);
    box->AddChild(m_partition);

    // Two buttons with a margin of 7 on each side and 5 between them, as
    // in the custom size dialog.
    float width = (inside.right - inside.left - 14 - 5) * 0.5f;
    // With the sizes above, the box is 208 wide and 88 high inside, so width is (208 - 14 - 5) / 2
    // = 94.5. Set then spans 7 to 101.5 and Cancel 106.5 to 201, which leaves 7 at the right.
    frame.Set(7, inside.bottom - 35, width + 7, inside.bottom - 10);
    m_setButton = new BButton(frame, "ok button", "Set", new BMessage(Set), B_FOLLOW_LEFT | B_FOLLOW_TOP, EntryFlags);
    box->AddChild(m_setButton);
    m_setButton->MakeDefault(true);
    frame.OffsetBy(width + 5, 0);
    auto* cancel = new BButton(frame, "cancel button", "Cancel", new BMessage(Cancel), B_FOLLOW_LEFT | B_FOLLOW_TOP,
        EntryFlags);
    box->AddChild(cancel);
    // Escape is Cancel, as in the custom size dialog.
    SetEscapeButton(cancel);
}

RDPartitionWin::~RDPartitionWin() = default;

void RDPartitionWin::ShowWith(const std::string& partition)
{
    // Replaces whatever an earlier, cancelled showing left in the field, since the same control is
    // used again.
    m_partition->SetText(partition.c_str());
    Show();
}

void RDPartitionWin::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case Set: {
        BMessage chosen(ZV_PARTITION_CHOSEN);
        chosen.AddString(ZV_FIELD_PARTITION, Trimmed(m_partition->Text()).c_str());
        m_target.SendMessage(&chosen);
        Hide();
        break;
    }
    case Cancel:
        Hide();
        break;
    default:
        BWindow::MessageReceived(message);
        break;
    }
}

bool RDPartitionWin::QuitRequested()
{
    // The close button only hides the dialog; the application's quit
    // closes it.
    if (be_app && be_app->IsQuitting())
        return true;
    // Answering false keeps the window object alive, and RDRenderOn goes on using its pointer to
    // it for the next showing.
    Hide();
    return false;
}
