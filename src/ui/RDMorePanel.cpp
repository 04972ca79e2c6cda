#include "ui/RDMorePanel.h"

#include "app/Raydock.h"
#include "base/Messages.h"
#include "kit/app/AppDefs.h"
#include "kit/app/Message.h"
#include "kit/app/Messenger.h"
#include "kit/interface/Bitmap.h"
#include "kit/interface/Box.h"
#include "kit/interface/Button.h"
#include "kit/interface/CheckBox.h"
#include "kit/interface/FilePanel.h"
#include "kit/interface/MenuField.h"
#include "kit/interface/MenuItem.h"
#include "kit/interface/Picture.h"
#include "kit/interface/PictureButton.h"
#include "kit/interface/PopUpMenu.h"
#include "kit/interface/Screen.h"
#include "kit/interface/StringView.h"
#include "kit/interface/TextControl.h"
#include "kit/interface/Window.h"
#include "kit/kernel/OS.h"
#include "kit/storage/Entry.h"
#include "kit/storage/Path.h"
#include "render/Scenecaster.h"
#include "cluster/SlurmEngine.h"
#include "ui/ChoicesInForce.h"
#include "ui/FixedText.h"
#include "ui/Notice.h"
#include "ui/PictureFit.h"
#include "ui/RDImageLoader.h"
#include "ui/RDRenderOn.h"
#include "ui/TypedNumber.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>

namespace {

constexpr uint32 ControlFlags = B_WILL_DRAW | B_NAVIGABLE;
constexpr uint32 LeftTop = B_FOLLOW_LEFT | B_FOLLOW_TOP;

// Inside the panel's border, the rows' labels end flush at the divider, as
// the menus' above do. The picture of the last image and its lines stand
// at the top, the option rows below it, one under the other, as tall as
// the least panel leaves them.
constexpr float Left = 5;
constexpr float Divider = 76;
constexpr float RowHeight = 20;
constexpr float RowPitch = 22;
constexpr float FirstRow = 56;
// The least panel's width, the rows' then, and what they may grow to.
constexpr float LeastWidth = 282;
constexpr float NarrowRowsRight = LeastWidth - Left;
constexpr float WidestRows = 520;
// The picture's lines: a column this wide on the picture's right.
constexpr float LinesWidth = 201;
constexpr float LinesGap = 7;
constexpr float PictureTop = 6;
constexpr float PictureGap = 6;

// Row row's rectangle, from left to right, below rowsTop.
BRect Row(float rowsTop, int32 row, float left, float right)
{
    float top = rowsTop + RowPitch * static_cast<float>(row);
    return { left, top, right, top + RowHeight };
}

// The largest width and height of the screens: the picture of an image is
// never drawn larger, so it need not be decoded larger either.
void LargestScreen(int32* width, int32* height)
{
    *width = 0;
    *height = 0;
    for (BScreen screen; screen.IsValid(); screen.SetToNext()) {
        BRect frame = screen.Frame();
        *width = std::max(*width, static_cast<int32>(frame.Width()) + 1);
        *height = std::max(*height, static_cast<int32>(frame.Height()) + 1);
    }
}

struct ImageType {
    const char* label;
    OutputFormat type;
    bool sixteenBits;
};

// The format menu, in its order: the settings keep the place.
constexpr ImageType ImageTypes[] = {
    { "PNG", OutputFormat::Png, false },
    { "16-bit PNG", OutputFormat::Png, true },
    { "JPEG", OutputFormat::Jpeg, false },
    { "Compressed Targa", OutputFormat::TargaRle, false },
    { "Targa", OutputFormat::Targa, false },
    { "PPM", OutputFormat::Ppm, false },
    { "OpenEXR", OutputFormat::OpenExr, false },
    { "Radiance HDR", OutputFormat::RadianceHdr, false },
    { "BMP", OutputFormat::Bmp, false },
};
// AddFormatRow and ChooseType check an index against MoreChoices::ImageTypes and then use it on
// this table, so the two counts have to agree.
static_assert(std::size(ImageTypes) == MoreChoices::ImageTypes);

// Both field helpers use the same divider and right-aligned labels, which is what keeps the
// entries of different rows in one column.
BMenuField* MenuField(BRect frame, const char* name, const char* label, BPopUpMenu* menu, uint32 resizingMode)
{
    auto* field = new BMenuField(frame, name, label, menu, false, resizingMode, ControlFlags);
    field->SetDivider(Divider);
    field->SetAlignment(B_ALIGN_RIGHT);
    return field;
}

BTextControl* TextField(BRect frame, const char* name, const char* label, const char* text, uint32 resizingMode)
{
    auto* field = new BTextControl(frame, name, label, text, nullptr, resizingMode, ControlFlags);
    field->SetDivider(Divider);
    field->SetAlignment(B_ALIGN_RIGHT, B_ALIGN_LEFT);
    return field;
}

// The reverse of ReadFrame: -1, the value for no frame, becomes an empty entry instead of a
// number.
std::string FrameText(int32 frame)
{
    return frame >= 0 ? std::to_string(frame) : std::string();
}

// A frame as typed: a whole number from 0 on, or nothing; false for any
// other text.
bool ReadFrame(const char* text, int32* frame)
{
    TypedNumber typed = ReadTypedNumber(text);
    if (typed.empty) {
        *frame = -1;
        return true;
    }
    // The caller's frame is left as it was when the text is refused, so callers must look at the
    // result or set a value of their own.
    if (!typed.value || *typed.value < 0)
        return false;
    *frame = *typed.value;
    return true;
}

// Falls back to one processor when the system does not answer, so the threads menu has at least
// "1" below "All cores".
int32 ProcessorCount()
{
    system_info machine;
    return get_system_info(&machine) == B_OK ? machine.cpu_count : 1;
}

}

