#pragma once

#include "kit/interface/Box.h"
#include "settings/ClusterChoices.h"
#include "settings/MoreChoices.h"

#include <memory>
#include <string>

class BBitmap;
class BButton;
class BCheckBox;
class BFilePanel;
class BMenuField;
class BPictureButton;
class BPopUpMenu;
class BStringView;
class BTextControl;
class RDImageLoader;
class RDRenderOn;
class Scenecaster;

// What the main window shows below its five menus while More... is on: the
// image of the last render that succeeded, with its name and size and the
// "Open Image" button, and the further options for POV-Ray: the image
// format, alpha, the threads, an animation's frames, the output folder and
// options of the user's own. The window grows by 200 pixels for it, inside
// its box, which follows every side of the window; the panel follows too,
// so it fills what the box gains, below the menus, the More.../Less...
// button standing in its bottom right corner.
//
// Like the menus above it, every control sends its message to the window,
// which hands the panel's to Handle; the panel sets the runner's options
// at once, but for the two frames and the options text, which go to the
// runner when a render starts. The folder panel answers the panel itself.
class RDMorePanel : public BBox {
public:
    // frame: in the box's coordinates; color: the box's, which the panel
    // and every control in it take.
    // cluster: where renders run, and the job's choices.
    RDMorePanel(BRect frame, rgb_color color, const MoreChoices& choices, Scenecaster* runner,
        const ClusterChoices& cluster = ClusterChoices());
    ~RDMorePanel() override;

    // The chosen output folder, from the folder panel.
    void MessageReceived(BMessage* message) override;
    // One of the panel's own messages: handled, and true.
    bool Handle(BMessage* message);

    // Hands the frames and the options text to the runner before a render;
    // false, with the reason in an alert, when the frames are no animation.
    bool PrepareRender();
    // How far the render has got: the frame of an animation (0 for a still).
    void ShowFrame(int32 frame, int32 frames);
    // How far a job on a cluster has got: its tasks and, for an animation,
    // its frames done.
    void ShowTasks(int32 tasksDone, int32 tasks, int32 framesDone, int32 frames);
    // The render asked for ended: it succeeded and wrote image (empty when
    // it was not found), or it failed. A stopped render ends too.
    void RenderEnded(bool succeeded, const std::string& image);
    void RenderStopped();

    // The choices as the user leaves them.
    MoreChoices Choices(bool panelShown) const;
    // Where renders run, as the user leaves it.
    ClusterChoices RenderOnChoices() const;

    // The image shown, empty before the first.
    const std::string& ImagePath() const { return m_imagePath; }

    // Where the picture of the last image stands in the panel, and its
    // room.
    static BRect PictureFrame();

private:
    // The picture of the last image, its lines and "Open Image", at the top.
    void AddImageLines();
    // One row of options each, at the row's number from the top. A new row
    // is one more such method, called from the constructor with the next
    // number (5 is free, and the last that fits); a row that comes as low
    // as the More.../Less... button ends at RowRight, short of it.
    void AddFormatRow(int32 row, const MoreChoices& choices);
    void AddThreadsRow(int32 row, const MoreChoices& choices);
    void AddFramesRow(int32 row, const MoreChoices& choices);
    void AddFolderRow(int32 row, const MoreChoices& choices);
    void AddOptionsRow(int32 row, const MoreChoices& choices);
    // A cluster job's tasks, beside the threads; "Render on", a row of its
    // own.
    void AddClusterTasks(int32 row);
    void AddRenderOnRow(int32 row);
    // Where a row may reach on the right: a row low enough to meet the
    // More.../Less... button in the corner stops short of it.
    float RowRight(int32 row) const;
    void HandChoicesToRunner(const MoreChoices& choices);
    void ChooseType(int32 type);
    void ChooseFolder(const std::string& folder);
    void ShowFolderPanel();
    void ShowPicture(BMessage* message);
    // Shows no image when the one shown is no longer on disk.
    void ForgetImageIfGone();
    void SetStatus(const char* text);

    Scenecaster* m_runner;
    BPictureButton* m_picture = nullptr;
    BStringView* m_name = nullptr;
    BStringView* m_size = nullptr;
    BStringView* m_status = nullptr;
    BButton* m_openButton = nullptr;
    BMenuField* m_typeField = nullptr;
    BCheckBox* m_alphaBox = nullptr;
    BMenuField* m_threadsField = nullptr;
    BTextControl* m_firstFrame = nullptr;
    BTextControl* m_lastFrame = nullptr;
    BMenuField* m_folderField = nullptr;
    BTextControl* m_options = nullptr;
    std::unique_ptr<RDRenderOn> m_renderOn;

    int32 m_type = 0;
    int32 m_threads = 0;
    std::string m_folder;
    BFilePanel* m_folderPanel = nullptr;
    std::unique_ptr<RDImageLoader> m_loader;
    int32 m_loading = 0;  // the serial of the picture asked for
    std::string m_imagePath;  // of the image shown, empty before the first
};
