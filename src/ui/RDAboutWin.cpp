/*
 * Lays out a fixed-size window from its own bounds and answers its two buttons. The constructor
 * builds one background view and hangs the text and both buttons on it; a click then comes back to
 * the window as a message, which hides it. Closing also ends in hiding unless the application is
 * quitting, so the same object can be shown again.
 */
#include "ui/RDAboutWin.h"

#include "base/Messages.h"
#include "kit/app/Application.h"
#include "kit/app/Message.h"
#include "kit/interface/Bitmap.h"
#include "kit/interface/Button.h"
#include "kit/interface/StringView.h"
#include "kit/interface/View.h"
#include "kit/translation/TranslationUtils.h"

namespace {

constexpr const char* kReleaseLine = "Release 1.0.1, December 2026, by ZV";

}

RDAboutWin::RDAboutWin()
    : BWindow(BRect(0, 0, 299, 183), "About...", B_MODAL_WINDOW, B_NOT_RESIZABLE, B_CURRENT_WORKSPACE)
{
    backView = new BView(Bounds(), "back view", B_FOLLOW_ALL_SIDES, 0);
    AddChild(backView);

    // Without the picture the window still opens, on a plain background.
    // The view keeps its own copy of the pixels.
    if (BBitmap* picture = BTranslationUtils::GetBitmap('JPEG', "RDAbout.jpg")) {
        backView->SetViewBitmap(picture, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_TILE_BITMAP);
        delete picture;
    }

    // The bounds are 0 to 299 by 0 to 183. Moving the top to 92 and insetting by 5 gives 5 to 294
    // across from 97 down, and the height of 20 ends the line at 117.
    BRect textFrame = backView->Bounds();
    textFrame.top += 92;
    textFrame.InsetBy(5, 5);
    textFrame.bottom = textFrame.top + 20;
    aboutText = new BStringView(textFrame, "about text", kReleaseLine, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
    aboutText->SetAlignment(B_ALIGN_CENTER);
    backView->AddChild(aboutText);

    // Worked from the bottom right corner: the inset leaves 289 and 173, so Close spans 154 to 234
    // across and 148 to 173 down.
    BRect closeFrame = backView->Bounds();
    closeFrame.InsetBy(10, 10);
    closeFrame.right -= 55;
    closeFrame.top = closeFrame.bottom - 25;
    closeFrame.left = closeFrame.right - 80;
    closeButton = new BButton(closeFrame, "close button", "Close", new BMessage(ZV_ABOUT_CLOSE),
        B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
    backView->AddChild(closeButton);
    closeButton->MakeDefault(true);
    // Escape puts the window away too.
    SetEscapeButton(closeButton);

    BRect homeFrame = closeFrame;
    // Shifts by 80 + 10 to the left, which puts this button at 64 to 144, 10 short of Close.
    homeFrame.OffsetBy(-(closeFrame.Width() + 10), 0);
    homeButton = new BButton(homeFrame, "home button", "Homepage...", new BMessage(ZV_ABOUT_HOME),
        B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
    backView->AddChild(homeButton);
}

// The views are attached to the window, and BWindow deletes them with itself.
RDAboutWin::~RDAboutWin() = default;

void RDAboutWin::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case ZV_ABOUT_CLOSE:
    case ZV_ABOUT_HOME:
        // Homepage... opens nothing: both buttons only put the window away.
        Hide();
        break;
    default:
        BWindow::MessageReceived(message);
        break;
    }
}

bool RDAboutWin::QuitRequested()
{
    if (be_app && be_app->IsQuitting())
        return true;
    Hide();
    return false;
}
