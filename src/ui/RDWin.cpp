#include "ui/RDWin.h"

#include "base/Messages.h"
#include "app/Raydock.h"
#include "kit/app/AppDefs.h"
#include "kit/app/Invoker.h"
#include "kit/app/Message.h"
#include "kit/interface/Alert.h"
#include "kit/interface/Box.h"
#include "kit/interface/Button.h"
#include "kit/interface/MenuField.h"
#include "kit/interface/MenuItem.h"
#include "kit/interface/Picture.h"
#include "kit/interface/PictureButton.h"
#include "kit/interface/PopUpMenu.h"
#include "kit/interface/Screen.h"
#include "kit/interface/View.h"
#include "kit/storage/Entry.h"
#include "kit/interface/FilePanel.h"
#include "kit/storage/Path.h"
#include "povray/PovRayErrorPlace.h"
#include "render/Scenecaster.h"
#include "settings/RDPrefs.h"
#include "settings/RenderChoices.h"
#include "ui/FixedText.h"
#include "ui/ImageSize.h"
#include "ui/Notice.h"
#include "ui/RenderRoom.h"
#include "ui/RDImgSizeWin.h"
#include "ui/RDMorePanel.h"
#include "ui/RDProgressLine.h"
#include "ui/SceneRefusal.h"
#include "ui/WindowPlacement.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr rgb_color BoxColor { 234, 234, 234, 255 };
constexpr rgb_color MoreColor { 160, 48, 48, 255 };
constexpr uint32 ControlFlags = B_WILL_DRAW | B_NAVIGABLE;

// Of the alert's 2048 bytes, what the lead-in leaves for POV-Ray's text.
constexpr size_t AlertErrorRoom = 1991;
constexpr int32 RecentScenes = 10;
constexpr int32 CustomSizes = 5;

struct Size {
    const char* label;
    int32 width;
    int32 height;
};

constexpr Size Presets[] = {
    { "160x120", 160, 120 },
    { "320x240", 320, 240 },
    { "480x360", 480, 360 },
    { "640x480", 640, 480 },
    { "800x600", 800, 600 },
    { "1024x768", 1024, 768 },
    { "1280x1024", 1280, 1024 },
};

// POV-Ray's quality levels 0 to 11, in menu order.
constexpr const char* QualityLabels[] = {
    "0  (quick colors, full ambient light)",
    "1",
    "2  (show specified diffuse and ambient light)",
    "3",
    "4  (render shadows, but no extended lights)",
    "5  (render shadows, including extended lights)",
    "6  (compute texture patterns)",
    "7",
    "8  (compute reflected, refracted and transmitted rays)",
    "9  (compute media)",
    "10 (compute radiosity but no media)",
    "11 (compute radiosity and media)",
};
constexpr int32 DefaultQuality = 9;

// The buttons of the question asked when the window is closed during a
// render, in their order.
enum CloseAnswer : int32 {
    CancelClose = 0,
    StopAndClose = 1,
    KeepAndClose = 2,
};

// Where the window opens without settings, and how large it may be made.
constexpr BRect FirstFrame(50, 50, 350, 225);
constexpr SizeLimits WindowLimits { 300, 10000, 100, 10000 };
// What More... adds to the window's height.
constexpr float PanelHeight = 200;

// While the panel is open the window is never lower than the first height
// with the panel's added: every row of the panel then stays whole, however
// low the user made the window before opening it, or the settings say it
// was.
SizeLimits LimitsFor(bool moreShown)
{
    SizeLimits limits = WindowLimits;
    if (moreShown)
        limits.minHeight = FirstFrame.Height() + PanelHeight;
    return limits;
}

std::vector<BRect> ScreenFrames()
{
    std::vector<BRect> frames;
    for (BScreen screen; screen.IsValid(); screen.SetToNext())
        frames.push_back(screen.Frame());
    return frames;
}

Raydock* App()
{
    return static_cast<Raydock*>(be_app);
}

BMessage* SizeMessage(int32 width, int32 height)
{
    auto* message = new BMessage(ZV_SET_SIZE);
    message->AddInt32(ZV_FIELD_WIDTH, width);
    message->AddInt32(ZV_FIELD_HEIGHT, height);
    return message;
}

BMessage* SceneMessage(const char* path)
{
    auto* message = new BMessage(ZV_FILE_CHOSEN);
    message->AddString(ZV_FIELD_FILE_NAME, path);
    return message;
}

// Every field shows its label right-aligned in the first 90 pixels, so the
// five labels end flush, and its menu bar only as wide as its label.
BMenuField* MenuField(BRect frame, const char* name, const char* label, BPopUpMenu* menu)
{
    auto* field = new BMenuField(frame, name, label, menu, false, B_FOLLOW_LEFT | B_FOLLOW_TOP, ControlFlags);
    field->SetDivider(90);
    field->SetAlignment(B_ALIGN_RIGHT);
    return field;
}