RDMorePanel::RDMorePanel(BRect frame, rgb_color color, const MoreChoices& choices, Scenecaster* runner,
    SlurmEngine* slurm, const RenderOnChoices& renderOn)
    : BBox(frame, "more panel", B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_NAVIGABLE_JUMP, B_FANCY_BORDER)
    , m_runner(runner)
{
    // Slurm's commands are looked for once, when the window is built: a
    // user who installs them starts the program again, as after installing
    // POV-Ray.
    m_renderOn = std::make_unique<RDRenderOn>(renderOn, m_runner, slurm, SlurmEngine::MissingText());
    m_renderOn->SetChoiceHook([this](RenderOn where) { RenderOnChanged(where); });
    AddImageLines();
    // The option rows, top to bottom.
    AddFormatRow(choices);
    AddThreadsRow(choices);
    AddClusterTasks();
    AddFramesRow(choices);
    AddFolderRow(choices);
    AddOptionsRow(choices);
    AddRenderOnRow();
    SetViewColor(color);
    for (int32 index = 0; index < CountChildren(); ++index)
        ChildAt(index)->SetViewColor(color);
    Layout();
    HandChoicesToRunner(choices);
}

// The folder panel is held by a plain pointer and is null if it was never opened, which delete
// accepts. The loader and m_renderOn go by themselves.
RDMorePanel::~RDMorePanel()
{
    delete m_folderPanel;
}

float RDMorePanel::RowsRight() const
{
    return std::clamp(Bounds().right - Left, NarrowRowsRight, Left + WidestRows);
}

void RDMorePanel::FrameResized(float newWidth, float newHeight)
{
    BBox::FrameResized(newWidth, newHeight);
    Layout();
}

