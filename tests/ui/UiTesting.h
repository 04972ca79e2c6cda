#pragma once

// What the main window's tests share: the whole application, made as the
// program makes it, with its loop on a thread of its own while the test
// plays the user on the real (offscreen) display.

#include "app/Raydock.h"
#include "ui/RDWin.h"

#include "InterfaceTesting.h"

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class BButton;
class BCheckBox;
class BLooper;
class BMenu;
class BMenuField;
class BPictureButton;
class BTextControl;

namespace ui_testing {

using namespace interface_testing;

// The application object and its main window, running. The settings and
// the programs it starts are those of the test's environment at the moment
// it is made.
class RunningProgram {
public:
    RunningProgram();
    // Quits the application if the test has not, and frees it, which
    // writes the settings file.
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    Raydock& App() { return *application; }
    RDWin* Window() { return window; }

    // The user closes the main window with the window manager's close
    // button; returns once the application has ended and saved.
    void CloseWindow();
    // The same press, returning at once: the window may ask first.
    void PressCloseButton();
    // Waits until the application has ended, and frees it.
    void WaitForEnd();
    // Asks the application to quit, as a signal does, and waits as above.
    void Quit();

private:
    void End();

    Raydock* application;
    RDWin* window;
    std::thread loop;
    std::atomic<bool> ended { false };
};

// Returns once the looper has handled everything posted to it before.
void WaitUntilHandled(BLooper* looper);
// Returns once no editor watcher of the program is left: the environment a
// test changes next is then read by no thread of the program's.
void WaitUntilNoEditorIsWatched();

// The view of the window with that name, looked up under the window's lock.
template <typename ViewType>
ViewType* Find(BWindow* window, const char* name)
{
    WindowLock lock(window);
    return dynamic_cast<ViewType*>(window->FindView(name));
}

// The labels of the size menu: the seven presets, a separator, the custom
// sizes given, a separator and "Custom...".
std::vector<std::string> SizeMenuWith(const std::vector<std::string>& custom);

// Whether the window is hidden, read under its lock as its own thread
// changes it.
bool Hidden(BWindow* window);

// The user's actions on the display, each handled by the window before the
// call returns.
void Choose(BMenuField* field, const std::string& label);
void Click(BButton* button);
void Click(BPictureButton* button);
void Click(BCheckBox* box);
void Type(BTextControl* control, const std::string& text);
void PressEnter(BWindow* window);
// Escape where the window's keyboard focus is (the window itself when none
// of its controls has it), going on up to the window if nothing takes it.
void PressEscape(BWindow* window);
// A click that ends in an alert: the window waits in the alert until it is
// answered, so nothing can wait for the window to have handled the click.
// Returns once the click is on its way.
void ClickForAnAlert(BButton* button);

// The accessible names of what Tab goes through in the window, in order:
// the widgets of its focus chain that are shown, enabled and take the
// focus from the keyboard.
std::vector<std::string> TabOrder(BWindow* window);

// The items of a menu as labels, "-" for a separator; and the label of the
// marked item, empty when none is.
std::vector<std::string> Labels(BWindow* window, BMenu* menu);
std::string Marked(BWindow* window, BMenu* menu);

// The text of the alert on screen, once there is one; nothing when none
// comes within ten seconds.
std::optional<std::string> AlertText();
// Presses the alert's button with that label.
void AnswerAlert(const std::string& button);
// Presses the key in the alert, where its keyboard focus is.
void PressKeyInAlert(Qt::Key key);
bool AnyAlertShown();
// The labels of the alert's buttons, left to right, and the one Enter
// presses; empty without an alert.
std::vector<std::string> AlertButtons();
std::string AlertDefaultButton();
// Presses Enter in the alert, as the user does with the keyboard.
void PressEnterInAlert();
// Answers the alert on screen, if any, with Cancel or else its last button.
void PutAwayTheAlert();
// The place POV-Ray's error text in the alert names, as "<path>:<line>"
// with the path found from the folder POV-Ray ran in (it names the scene as
// it was given it); empty when the alert shows no such text.
std::string PlaceInAlert(const std::string& alertText, const std::string& folder);

}

#include "SettingsFolder.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace ui_testing {

using settings_testing::Bytes;

// A test of the main window: its own settings and home folders, a settings
// file made as the test says, and the program started when it asks.
class MainWindowTest : public testing::Test {
protected:
    // The settings file holds exactly these attributes.
    void GivenSettings(const std::map<std::string, Bytes>& attributes);
    void Start();
    void TearDown() override;
    RDWin* Window() { return program->Window(); }
    Raydock& App() { return program->App(); }
    BMenuField* Field(const char* name);
    BMenu* Menu(const char* fieldName);
    BButton* Button(const char* name);
    std::string LabelOf(BButton* button);
    std::string Title() { return Window()->Title(); }
    // The message the item with that label of the field's menu sends.
    BMessage MessageOf(const char* fieldName, const char* label);

    // A scene file in a folder of the home folder, made with its folder.
    std::string Scene(const std::string& relativePath, const std::string& text = "");
    // Posts B_REFS_RECEIVED with these files to the application, as the
    // file manager does when the user opens them with the program, and
    // waits until the window has handled it.
    void Open(const std::vector<std::string>& paths);
    // Presses Render and waits until the window has handled the end of the
    // render (which the runner reports after POV-Ray has ended).
    void RenderToTheEnd();
    // The settings file's attributes, straight from the system.
    std::optional<int32_t> NumberSetting(const std::string& name) { return settings_testing::Int32Of(settings.Attribute(name)); }
    std::optional<std::string> TextSetting(const std::string& name) { return settings_testing::TextOf(settings.Attribute(name)); }

    testing_support::Watchdog watchdog { "main window", std::chrono::seconds(90) };
    settings_testing::SettingsFolder settings;
    std::unique_ptr<RunningProgram> program;
};

}