BPopUpMenu* QualityMenu()
{
    auto* menu = new BPopUpMenu("Image Quality");
    for (int32 level = 0; level < static_cast<int32>(std::size(QualityLabels)); ++level) {
        auto* message = new BMessage(ZV_QUALITY);
        message->AddInt32(ZV_FIELD_QUALITY, level);
        menu->AddItem(new BMenuItem(QualityLabels[level], message));
    }
    menu->ItemAt(DefaultQuality)->SetMarked(true);
    return menu;
}

BPopUpMenu* AntiAliasMenu()
{
    auto* menu = new BPopUpMenu("Anti-Aliasing");
    auto* off = new BMessage(ZV_ANTIALIAS);
    off->AddFloat(ZV_FIELD_ANTIALIAS, 0.0f);
    menu->AddItem(new BMenuItem("Off", off));
    auto* on = new BMessage(ZV_ANTIALIAS);
    on->AddFloat(ZV_FIELD_ANTIALIAS, 0.3f);
    auto* onItem = new BMenuItem("On", on);
    menu->AddItem(onItem);
    onItem->SetMarked(true);
    return menu;
}

BPopUpMenu* DisplayMenu()
{
    auto* menu = new BPopUpMenu("Display");
    auto* off = new BMessage(ZV_DISPLAY);
    off->AddBool(ZV_FIELD_DISPLAY, false);
    auto* offItem = new BMenuItem("Off", off);
    menu->AddItem(offItem);
    auto* on = new BMessage(ZV_DISPLAY);
    on->AddBool(ZV_FIELD_DISPLAY, true);
    menu->AddItem(new BMenuItem("On", on));
    offItem->SetMarked(true);
    return menu;
}

// The recent-scene item with that label. Only scenes count: a scene that
// happens to be called "Browse..." must not take over the item that browses.
BMenuItem* FindScene(BMenu* menu, const char* label)
{
    for (int32 index = 0; index < menu->CountItems(); ++index) {
        BMenuItem* item = menu->ItemAt(index);
        if (item->Command() == ZV_FILE_CHOSEN && std::strcmp(item->Label(), label) == 0)
            return item;
    }
    return nullptr;
}

// The first item of the menu that sends command with a message that
// matches.
BMenuItem* ItemSending(BMenu* menu, uint32 command, const std::function<bool(const BMessage&)>& matches)
{
    for (int32 index = 0; index < menu->CountItems(); ++index) {
        BMenuItem* item = menu->ItemAt(index);
        if (item->Message() && item->Command() == command && matches(*item->Message()))
            return item;
    }
    return nullptr;
}

// "%f" in the C locale whatever the user's: the display's toolkit adopts
// the user's locale for the whole process.
std::string Fixed(float value)
{
    char number[64];
    auto written = std::to_chars(number, number + sizeof number - 1, value, std::chars_format::fixed, 6);
    if (written.ec != std::errc())
        return "nan";
    *written.ptr = '\0';
    return number;
}

// Both strings at one place: on the box's colour only the second shows.
BPicture* RecordLabel(BView* view, const char* hidden, const char* shown)
{
    auto* picture = new BPicture;
    view->BeginPicture(picture);
    view->SetHighColor(BoxColor);
    view->DrawString(hidden, BPoint(0, 20));
    view->SetHighColor(MoreColor);
    view->DrawString(shown, BPoint(0, 20));
    return view->EndPicture();
}

}