void RDMorePanel::Layout()
{
    BRect bounds = Bounds();
    // The rows keep their place from the panel's bottom: the height the
    // panel gains goes to the picture above them. A closed panel, which has
    // no height, keeps them where the least open one has them.
    float rowsTop = FirstRow + std::max(0.0f, bounds.Height() - LeastHeight);
    float rowsRight = RowsRight();
    m_typeField->MoveTo(Left, rowsTop);
    m_typeField->ResizeTo(Divider + 135, RowHeight);
    m_alphaBox->MoveTo(Left + Divider + 141, rowsTop);
    m_alphaBox->ResizeTo(NarrowRowsRight - (Left + Divider + 141), RowHeight);
    BRect threads = Row(rowsTop, 1, Left, Left + Divider + 100);
    m_threadsField->MoveTo(threads.LeftTop());
    m_threadsField->ResizeTo(threads.Width(), threads.Height());
    BRect first = Row(rowsTop, 2, Left, Left + Divider + 46);
    m_firstFrame->MoveTo(first.LeftTop());
    m_firstFrame->ResizeTo(first.Width(), first.Height());
    BRect last = Row(rowsTop, 2, Left + Divider + 52, Left + 2 * Divider + 98);
    m_lastFrame->MoveTo(last.LeftTop());
    m_lastFrame->ResizeTo(last.Width(), last.Height());
    // A folder and free text read better the more of them shows.
    BRect folder = Row(rowsTop, 3, Left, rowsRight);
    m_folderField->MoveTo(folder.LeftTop());
    m_folderField->ResizeTo(folder.Width(), folder.Height());
    BRect options = Row(rowsTop, 4, Left, rowsRight);
    m_options->MoveTo(options.LeftTop());
    m_options->ResizeTo(options.Width(), options.Height());
    m_renderOn->Place(Row(rowsTop, 1, Left + Divider + 106, NarrowRowsRight),
        Row(rowsTop, 5, Left, Left + Divider + 135));

    // The picture takes what is left above the rows, but for its lines on
    // the right.
    float pictureRight = std::max(Left + 64, bounds.right - Left - LinesWidth - LinesGap);
    m_picture->MoveTo(Left, PictureTop);
    m_picture->ResizeTo(pictureRight - Left, rowsTop - PictureGap - PictureTop);
    float textLeft = pictureRight + LinesGap;
    float textRight = textLeft + LinesWidth;
    m_name->MoveTo(textLeft, 6);
    m_name->ResizeTo(LinesWidth, 14);
    m_size->MoveTo(textLeft, 21);
    m_size->ResizeTo(LinesWidth - 86, 14);
    m_status->MoveTo(textLeft, 36);
    m_status->ResizeTo(LinesWidth - 86, 14);
    m_openButton->MoveTo(textRight - 80, 26);
    m_openButton->ResizeTo(80, 24);
    FitThePicture();
}

void RDMorePanel::AddImageLines()
{
    // Nothing is shown before the first render: an empty, disabled picture
    // and no text.
    BPicture empty;
    m_picture = new BPictureButton(BRect(), "last image", &empty, &empty, new BMessage(ZV_OPEN_IMAGE),
        B_ONE_STATE_BUTTON, LeftTop, ControlFlags);
    m_picture->SetLabel("Last image");
    m_picture->SetEnabled(false);
    AddChild(m_picture);

    m_name = new BStringView(BRect(), "image name", "", LeftTop);
    AddChild(m_name);
    m_size = new BStringView(BRect(), "image size", "", LeftTop);
    AddChild(m_size);
    m_status = new BStringView(BRect(), "render status", "", LeftTop);
    AddChild(m_status);
    m_openButton = new BButton(BRect(), "open image button", "Open Image", new BMessage(ZV_OPEN_IMAGE), LeftTop,
        ControlFlags);
    m_openButton->SetEnabled(false);
    AddChild(m_openButton);
}

void RDMorePanel::AddFormatRow(const MoreChoices& choices)
{
    auto* types = new BPopUpMenu("Format");
    for (int32 index = 0; index < static_cast<int32>(std::size(ImageTypes)); ++index) {
        auto* message = new BMessage(ZV_OUTPUT_TYPE);
        message->AddInt32(ZV_FIELD_TYPE, index);
        types->AddItem(new BMenuItem(ImageTypes[index].label, message));
    }
    m_type = choices.imageType >= 0 && choices.imageType < MoreChoices::ImageTypes ? choices.imageType : 0;
    types->ItemAt(m_type)->SetMarked(true);
    m_typeField = MenuField(BRect(), "format control", "Format:", types, LeftTop);
    AddChild(m_typeField);
    m_alphaBox = new BCheckBox(BRect(), "alpha control", "Alpha", new BMessage(ZV_ALPHA), LeftTop, ControlFlags);
    m_alphaBox->SetValue(choices.alpha ? 1 : 0);
    AddChild(m_alphaBox);
}

