#pragma once

#include "kit/app/Messenger.h"
#include "kit/interface/Window.h"

class BBox;
class BButton;
class BMessage;
class BStringView;
class BTextControl;
class BView;

// The small modal dialog in which the user types a custom image size. Set
// with two sizes POV-Ray renders posts them to the target window as
// ZV_NEW_SIZE and hides the dialog; with anything else the dialog stays and
// says why in a line between the entries and the buttons. Cancel only hides
// it. The entries keep their text between showings.
//
// The dialog is made once and then only ever hidden while the application
// runs, so whoever made it can keep its pointer: the window manager's close
// button hides it too. It closes with the application's other windows.
class RDImgSizeWin : public BWindow {
public:
    explicit RDImgSizeWin(BWindow* target);
    ~RDImgSizeWin() override;

    void MessageReceived(BMessage* message) override;
    bool QuitRequested() override;

private:
    void SetPressed();
    void HideAndClear();

    BView* backView;
    BBox* box;
    BTextControl* widthControl;
    BTextControl* heightControl;
    BButton* okButton;
    BButton* cancelButton;
    BWindow* targetWindow;
    // Why Set did nothing, empty until it does.
    BStringView* m_problemLine;
    // The sizes go out through this, which fails quietly instead of
    // touching a target that has gone.
    BMessenger m_target;
};