RDWin::RDWin()
    : BWindow(FirstFrame, "Raydock", B_TITLED_WINDOW, 0, B_CURRENT_WORKSPACE)
    , filePanel(nullptr)
    , moreShown(false)
    , sizeWindow(nullptr)
{
    char title[64] = {};
    FormatInto(title, sizeof title, "Scenecaster %s", SCENECASTER_VERSION);
    SetTitle(title);
    m_title = title;

    // A sound stored frame is applied as it was saved. Damaged settings
    // (a negative width, a place off every screen) would leave the window
    // without its buttons or out of the user's reach for the whole run, and
    // be saved again: such a frame is mended first.
    RDPrefs* prefs = App()->prefs;
    BRect stored(static_cast<float>(prefs->GetXPos()), static_cast<float>(prefs->GetYPos()),
        static_cast<float>(prefs->GetXPos()) + static_cast<float>(prefs->GetWidth()),
        static_cast<float>(prefs->GetYPos()) + static_cast<float>(prefs->GetHeight()));
    SizeLimits limits = LimitsFor(prefs->more.panelShown);
    BRect opening = UsableFrame(stored, limits, ScreenFrames(), FirstFrame.LeftTop());
    MoveTo(opening.left, opening.top);
    ResizeTo(opening.Width(), opening.Height());
    // After the stored frame.
    SetSizeLimits(limits.minWidth, limits.maxWidth, limits.minHeight, limits.maxHeight);

    backView = new BView(Bounds(), "back view", B_FOLLOW_ALL_SIDES, 0);
    backView->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    AddChild(backView);

    // The box leaves a strip 30 high at the bottom for the buttons.
    BRect frame = backView->Bounds();
    frame.bottom -= 30;
    frame.InsetBy(6, 6);
    box = new BBox(frame, nullptr, B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP,
        B_FANCY_BORDER);
    backView->AddChild(box);
    box->SetViewColor(BoxColor);

    auto* fileMenu = new BPopUpMenu("Choose File to Render");
    fileMenuField = MenuField(BRect(5, 5, 255, 25), "file text control", "POV-Ray File:", fileMenu);
    AddMenuField(fileMenuField);
    AddRecentScenes(fileMenu);
    fileMenu->AddSeparatorItem();
    fileMenu->AddItem(new BMenuItem("Browse...", new BMessage(ZV_BROWSE)));

    sizeMenuField = MenuField(BRect(5, 30, 255, 50), "size control", "Image Size:", MakeSizeMenu());
    AddMenuField(sizeMenuField);
    qualityMenuField = MenuField(BRect(5, 55, 255, 75), "quality control", "Image Quality:", QualityMenu());
    AddMenuField(qualityMenuField);
    antialiasMenuField = MenuField(BRect(5, 80, 255, 100), "antialias control", "Anti-Aliasing:", AntiAliasMenu());
    AddMenuField(antialiasMenuField);
    displayMenuField = MenuField(BRect(5, 105, 255, 125), "display control", "Display:", DisplayMenu());
    AddMenuField(displayMenuField);

    BuildMoreButton();
    BuildButtons();
    m_progressLine = new RDProgressLine(Bounds());
    AddChild(m_progressLine);
    RestoreChoices();
    ShowTitle();
}

void RDWin::RestoreChoices()
{
    // The menus are built with the marks of a first start, the runner's own
    // defaults. The choices of the last run take their place, on the runner
    // too, so that the first render is the one the menus show. A choice no
    // item offers keeps the first start's mark, and the store the value
    // that goes with it.
    RenderChoices& choices = App()->prefs->render;
    Scenecaster* runner = App()->runner;
    int32 quality = choices.quality;
    if (BMenuItem* item = ItemSending(qualityMenuField->Menu(), ZV_QUALITY,
            [&](const BMessage& message) { return message.FindInt32(ZV_FIELD_QUALITY) == quality; })) {
        item->SetMarked(true);
        runner->SetQuality(quality);
    } else {
        choices.quality = RenderChoices::DefaultQuality;
    }
    float threshold = choices.antiAlias;
    if (BMenuItem* item = ItemSending(antialiasMenuField->Menu(), ZV_ANTIALIAS,
            [&](const BMessage& message) { return message.FindFloat(ZV_FIELD_ANTIALIAS) == threshold; })) {
        item->SetMarked(true);
        runner->SetAntiAlias(threshold);
    } else {
        choices.antiAlias = RenderChoices::DefaultAntiAlias;
    }
    bool display = choices.display;
    if (BMenuItem* item = ItemSending(displayMenuField->Menu(), ZV_DISPLAY,
            [&](const BMessage& message) { return message.FindBool(ZV_FIELD_DISPLAY) == display; })) {
        item->SetMarked(true);
        runner->SetDisplay(display);
    }
    // A custom size that has dropped out of the five kept is listed again.
    if (choices.renderSize && IsRenderableSize(choices.renderSize->width, choices.renderSize->height)) {
        SizeItem(choices.renderSize->width, choices.renderSize->height, true)->SetMarked(true);
        App()->SetRenderSize(choices.renderSize->width, choices.renderSize->height);
    }
}

void RDWin::AddMenuField(BMenuField* field)
{
    box->AddChild(field);
    field->SetViewColor(box->ViewColor());
}

void RDWin::AddRecentScenes(BMenu* menu)
{
    RDPrefs* prefs = App()->prefs;
    for (int32 index = 0; index < RecentScenes; ++index) {
        const char* path = prefs->GetPovFile(index);
        if (path == nullptr || path[0] == '\0')
            continue;
        std::printf("RDWin::RDWin() : GetPovFile[%d] = %s\n", index, path);
        BPath scene(path, nullptr, false);
        const char* leaf = scene.Leaf() ? scene.Leaf() : path;
        menu->AddItem(new BMenuItem(leaf, SceneMessage(path)));
    }
}