void RDMorePanel::AddThreadsRow(const MoreChoices& choices)
{
    auto* threads = new BPopUpMenu("Threads");
    auto* all = new BMessage(ZV_THREADS);
    all->AddInt32(ZV_FIELD_THREADS, 0);
    threads->AddItem(new BMenuItem("All cores", all));
    m_threadsField = MenuField(BRect(), "threads control", "Threads:", threads, LeftTop);
    AddChild(m_threadsField);
    // A count this machine has not (settings from a larger one) is all of
    // its cores, unless the render goes to a cluster, whose nodes are not
    // this machine.
    RenderOn where = m_renderOn->Choices().where;
    m_threads = choices.threads >= 0 && choices.threads <= MostThreads(where) ? choices.threads : 0;
    ListThreads(where);
}

int32 RDMorePanel::MostThreads(RenderOn where)
{
    return where == RenderOn::SlurmCluster ? std::max(ProcessorCount(), ClusterThreadCounts.back())
                                           : ProcessorCount();
}

// The counts the menu offers: every one up to this machine's processors,
// and on a cluster the cluster's counts beyond them as well.
void RDMorePanel::ListThreads(RenderOn where)
{
    BMenu* menu = m_threadsField->Menu();
    while (menu->CountItems() > 1)
        delete menu->RemoveItem(menu->CountItems() - 1);
    std::vector<int32> counts;
    int32 processors = ProcessorCount();
    for (int32 count = 1; count <= processors; ++count)
        counts.push_back(count);
    if (where == RenderOn::SlurmCluster) {
        for (int32 count : ClusterThreadCounts) {
            if (count > processors)
                counts.push_back(count);
        }
    }
    BMenuItem* marked = menu->ItemAt(0);
    for (int32 count : counts) {
        auto* message = new BMessage(ZV_THREADS);
        message->AddInt32(ZV_FIELD_THREADS, count);
        auto* item = new BMenuItem(std::to_string(count).c_str(), message);
        menu->AddItem(item);
        if (count == m_threads)
            marked = item;
    }
    if (marked == menu->ItemAt(0))
        m_threads = 0;
    marked->SetMarked(true);
}

void RDMorePanel::RenderOnChanged(RenderOn where)
{
    ListThreads(where);
    m_runner->SetThreads(m_threads);
}

void RDMorePanel::AddFramesRow(const MoreChoices& choices)
{
    m_firstFrame = TextField(BRect(), "first frame control", "First Frame:", FrameText(choices.firstFrame).c_str(),
        LeftTop);
    AddChild(m_firstFrame);
    m_lastFrame = TextField(BRect(), "last frame control", "Last Frame:", FrameText(choices.lastFrame).c_str(),
        LeftTop);
    AddChild(m_lastFrame);
}

void RDMorePanel::AddFolderRow(const MoreChoices& choices)
{
    auto* menu = new BPopUpMenu("Output Folder");
    auto* beside = new BMessage(ZV_OUTPUT_FOLDER);
    beside->AddString(ZV_FIELD_FOLDER, "");
    menu->AddItem(new BMenuItem("Beside the scene", beside));
    menu->AddSeparatorItem();
    menu->AddItem(new BMenuItem("Choose Folder...", new BMessage(ZV_CHOOSE_FOLDER)));
    menu->ItemAt(0)->SetMarked(true);
    m_folderField = MenuField(BRect(), "folder control", "Folder:", menu, LeftTop);
    AddChild(m_folderField);
    ChooseFolder(choices.outputFolder);
}

void RDMorePanel::AddOptionsRow(const MoreChoices& choices)
{
    m_options = TextField(BRect(), "options control", "Options:", choices.povRayOptions.c_str(), LeftTop);
    AddChild(m_options);
}

void RDMorePanel::AddClusterTasks()
{
    m_renderOn->AddTasks(this, BRect());
}

void RDMorePanel::AddRenderOnRow()
{
    m_renderOn->AddChoice(this, BRect());
}

