#pragma once

#include "kit/interface/Window.h"

#include <string>

class BBox;
class BButton;
class BFilePanel;
class BMenu;
class BMenuField;
class BMenuItem;
class BMessage;
class BPictureButton;
class BPopUpMenu;
class BView;
class RDImgSizeWin;
class RDMorePanel;
class RDProgressLine;

// The main window: the scene, size, quality, anti-aliasing and display
// menus in a box, with Edit and Render below it; More... opens the panel
// of the last image and the further options below the menus, in the box
// (RDMorePanel).
//
// The window renders nothing itself. It hands the scene and the size to the
// application, sets the other options on the render runner, asks the
// application by message to start or stop POV-Ray, and tells the settings
// store of new scenes, custom sizes, the browse folder and its last frame.
// The render button's label is its only record of whether a render was
// asked for.
class RDWin : public BWindow {
public:
    // Builds the whole window from the settings store, hidden; the
    // application shows it.
    RDWin();
    ~RDWin() override;

    void MessageReceived(BMessage* message) override;
    // Saves the frame and asks the application to quit. While POV-Ray
    // renders, closing the window first asks the user whether the render is
    // to stop with it, go on without it, or the window to stay; the
    // application's own quit asks nothing.
    bool QuitRequested() override;
    void FrameResized(float newWidth, float newHeight) override;

private:
    // Building.
    void AddMenuField(BMenuField* field);
    void AddRecentScenes(BMenu* menu);
    BPopUpMenu* MakeSizeMenu();
    void BuildMoreButton();
    void BuildButtons();
    void RestoreChoices();

    // Handling.
    void Browse();
    void ShowFilePanel();
    void AdoptScene(BMessage* message);
    void ChooseScene(BMessage* message);
    void MarkCurrentScene();
    void ShowSizeWindow();
    void MarkCurrentSize();
    void SetSize(BMessage* message);
    void KeepRenderSize(int32 width, int32 height);
    void AddCustomSize(BMessage* message);
    BMenuItem* SizeItem(int32 width, int32 height, bool add);
    void RequestRender(BMessage* message);
    // Whether the render asked for fits the machine, or the user wants it
    // all the same (RenderRoom).
    bool RenderFitsOrIsWanted();
    void StopRender();
    bool Rendering() const;
    void AskAboutTheRender();
    void CloseAnswered(BMessage* message);
    void RenderDone();
    void RenderRefused();
    void ShowProgress(BMessage* message);
    void ChooseQuality(BMessage* message);
    void ChooseAntiAlias(BMessage* message);
    void ChooseDisplay(BMessage* message);
    void ToggleMore();
    void PlaceMoreButton();
    void ShowSceneInTitle(const char* name);
    // The title, followed while the More panel is closed by what its
    // choices hold in force ("Scenecaster : glass.pov — frames 8–12").
    void ShowTitle();

    BView* backView;
    BBox* box = nullptr;
    BMenuField* fileMenuField;
    BMenuField* sizeMenuField;
    BFilePanel* filePanel;
    BButton* renderButton;
    BButton* editButton;
    BMenuField* qualityMenuField;
    BMenuField* antialiasMenuField;
    BMenuField* displayMenuField;
    // In the box's bottom right corner: shows and hides the More panel.
    BPictureButton* moreButton = nullptr;
    bool moreShown;
    RDImgSizeWin* sizeWindow;
    // How far the render has got, in the bottom margin.
    RDProgressLine* m_progressLine;
    // Below the menus, shown while moreShown is.
    RDMorePanel* m_morePanel = nullptr;
    // The question about a render that goes on is up; and has been answered
    // with a close.
    bool m_askingToClose = false;
    bool m_closeAgreed = false;
    // The title of the scene, or of the program before one is chosen.
    std::string m_title;
};