BPopUpMenu* RDWin::MakeSizeMenu()
{
    auto* menu = new BPopUpMenu("Choose Image Size");
    for (const Size& preset : Presets)
        menu->AddItem(new BMenuItem(preset.label, SizeMessage(preset.width, preset.height)));
    menu->AddSeparatorItem();
    RDPrefs* prefs = App()->prefs;
    for (int32 index = 0; index < CustomSizes; ++index) {
        int32 width = 0;
        int32 height = 0;
        prefs->GetSize(index, &width, &height);
        // Not only sizes the runner would ignore: an earlier version let
        // sizes through that POV-Ray cannot render.
        if (!IsRenderableSize(width, height))
            continue;
        char label[32];
        FormatInto(label, sizeof label, "%dx%d", width, height);
        menu->AddItem(new BMenuItem(label, SizeMessage(width, height)));
    }
    menu->AddSeparatorItem();
    menu->AddItem(new BMenuItem("Custom...", new BMessage(ZV_CUSTOM_SIZE)));
    return menu;
}

void RDWin::BuildMoreButton()
{
    // The pictures are recorded through the back view, in its font.
    BPicture* more = RecordLabel(backView, "Less...", "More...");
    BPicture* less = RecordLabel(backView, "More...", "Less...");
    BRect inside = box->Bounds();
    BRect frame(inside.right - 46, inside.bottom - 31, inside.right - 6, inside.bottom - 6);
    moreButton = new BPictureButton(frame, "more button", more, less, new BMessage(ZV_MORE), B_TWO_STATE_BUTTON,
        B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, ControlFlags);
    moreButton->SetViewColor(box->ViewColor());
    // The button keeps copies of both.
    delete more;
    delete less;

    // The panel is a box of its own in the box, below the menus, down to the
    // box's bottom, and grows and shrinks with it; the button, added after
    // it, stands in its bottom right corner. A window left with the panel
    // open was saved with the panel's height, and opens as it was left.
    RDPrefs* prefs = App()->prefs;
    m_morePanel = new RDMorePanel(BRect(3, 128, inside.right - 3, inside.bottom - 3), box->ViewColor(), prefs->more,
        App()->runner, App()->slurm.get(), prefs->renderOn);
    box->AddChild(m_morePanel);
    box->AddChild(moreButton);
    moreShown = prefs->more.panelShown;
    moreButton->SetValue(moreShown ? 1 : 0);
    if (!moreShown)
        m_morePanel->Hide();
    PlaceMoreButton();
}

void RDWin::BuildButtons()
{
    // Both buttons keep the width they get from the width at construction,
    // 10 apart about the window's centre line, Edit on the left.
    BRect bounds = backView->Bounds();
    float width = bounds.Width() / 3 - 10;
    BRect frame(0, 0, width, 25);
    frame.OffsetTo(bounds.Width() * 0.5f + 5, bounds.Height() - 30);
    renderButton = new BButton(frame, "render button", "Render", new BMessage(ZV_START_RENDER),
        B_FOLLOW_H_CENTER | B_FOLLOW_BOTTOM, ControlFlags);
    renderButton->SetTarget(this);
    backView->AddChild(renderButton);
    renderButton->MakeDefault(true);

    frame.OffsetTo(bounds.Width() * 0.5f - frame.Width() - 5, bounds.Height() - 30);
    editButton = new BButton(frame, "edit button", "Edit", new BMessage(ZV_EDIT), B_FOLLOW_H_CENTER | B_FOLLOW_BOTTOM,
        ControlFlags);
    editButton->SetTarget(this);
    backView->AddChild(editButton);
}

RDWin::~RDWin()
{
    Hide();
    Sync();
    delete filePanel;
    // Nothing took the button into its tree, so it is still this window's.
    if (moreButton->Parent() == nullptr)
        delete moreButton;
}

bool RDWin::QuitRequested()
{
    // POV-Ray outlives the program, and nothing could stop it afterwards:
    // the user decides, before the window goes. A quit of the application's
    // own (a signal, the end of the session) leaves the render running.
    if (Rendering() && !m_closeAgreed && !(be_app && be_app->IsQuitting())) {
        if (!m_askingToClose)
            AskAboutTheRender();
        return false;
    }
    App()->prefs->windowFrame = FrameToStore(Frame(), App()->prefs->windowFrame, BScreen().CanPlaceWindows());
    App()->prefs->more = m_morePanel->Choices(moreShown);
    App()->prefs->renderOn = m_morePanel->RenderOnChosen();
    be_app->PostMessage(B_QUIT_REQUESTED);
    return true;
}

