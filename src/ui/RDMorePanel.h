#pragma once

#include "kit/interface/Box.h"
#include "settings/MoreChoices.h"
#include "settings/RenderOnChoices.h"

#include <array>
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
class SlurmEngine;

// What the main window shows below its five menus while More... is on: the
// image of the last render that succeeded, with its name and size and the
// "Open Image" button, and the further options for POV-Ray: the image
// format, alpha, the threads, an animation's frames, the output folder and
// options of the user's own. The window grows by 200 pixels for it, inside
// its box, which follows every side of the window; the panel follows too,
// so it fills what the box gains, below the menus.
//
// The rows of options stand at the panel's bottom, at the width of the
// least panel but for the fields that take a folder or free text, which
// grow with the panel up to a width that still reads as one row; the
// More.../Less... button stands at their right end. What the panel gains
// above that goes to the picture, which is drawn as large as its room
// allows, with the picture's lines beside it on the right.
//
// Like the menus above it, every control sends its message to the window,
// which hands the panel's to Handle; the panel sets the runner's options
// at once, but for the two frames and the options text, which go to the
// runner when a render starts. The folder panel answers the panel itself.
class RDMorePanel : public BBox {
public:
    // frame: in the box's coordinates; color: the box's, which the panel
    // and every control in it take.
    // slurm: the cluster's engine, or null; renderOn: where renders run,
    // and the job's choices.
    RDMorePanel(BRect frame, rgb_color color, const MoreChoices& choices, Scenecaster* runner,
        SlurmEngine* slurm = nullptr, const RenderOnChoices& renderOn = RenderOnChoices());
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
    // How a job on a cluster stands, in the status line's words (why it
    // waits, or how far it has got); also how a job an earlier run sent
    // stands, while no render runs.
    void ShowTasks(const std::string& status);
    // The render asked for ended: it succeeded and wrote image (empty when
    // it was not found, or when the options asked for none), or it failed.
    // A stopped render ends too.
    void RenderEnded(bool succeeded, const std::string& image, bool imageAskedFor = true);
    void RenderStopped();

    // The choices as the user leaves them.
    MoreChoices Choices(bool panelShown) const;
    // Where renders run, as the user leaves it.
    RenderOnChoices RenderOnChosen() const;
    // What of these differs from an untouched panel, in a few words, for
    // the window to show while the panel is closed (ChoicesInForce).
    std::string InForce() const;

    // The image shown, empty before the first.
    const std::string& ImagePath() const { return m_imagePath; }
    // Whether the picture shown is that of the last image the panel was
    // told of: none is on its way.
    bool PictureIsCurrent() const { return m_shown == m_loading; }

    // The panel's height in a window of the least height it keeps while the
    // panel is open, where every row just fits.
    static constexpr float LeastHeight = 202;
    // Where the rows end on the right, in the panel's coordinates: the
    // More.../Less... button belongs there.
    float RowsRight() const;
    // Where the picture of the last image is drawn, in the coordinates of
    // the picture button ("last image"); invalid while none is.
    BRect PictureShown() const { return m_pictureShown; }

    void FrameResized(float newWidth, float newHeight) override;

private:
    // The picture of the last image, its lines and "Open Image", at the top.
    void AddImageLines();
    // The rows of options, each with the controls of one row, in the order
    // of their rows from the top: the order Tab goes through them. Layout
    // places them; a new row is one more such method, and one more row in
    // Layout (which then needs the least height to grow by a row).
    void AddFormatRow(const MoreChoices& choices);
    void AddThreadsRow(const MoreChoices& choices);
    void ListThreads(RenderOn where);
    void RenderOnChanged(RenderOn where);
    static int32 MostThreads(RenderOn where);
    // The threads a cluster task may be given beyond this machine's cores.
    static constexpr std::array<int32, 9> ClusterThreadCounts = { 2, 4, 8, 12, 16, 24, 32, 48, 64 };
    void AddFramesRow(const MoreChoices& choices);
    void AddFolderRow(const MoreChoices& choices);
    void AddOptionsRow(const MoreChoices& choices);
    // A cluster job's tasks, beside the threads; "Render on", a row of its
    // own.
    void AddClusterTasks();
    void AddRenderOnRow();
    // Every control where the panel's size puts it, and the picture as
    // large as its room then is.
    void Layout();
    void FitThePicture();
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
    int32 m_shown = 0;  // and of the one shown
    std::string m_imagePath;  // of the image shown, empty before the first
    // The picture of the image shown, as decoded: each new size of the
    // panel draws it anew from these pixels.
    std::unique_ptr<BBitmap> m_bitmap;
    BRect m_pictureShown;
};