// Uses m_type, m_threads and m_folder, which the rows have already brought into range, and not the
// raw choices. Frames that make no animation are passed over here, since PrepareRender decides
// between still image and animation before each render.
void RDMorePanel::HandChoicesToRunner(const MoreChoices& choices)
{
    // The runner takes what was chosen, as it takes the menus' marks.
    const ImageType& type = ImageTypes[m_type];
    m_runner->SetOutputType(type.type, type.sixteenBits);
    m_runner->SetAlpha(choices.alpha);
    m_runner->SetThreads(m_threads);
    m_runner->SetOutputFolder(m_folder.c_str());
    int32 first = choices.firstFrame;
    int32 last = choices.lastFrame;
    if (first >= 0 && last >= first)
        m_runner->SetAnimation(first, last);
    m_runner->SetExtraOptions(choices.povRayOptions.c_str());
}

// Only the folder panel's answer is dealt with here; the controls' messages come in through
// Handle.
void RDMorePanel::MessageReceived(BMessage* message)
{
    if (message->what != B_REFS_RECEIVED) {
        BBox::MessageReceived(message);
        return;
    }
    entry_ref ref;
    if (message->FindRef("refs", 0, &ref) != B_OK)
        return;
    // The true follows a symbolic link, so a link to a folder is accepted as that folder.
    BEntry entry(&ref, true);
    BPath path;
    if (!entry.IsDirectory() || entry.GetPath(&path) != B_OK || path.Path() == nullptr) {
        ShowNotice("Choose a folder for the images POV-Ray writes.", B_INFO_ALERT);
        return;
    }
    ChooseFolder(path.Path());
}

// Returns true when the message was one of the panel's, even if there was nothing to do, such as
// opening an image before there is one. The false comes from RDRenderOn, asked last, and leaves
// the message to the caller.
bool RDMorePanel::Handle(BMessage* message)
{
    switch (message->what) {
    case ZV_OPEN_IMAGE:
        if (!m_imagePath.empty())
            static_cast<Raydock*>(be_app)->ViewFile(m_imagePath.c_str());
        return true;
    case ZV_OUTPUT_TYPE:
        ChooseType(message->FindInt32(ZV_FIELD_TYPE));
        return true;
    case ZV_ALPHA:
        // Read from the box itself, which has already changed its value when its message arrives.
        m_runner->SetAlpha(m_alphaBox->Value() != 0);
        return true;
    case ZV_THREADS:
        m_threads = message->FindInt32(ZV_FIELD_THREADS);
        m_runner->SetThreads(m_threads);
        return true;
    case ZV_OUTPUT_FOLDER: {
        const char* folder = "";
        message->FindString(ZV_FIELD_FOLDER, &folder);
        ChooseFolder(folder);
        return true;
    }
    case ZV_CHOOSE_FOLDER:
        // The item is marked by the menu; the folder in force stays marked
        // until another is chosen.
        ChooseFolder(m_folder);
        ShowFolderPanel();
        return true;
    case ZV_IMAGE_DECODED:
        ShowPicture(message);
        return true;
    default:
        return m_renderOn->Handle(message);
    }
}

void RDMorePanel::ChooseType(int32 type)
{
    // An index outside the table is ignored, and the format in force stays.
    if (type < 0 || type >= MoreChoices::ImageTypes)
        return;
    m_type = type;
    m_runner->SetOutputType(ImageTypes[type].type, ImageTypes[type].sixteenBits);
}

// The folder's item, made when it is not in the menu yet (one chosen folder
// at a time, after "Beside the scene"), and marked.
void RDMorePanel::ChooseFolder(const std::string& folder)
{
    // Handle may pass m_folder itself to have the mark put back; assigning a string to itself
    // leaves it unchanged.
    m_folder = folder;
    m_runner->SetOutputFolder(m_folder.c_str());
    BMenu* menu = m_folderField->Menu();
    if (m_folder.empty()) {
        menu->ItemAt(0)->SetMarked(true);
        return;
    }
    // Place 1 tells whether a folder has been chosen before. If it is still the separator, a new
    // item goes in there and pushes the separator to place 2; otherwise that item is reused, so
    // the menu holds one chosen folder at most.
    BMenuItem* item = menu->ItemAt(1);
    if (item->IsSeparator()) {
        auto* message = new BMessage(ZV_OUTPUT_FOLDER);
        message->AddString(ZV_FIELD_FOLDER, m_folder.c_str());
        item = new BMenuItem(m_folder.c_str(), message);
        menu->AddItem(item, 1);
    } else {
        item->SetLabel(m_folder.c_str());
        // The path in the message has to change with the label, or picking this item later would
        // bring back the earlier folder.
        item->Message()->ReplaceString(ZV_FIELD_FOLDER, m_folder.c_str());
    }
    item->SetMarked(true);
}