bool RDWin::Rendering() const
{
    return std::strcmp(renderButton->Label(), "Render") != 0;
}

void RDWin::AskAboutTheRender()
{
    m_askingToClose = true;
    auto* alert = new BAlert("",
        "POV-Ray is still rendering. Closing Scenecaster can stop the render, or keep it running until POV-Ray has "
        "finished the image.",
        "Don't Close", "Stop the render", "Keep it running", B_WIDTH_AS_USUAL, B_WARNING_ALERT);
    // Enter keeps the render going, as closing the window always has; Escape
    // keeps the window. The first button is no "Cancel": beside "Stop the
    // render" that would read as cancelling the render.
    alert->SetShortcut(CancelClose, B_ESCAPE);
    alert->Go(new BInvoker(new BMessage(ZV_CLOSE_ANSWERED), this));
}

void RDWin::CloseAnswered(BMessage* message)
{
    m_askingToClose = false;
    int32 answer = message->FindInt32("which");
    if (answer != StopAndClose && answer != KeepAndClose)
        return;
    // The render may have ended while the user was deciding.
    if (answer == StopAndClose && Rendering())
        StopRender();
    m_closeAgreed = true;
    PostMessage(B_QUIT_REQUESTED);
}

void RDWin::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case ZV_BROWSE:
        Browse();
        break;
    case B_REFS_RECEIVED:
        AdoptScene(message);
        break;
    case ZV_FILE_CHOSEN:
        ChooseScene(message);
        break;
    case ZV_SET_SIZE:
        SetSize(message);
        break;
    case ZV_CUSTOM_SIZE:
        // The field goes on showing the size in force while the dialog is
        // up, and after Cancel.
        MarkCurrentSize();
        ShowSizeWindow();
        break;
    case ZV_NEW_SIZE:
        AddCustomSize(message);
        break;
    case ZV_QUALITY:
        ChooseQuality(message);
        break;
    case ZV_ANTIALIAS:
        ChooseAntiAlias(message);
        break;
    case ZV_DISPLAY:
        ChooseDisplay(message);
        break;
    case ZV_START_RENDER:
        RequestRender(message);
        break;
    case ZV_EDIT:
        std::printf("[message] ZV_EDIT\n");
        App()->EditFile();
        break;
    case ZV_RENDER_DONE:
        RenderDone();
        break;
    case ZV_CLOSE_ANSWERED:
        CloseAnswered(message);
        break;
    case ZV_RENDER_REFUSED:
        RenderRefused();
        break;
    case ZV_RENDER_PROGRESS:
        ShowProgress(message);
        break;
    case ZV_CLUSTER_NOTICE: {
        const char* text = "";
        message->FindString(ZV_FIELD_TEXT, &text);
        ShowNotice(text);
        break;
    }
    case ZV_EARLIER_JOB: {
        // Said while nothing else is: a render's own words come first.
        const char* text = "";
        message->FindString(ZV_FIELD_TEXT, &text);
        if (std::strcmp(renderButton->Label(), "Render") == 0)
            m_morePanel->ShowTasks(text);
        break;
    }
    case ZV_MORE:
        ToggleMore();
        break;
    case B_MOUSE_WHEEL_CHANGED: {
        float delta = 0.0f;
        message->FindFloat("be:wheel_delta_y", &delta);
        std::printf("Wheel moved : %s\n", Fixed(delta).c_str());
        break;
    }
    default:
        if (!m_morePanel->Handle(message))
            BWindow::MessageReceived(message);
        break;
    }
}

void RDWin::Browse()
{
    // "Browse..." is no scene: the field goes on showing the scene in force
    // while the panel is up, and after Cancel.
    MarkCurrentScene();
    ShowFilePanel();
}

void RDWin::ShowFilePanel()
{
    // Made on first use in the stored folder; later it opens wherever the
    // user left it.
    if (filePanel == nullptr) {
        filePanel = new BFilePanel(B_OPEN_PANEL, nullptr, nullptr, B_FILE_NODE, false, nullptr, nullptr, false, true);
        filePanel->SetPanelDirectory(App()->prefs->GetOpenDirectory());
        // POV-Ray's own files first; any other file can still be chosen.
        filePanel->SetNameFilters({ "POV-Ray files (*.pov *.inc *.ini)", "All Files (*)" });
    }
    filePanel->Show();
}

