#include "ui/RDImgSizeWin.h"

#include "base/Messages.h"
#include "kit/app/Application.h"
#include "kit/app/Message.h"
#include "kit/interface/Box.h"
#include "kit/interface/Button.h"
#include "kit/interface/StringView.h"
#include "kit/interface/TextControl.h"
#include "kit/interface/View.h"
#include "ui/ImageSize.h"

#include <string>

namespace {

constexpr uint32 EntryFlags = B_WILL_DRAW | B_NAVIGABLE;
// The entries' 50 pixels of text show seven digits, the longest side
// POV-Ray renders (1000000), at this size.
constexpr float EntryFontSize = 10;

}

RDImgSizeWin::RDImgSizeWin(BWindow* target)
    : BWindow(BRect(0, 0, 150, 135), "Custom size", B_MODAL_WINDOW, B_NOT_RESIZABLE, B_CURRENT_WORKSPACE)
    , targetWindow(target)
    , m_target(targetWindow)
{
    backView = new BView(Bounds(), "back view", B_FOLLOW_ALL_SIDES, 0);
    backView->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    AddChild(backView);

    BRect frame = backView->Bounds();
    frame.InsetBySelf(6, 6);
    box = new BBox(frame, nullptr, B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP,
        B_FANCY_BORDER);
    box->SetLabel("Custom size");
    backView->AddChild(box);

    frame.Set(5, 25, 105, 45);
    widthControl = new BTextControl(frame, "width ctrl", "Width:", nullptr, nullptr, B_FOLLOW_LEFT | B_FOLLOW_TOP,
        EntryFlags);
    widthControl->SetDivider(50);
    widthControl->SetAlignment(B_ALIGN_RIGHT, B_ALIGN_CENTER);
    widthControl->SetFontSize(EntryFontSize);
    box->AddChild(widthControl);

    frame.OffsetBy(0, 25);
    heightControl = new BTextControl(frame, "height ctrl", "Height:", nullptr, nullptr,
        B_FOLLOW_LEFT | B_FOLLOW_TOP, EntryFlags);
    heightControl->SetDivider(50);
    heightControl->SetAlignment(B_ALIGN_RIGHT, B_ALIGN_CENTER);
    heightControl->SetFontSize(EntryFontSize);
    box->AddChild(heightControl);

    // Two buttons with a margin of 7 on each side and 5 between them.
    BRect inside = box->Bounds();
    float width = (inside.right - inside.left - 14 - 5) * 0.5f;
    frame.Set(7, inside.bottom - 35, width + 7, inside.bottom - 10);
    okButton = new BButton(frame, "ok button", "Set", new BMessage(ZV_SIZE_OK), B_FOLLOW_LEFT | B_FOLLOW_TOP,
        EntryFlags);
    box->AddChild(okButton);
    okButton->MakeDefault(true);

    frame.OffsetBy(width + 5, 0);
    cancelButton = new BButton(frame, "cancel button", "Cancel", new BMessage(ZV_SIZE_CANCEL),
        B_FOLLOW_LEFT | B_FOLLOW_TOP, EntryFlags);
    box->AddChild(cancelButton);
    // Escape is Cancel, as in every dialog.
    SetEscapeButton(cancelButton);

    // In the gap between the height entry and the buttons.
    frame.Set(5, 71, inside.right - 5, 87);
    m_problemLine = new BStringView(frame, "problem line", "");
    m_problemLine->SetAlignment(B_ALIGN_CENTER);
    box->AddChild(m_problemLine);
    // The dialog opens on the width, ready to be typed over.
    widthControl->MakeFocus(true);
}

RDImgSizeWin::~RDImgSizeWin() = default;

void RDImgSizeWin::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case ZV_SIZE_OK:
        SetPressed();
        break;
    case ZV_SIZE_CANCEL:
        HideAndClear();
        break;
    default:
        BWindow::MessageReceived(message);
        break;
    }
}

bool RDImgSizeWin::QuitRequested()
{
    // The window manager's close button only hides the dialog; the main
    // window keeps showing this same one. The application's quit closes it.
    if (be_app && be_app->IsQuitting())
        return true;
    HideAndClear();
    return false;
}

void RDImgSizeWin::HideAndClear()
{
    // The next showing starts without the last complaint, and in the
    // width with its text selected, wherever the focus was left.
    m_problemLine->SetText("");
    widthControl->MakeFocus(true);
    Hide();
}

void RDImgSizeWin::SetPressed()
{
    SideEntry width = ReadSideEntry(widthControl->Text(), "Width");
    SideEntry height = ReadSideEntry(heightControl->Text(), "Height");
    // A size the runner would ignore, or POV-Ray refuse, is not sent: the
    // dialog stays open with the text as typed, and says why.
    const std::string& problem = !width.problem.empty() ? width.problem : height.problem;
    if (!problem.empty()) {
        m_problemLine->SetText(problem.c_str());
        return;
    }
    BMessage size(ZV_NEW_SIZE);
    size.AddInt32(ZV_FIELD_WIDTH, width.pixels);
    size.AddInt32(ZV_FIELD_HEIGHT, height.pixels);
    m_target.SendMessage(&size);
    HideAndClear();
}