void RDMorePanel::ShowFolderPanel()
{
    if (m_folderPanel == nullptr) {
        BMessenger answer(this, Window());
        m_folderPanel = new BFilePanel(B_OPEN_PANEL, &answer, nullptr, B_DIRECTORY_NODE, false);
        m_folderPanel->SetTitle("Choose Output Folder");
    }
    // Where the images go now: the chosen folder, or the scene's.
    std::string start = m_folder;
    if (start.empty() && m_runner->fileName) {
        BPath scene(m_runner->fileName->c_str(), nullptr, false);
        BPath parent;
        if (scene.GetParent(&parent) == B_OK)
            start = parent.Path();
    }
    if (!start.empty())
        m_folderPanel->SetPanelDirectory(start.c_str());
    m_folderPanel->Show();
}

// Everything typed is checked here because typing sends nothing to the runner. A false means the
// user has been told why and the render must not start. The frames may already have reached the
// runner when the cluster's tasks are refused; the next call sets them afresh.
bool RDMorePanel::PrepareRender()
{
    int32 first = -1;
    int32 last = -1;
    bool read = ReadFrame(m_firstFrame->Text(), &first) && ReadFrame(m_lastFrame->Text(), &last);
    // An empty entry reads as -1. Two empty ones give -1 and -1, pass and mean a still image; 5
    // with an empty last frame is refused as half an animation, and 10 to 3 as backwards. 3 to 3
    // passes as an animation of one frame.
    if (!read || (first < 0) != (last < 0) || last < first) {
        ShowNotice("The first and the last frame of an animation are whole numbers from 0 on, the first no later "
                   "than the last. Leave both empty to render a still image.");
        return false;
    }
    if (first < 0)
        m_runner->SetStillImage();
    else
        m_runner->SetAnimation(first, last);
    if (!m_renderOn->PrepareRender())
        return false;
    m_runner->SetExtraOptions(m_options->Text());
    // Takes away the last render's result, such as "Last render failed.", before the new one
    // begins.
    SetStatus("");
    return true;
}

// A still image has no frames to count, so its line is emptied.
void RDMorePanel::ShowFrame(int32 frame, int32 frames)
{
    if (frames <= 0) {
        SetStatus("");
        return;
    }
    char text[64];
    FormatInto(text, sizeof text, "Frame %d of %d", frame, frames);
    SetStatus(text);
}

void RDMorePanel::ShowTasks(const std::string& status)
{
    SetStatus(status.c_str());
}

void RDMorePanel::RenderStopped()
{
    SetStatus("");
    ForgetImageIfGone();
}

void RDMorePanel::RenderEnded(bool succeeded, const std::string& image, bool imageAskedFor)
{
    if (!succeeded) {
        // The picture of the last render that succeeded stays, while its
        // image does.
        SetStatus("Last render failed.");
        ForgetImageIfGone();
        return;
    }
    if (image.empty()) {
        // -F and the like: nothing is missing.
        SetStatus(imageAskedFor ? "No image found." : "No image: the options write none.");
        ForgetImageIfGone();
        return;
    }
    // An animation's last "Frame n of m" stays, beside the frame it names.
    if (!m_loader)
        m_loader = std::make_unique<RDImageLoader>(BMessenger(Window()));
    // Decoded once, no larger than a screen, and drawn from those pixels at
    // whatever size the panel is given afterwards.
    int32 width = 0;
    int32 height = 0;
    LargestScreen(&width, &height);
    m_loading = m_loader->Load(image, width, height);
}