void RDWin::AdoptScene(BMessage* message)
{
    // Only the first file of the message is taken.
    entry_ref ref;
    if (message->FindRef("refs", 0, &ref) != B_OK || ref.name == nullptr)
        return;
    // The runner and the settings get the file a link points to; the title
    // and the menu show the name the user picked.
    BEntry entry(&ref, true);
    BPath given(&ref);
    std::string why = WhyNoScene(entry, given.Path() ? given.Path() : ref.name);
    if (!why.empty()) {
        ShowNotice(why);
        return;
    }
    BPath path;
    if (entry.GetPath(&path) != B_OK || path.Path() == nullptr)
        return;
    App()->SetFile(&path);
    ShowSceneInTitle(ref.name);

    BMenu* menu = fileMenuField->Menu();
    BMessage* chosen = SceneMessage(path.Path());
    BMenuItem* item = FindScene(menu, ref.name);
    if (item) {
        item->SetMessage(chosen);
    } else {
        item = new BMenuItem(ref.name, chosen);
        menu->AddItem(item, 0);
        App()->prefs->SetPovFile(path.Path());
    }
    item->SetMarked(true);

    if (path.GetParent(&path) == B_OK)
        App()->prefs->SetOpenDirectory(path.Path());
}

void RDWin::ChooseScene(BMessage* message)
{
    const char* path = nullptr;
    if (message->FindString(ZV_FIELD_FILE_NAME, &path) != B_OK)
        return;
    // The file may have gone, or become a folder, since it was listed.
    std::string why = WhyNoScene(BEntry(path, true), path);
    if (!why.empty()) {
        MarkCurrentScene();
        ShowNotice(why);
        return;
    }
    App()->SetFile(path);
    BPath scene(path, nullptr, false);
    ShowSceneInTitle(scene.Leaf() ? scene.Leaf() : path);
}

void RDWin::MarkCurrentScene()
{
    // The menu marked the item the user picked before the window heard of
    // it; the mark goes back to the scene that stays, or to none.
    BMenu* menu = fileMenuField->Menu();
    const std::optional<std::string>& scene = App()->runner->fileName;
    for (int32 index = 0; index < menu->CountItems(); ++index) {
        BMenuItem* item = menu->ItemAt(index);
        const char* path = nullptr;
        if (scene && item->Command() == ZV_FILE_CHOSEN && item->Message()->FindString(ZV_FIELD_FILE_NAME, &path) == B_OK
            && *scene == path) {
            item->SetMarked(true);
            return;
        }
    }
    if (BMenuItem* marked = menu->FindMarked())
        marked->SetMarked(false);
}

void RDWin::ShowSceneInTitle(const char* name)
{
    char title[64];
    FormatInto(title, sizeof title, "Scenecaster : %s", name);
    m_title = title;
    ShowTitle();
}

void RDWin::ShowTitle()
{
    // What the closed panel hides would otherwise be in force unseen: the
    // next render would follow it all the same.
    std::string hidden = moreShown ? std::string() : m_morePanel->InForce();
    SetTitle(hidden.empty() ? m_title.c_str() : (m_title + " \u2014 " + hidden).c_str());
}

void RDWin::ShowSizeWindow()
{
    if (sizeWindow == nullptr)
        sizeWindow = new RDImgSizeWin(this);
    // Near this window's corner wherever it has been moved, every time.
    BRect frame = Frame();
    sizeWindow->MoveTo(frame.left + 20, frame.top + 20);
    sizeWindow->Show();
}

void RDWin::MarkCurrentSize()
{
    // The menu marked "Custom..." before the window heard of it; the mark
    // goes back to the size chosen last, or to none.
    BMenuItem* item = nullptr;
    if (const std::optional<RenderChoices::Size>& size = App()->prefs->render.renderSize)
        item = SizeItem(size->width, size->height, false);
    if (item)
        item->SetMarked(true);
    else if (BMenuItem* marked = sizeMenuField->Menu()->FindMarked())
        marked->SetMarked(false);
}

BMenuItem* RDWin::SizeItem(int32 width, int32 height, bool add)
{
    char label[64];
    FormatInto(label, sizeof label, "%dx%d", width, height);
    BMenu* menu = sizeMenuField->Menu();
    BMenuItem* item = menu->FindItem(label);
    if (item == nullptr && add) {
        // At the end of the custom sizes, before the separator and
        // "Custom...".
        item = new BMenuItem(label, SizeMessage(width, height));
        menu->AddItem(item, menu->CountItems() - 2);
        App()->prefs->SetSize(width, height);
    }
    return item;
}

void RDWin::SetSize(BMessage* message)
{
    int32 width = message->FindInt32(ZV_FIELD_WIDTH);
    int32 height = message->FindInt32(ZV_FIELD_HEIGHT);
    App()->SetRenderSize(width, height);
    KeepRenderSize(width, height);
}

// The choices go to the settings as the runner takes them: a value out of
// its range changes neither.
void RDWin::KeepRenderSize(int32 width, int32 height)
{
    if (RenderChoices::IsRenderSize({ width, height }))
        App()->prefs->render.renderSize = RenderChoices::Size { width, height };
}

void RDWin::AddCustomSize(BMessage* message)
{
    int32 width = message->FindInt32(ZV_FIELD_WIDTH);
    int32 height = message->FindInt32(ZV_FIELD_HEIGHT);
    // The dialog sends no other; a size from elsewhere is held to the same.
    if (!IsRenderableSize(width, height))
        return;
    SizeItem(width, height, true)->SetMarked(true);
    App()->SetRenderSize(width, height);
    KeepRenderSize(width, height);
}

void RDWin::ChooseQuality(BMessage* message)
{
    int32 quality = message->FindInt32(ZV_FIELD_QUALITY);
    App()->runner->SetQuality(quality);
    if (RenderChoices::IsQuality(quality))
        App()->prefs->render.quality = quality;
}

void RDWin::ChooseAntiAlias(BMessage* message)
{
    float threshold = message->FindFloat(ZV_FIELD_ANTIALIAS);
    App()->runner->SetAntiAlias(threshold);
    if (RenderChoices::IsAntiAlias(threshold))
        App()->prefs->render.antiAlias = threshold;
}

void RDWin::ChooseDisplay(BMessage* message)
{
    bool on = message->FindBool(ZV_FIELD_DISPLAY);
    App()->runner->SetDisplay(on);
    App()->prefs->render.display = on;
}

void RDWin::RequestRender(BMessage* message)
{
    std::printf("[RDWin::MessageReceived] ZV_RENDER\n");
    // The same button asks for a render and for its end.
    if (std::strcmp(renderButton->Label(), "Render") == 0) {
        // Frames that make no animation are said, and nothing starts; nor
        // does a render that would exhaust the machine, unless the user
        // says so.
        if (!m_morePanel->PrepareRender() || !RenderFitsOrIsWanted())
            return;
        renderButton->SetLabel("Stop!");
    } else {
        message->what = ZV_STOP_RENDER;
        renderButton->SetLabel("Render");
        m_progressLine->Clear();
        m_morePanel->RenderStopped();
    }
    be_app->PostMessage(message);
}

bool RDWin::RenderFitsOrIsWanted()
{
    Scenecaster::RenderPlan plan = App()->runner->GetRenderPlan();
    // A cluster's nodes have memory and disks of their own.
    if (!plan.onThisComputer)
        return true;
    RenderRoom room = RenderRoom::For(plan.width, plan.height, plan.threads, plan.writeFolder);
    if (room.Fits())
        return true;
    std::string question = room.Question(plan.width, plan.height, plan.writeFolder);
    auto* alert = new BAlert("", question.c_str(), "Render anyway", "Cancel", nullptr, B_WIDTH_AS_USUAL,
        B_WARNING_ALERT);
    alert->SetShortcut(1, B_ESCAPE);
    // Enter presses Cancel, the last button: the safe answer.
    return alert->Go() == 0;
}

void RDWin::RenderRefused()
{
    renderButton->SetLabel("Render");
    m_progressLine->Clear();
    m_morePanel->RenderStopped();
    // The scene is set on this thread, so it is known here whether it was
    // missing.
    if (!App()->runner->fileName)
        ShowNotice("Choose a scene to render first, in the POV-Ray File menu.", B_INFO_ALERT);
    else
        ShowNotice("The render could not be started: the system gave no thread to start POV-Ray from.");
}

void RDWin::StopRender()
{
    // As Stop! does.
    BMessage stop(ZV_STOP_RENDER);
    renderButton->SetLabel("Render");
    m_progressLine->Clear();
    m_morePanel->RenderStopped();
    be_app->PostMessage(&stop);
}

void RDWin::ShowProgress(BMessage* message)
{
    // Reports that come in after Stop! belong to a render that is over.
    if (std::strcmp(renderButton->Label(), "Render") == 0)
        return;
    // A job on a cluster says why it waits, or how far it has got.
    int32 tasks = 0;
    if (message->FindInt32(ZV_FIELD_TASKS, &tasks) == B_OK) {
        const char* status = "";
        message->FindString(ZV_FIELD_CLUSTER_STATUS, &status);
        m_progressLine->ShowFraction(static_cast<float>(message->FindInt32(ZV_FIELD_PERCENT)) / 100.0f);
        m_morePanel->ShowTasks(status);
        return;
    }
    int32 pixels = message->FindInt32(ZV_FIELD_PIXELS);
    int32 total = message->FindInt32(ZV_FIELD_TOTAL);
    float fraction = total > 0 ? static_cast<float>(pixels) / static_cast<float>(total)
                               : static_cast<float>(message->FindInt32(ZV_FIELD_PERCENT)) / 100.0f;
    // An animation's line runs over all its frames.
    int32 frame = 0;
    int32 frames = 0;
    if (message->FindInt32(ZV_FIELD_FRAME, &frame) == B_OK && message->FindInt32(ZV_FIELD_FRAMES, &frames) == B_OK
        && frames > 0 && frame >= 1 && frame <= frames)
        fraction = (static_cast<float>(frame - 1) + fraction) / static_cast<float>(frames);
    m_progressLine->ShowFraction(fraction);
    m_morePanel->ShowFrame(frame, frames);
}