void RDMorePanel::ShowPicture(BMessage* message)
{
    if (!m_loader)
        return;
    int32 serial = message->FindInt32(ZV_FIELD_SERIAL);
    std::optional<RDImageLoader::Picture> picture = m_loader->Take(serial);
    if (!picture)
        return;
    m_shown = serial;
    m_imagePath = picture->path;
    BPath path(m_imagePath.c_str(), nullptr, false);
    const char* leaf = path.Leaf() ? path.Leaf() : m_imagePath.c_str();
    m_name->SetText(leaf);
    char label[1024];
    FormatInto(label, sizeof label, "Last image: %s", leaf);
    m_picture->SetLabel(label);

    m_bitmap = std::move(picture->bitmap);
    if (m_bitmap) {
        char size[64];
        FormatInto(size, sizeof size, "%d \xC3\x97 %d pixels", picture->width, picture->height);
        m_size->SetText(size);
    } else {
        m_size->SetText("No preview");
    }
    m_pictureShown = BRect();
    FitThePicture();
    if (!m_bitmap) {
        BPicture none;
        m_picture->SetEnabledOff(&none);
        m_picture->SetEnabledOn(&none);
    }
    m_picture->SetEnabled(true);
    m_openButton->SetEnabled(true);
}

void RDMorePanel::FitThePicture()
{
    if (!m_bitmap)
        return;
    // Centred in the button, as large as it allows; the display scales the
    // pixels to that size, once for each size.
    BRect own = m_bitmap->Bounds();
    BRect shown = FitPicture(m_picture->Bounds(), static_cast<int32>(own.Width()) + 1,
        static_cast<int32>(own.Height()) + 1);
    if (shown == m_pictureShown)
        return;
    m_pictureShown = shown;
    BPicture picture;
    if (shown.IsValid()) {
        BeginPicture(&picture);
        DrawBitmap(m_bitmap.get(), shown);
        EndPicture();
    }
    m_picture->SetEnabledOff(&picture);
    m_picture->SetEnabledOn(&picture);
}

void RDMorePanel::ForgetImageIfGone()
{
    // POV-Ray removes the image it is about to write as its render begins,
    // so a render that was stopped or failed may have taken the one shown.
    if (m_imagePath.empty() || BEntry(m_imagePath.c_str()).Exists())
        return;
    m_imagePath.clear();
    m_bitmap.reset();
    m_pictureShown = BRect();
    // As before the first render: nothing to show or open.
    BPicture empty;
    m_picture->SetEnabledOff(&empty);
    m_picture->SetEnabledOn(&empty);
    m_picture->SetLabel("Last image");
    m_picture->SetEnabled(false);
    m_openButton->SetEnabled(false);
    m_name->SetText("");
    m_size->SetText("");
}

void RDMorePanel::SetStatus(const char* text)
{
    // Progress may report the same text many times, and setting it only when it differs avoids
    // needless redrawing. The string_view makes this compare the characters, not the pointers.
    if (std::string_view(m_status->Text()) != text)
        m_status->SetText(text);
}

RenderOnChoices RDMorePanel::RenderOnChosen() const
{
    return m_renderOn->Choices();
}

// The type, threads and folder come from members kept up to date by Handle; alpha, the frames and
// the options are read from their controls. Each frame is judged alone, so 5 with an empty last
// frame is kept as 5 and -1 even though PrepareRender would refuse it.
MoreChoices RDMorePanel::Choices(bool panelShown) const
{
    MoreChoices choices;
    choices.panelShown = panelShown;
    choices.imageType = m_type;
    choices.alpha = m_alphaBox->Value() != 0;
    choices.outputFolder = m_folder;
    choices.threads = m_threads;
    // Frames that are no number are not kept.
    if (!ReadFrame(m_firstFrame->Text(), &choices.firstFrame))
        choices.firstFrame = -1;
    if (!ReadFrame(m_lastFrame->Text(), &choices.lastFrame))
        choices.lastFrame = -1;
    choices.povRayOptions = m_options->Text();
    return choices;
}

std::string RDMorePanel::InForce() const
{
    MoreChoices choices = Choices(false);
    const char* label = choices.imageType >= 0 && choices.imageType < MoreChoices::ImageTypes
        ? ImageTypes[choices.imageType].label
        : nullptr;
    return ChoicesInForce(choices, RenderOnChosen(), label);
}