void RDWin::RenderDone()
{
    Scenecaster* runner = App()->runner;
    renderButton->SetLabel("Render");
    m_progressLine->Clear();
    m_morePanel->RenderEnded(runner->exitStatus == 0, runner->GetLastImage(), runner->LastRunAskedForAnImage());
    // POV-Ray's own display shows the end well enough; a cluster's tasks
    // show none.
    if (!runner->display || !runner->LastRunCouldShowDisplay())
        beep();
    if (runner->exitStatus == 0)
        return;
    std::string error = runner->GetLastErrorMsg();
    char text[2048];
    if (!runner->LastErrorIsPovRays()) {
        // The runner's own sentence for a run POV-Ray had no say in (it did
        // not start, or its display was closed): POV-Ray returned no message
        // to introduce, and names no place.
        FormatInto(text, sizeof text, "%s", error.c_str());
        (new BAlert("", text, "Ok", nullptr, nullptr, B_WIDTH_AS_USUAL, B_WARNING_ALERT))->Go();
        return;
    }
    // POV-Ray fails without an error file when it cannot write one, or when
    // it is killed: its last words say why.
    if (error.empty())
        error = LastLines(runner->GetConsoleTail(), AlertErrorRoom);
    // Where POV-Ray names the file and the line it stopped at, the alert
    // offers to go there; "Ok", the last, stays the one Enter presses. The
    // names are found from the folder that run's POV-Ray ran in.
    // A cluster job's failed task is named before POV-Ray's words.
    std::string task = runner->GetLastFailedTask();
    bool named = !task.empty() && error.starts_with(task + ": ");
    std::string words = named ? error.substr(task.size() + 2) : error;
    std::optional<PovRayErrorPlace> place = PovRayErrorPlace::In(words);
    // The place reads whole, not broken where POV-Ray's 80 columns ended.
    if (place)
        error = (named ? task + ": " : std::string()) + PovRayErrorPlace::WithPlaceUnbroken(words);
    FormatInto(text, sizeof text, "POV-Ray returned an error with the following message :\n\n%s", error.c_str());
    std::string file = place ? place->PathFrom(runner->GetLastRunFolder()) : std::string();
    bool editable = !file.empty();
    auto* alert = new BAlert("", text, editable ? "Edit" : "Ok", editable ? "Ok" : nullptr, nullptr,
        B_WIDTH_AS_USUAL, B_WARNING_ALERT);
    // Waits here until the user has answered; the alert frees itself.
    int32 answer = alert->Go();
    if (editable && answer == 0)
        App()->EditFile(file.c_str(), place->line);
}

void RDWin::ToggleMore()
{
    moreShown = !moreShown;
    // The button flips itself when clicked; a ZV_MORE from elsewhere turns
    // it too, so that it always offers what a click does.
    moreButton->SetValue(moreShown ? 1 : 0);
    // The panel comes into the height the window gains, and goes before
    // the window loses it. The limits change first: the window then grows
    // to at least the height the panel needs, and shrinks below it.
    if (!moreShown)
        m_morePanel->Hide();
    SizeLimits limits = LimitsFor(moreShown);
    SetSizeLimits(limits.minWidth, limits.maxWidth, limits.minHeight, limits.maxHeight);
    ResizeBy(0, moreShown ? PanelHeight : -PanelHeight);
    PlaceMoreButton();
    if (moreShown)
        m_morePanel->Show();
    ShowTitle();
}

void RDWin::FrameResized(float, float)
{
    PlaceMoreButton();
}

void RDWin::PlaceMoreButton()
{
    // The stored frame is applied before there is a box.
    if (m_morePanel == nullptr)
        return;
    // In the box's bottom right corner; while the panel is open, at the
    // right end of its rows, which stop short of a wide window's edge.
    BRect inside = box->Bounds();
    float right = inside.right - 6;
    if (moreShown)
        right = std::min(right, m_morePanel->Frame().left + m_morePanel->RowsRight() + 2);
    BRect frame = moreButton->Frame();
    if (frame.right != right || frame.bottom != inside.bottom - 6)
        moreButton->MoveTo(right - frame.Width(), inside.bottom - 6 - frame.Height());
}
