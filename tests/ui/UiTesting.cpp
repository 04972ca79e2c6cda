#include "UiTesting.h"

#include "kit/app/AppDefs.h"
#include "kit/app/Handler.h"
#include "kit/app/Looper.h"
#include "kit/app/Message.h"
#include "kit/interface/Button.h"
#include "kit/interface/CheckBox.h"
#include "kit/interface/Menu.h"
#include "kit/interface/MenuField.h"
#include "kit/interface/PictureButton.h"
#include "kit/interface/MenuItem.h"
#include "kit/interface/TextControl.h"
#include "kit/kernel/OS.h"
#include "povray/PovRayErrorPlace.h"

#include "StandIn.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace ui_testing {

namespace {

// A handler a looper takes for a moment: the message it gets comes after
// everything posted before it. It leaves the looper by itself, on the
// looper's thread: by the time the waiter learns it has passed, the looper
// may be busy for long (in an alert it waits in) and its lock out of reach.
class Barrier : public BHandler {
public:
    Barrier()
        : BHandler("barrier")
    {
    }

    void MessageReceived(BMessage*) override
    {
        Looper()->RemoveHandler(this);
        // The barrier lives on the waiter's stack and may be destroyed as soon as Wait returns.
        // Notifying while the mutex is held keeps the waiter from returning before this thread has
        // finished with the condition variable.
        std::lock_guard guard(mutex);
        reached = true;
        passed.notify_all();
    }

    // With the looper locked: the barrier joins it and its message is
    // queued.
    void Enter(BLooper* looper)
    {
        // The handler has to belong to the looper before a message can be addressed to it, so it
        // is added first.
        looper->AddHandler(this);
        BMessage ping('barr');
        looper->PostMessage(&ping, this);
    }

    void Wait()
    {
        std::unique_lock guard(mutex);
        // The message may be handled before the waiting begins. The flag records that, so an early
        // notification is not lost.
        passed.wait(guard, [this] { return reached; });
    }

private:
    std::mutex mutex;
    std::condition_variable passed;
    bool reached = false;
};

// Finds an alert by its looks: a visible top-level widget with a label named "alert text" in it.
// It touches widgets directly, so it has to be called on the display thread.
QWidget* ShownAlert()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->findChild<QLabel*>("alert text"))
            return widget;
    }
    return nullptr;
}

}

RunningProgram::RunningProgram()
    : application(new Raydock)
    , window(application->mainWindow)
{
    // On screen before the test acts, as the user sees it.
    window->Sync();
    loop = std::thread([this] {
        application->Run();
        ended = true;
    });
}

RunningProgram::~RunningProgram()
{
    if (!application)
        return;
    // A test that stopped while an alert was up (an ASSERT that failed)
    // leaves the window's thread waiting in it, and the application could
    // never quit: whatever alert comes up until it has is put away.
    window = nullptr;
    application->PostMessage(B_QUIT_REQUESTED);
    while (!ended) {
        if (AnyAlertShown())
            PutAwayTheAlert();
        snooze(20000);
    }
    End();
}

void RunningProgram::CloseWindow()
{
    PressCloseButton();
    WaitForEnd();
}

// Returns without waiting for the window, because closing during a render brings up a question
// that the test must answer first.
void RunningProgram::PressCloseButton()
{
    OnDisplay([&] { TheDisplay().FindPeer(window->Token())->Widget()->close(); });
}

// The window goes away as the program closes, so the pointer is dropped before the wait. Without a
// close or quit under way, this would block in the join.
void RunningProgram::WaitForEnd()
{
    window = nullptr;
    End();
}

// Ends the program through the application and not the window's close button, so the question
// about a running render is not asked.
void RunningProgram::Quit()
{
    window = nullptr;
    application->PostMessage(B_QUIT_REQUESTED);
    End();
}

void RunningProgram::End()
{
    // Run is still using the application until its thread ends, so the join must come before the
    // delete.
    if (loop.joinable())
        loop.join();
    delete application;
    application = nullptr;
}

// Returns when everything queued for the looper before the call has been handled. The caller must
// not hold the looper's lock, or its thread could never reach the barrier. If that thread is
// waiting in an alert, this call waits until the alert is answered.
void WaitUntilHandled(BLooper* looper)
{
    Barrier barrier;
    looper->Lock();
    barrier.Enter(looper);
    looper->Unlock();
    barrier.Wait();
}

void WaitUntilNoEditorIsWatched()
{
    // find_thread gives a negative number when no thread has the name, so this ends when the last
    // watcher has gone.
    testing_support::WaitUntil([] { return find_thread("editor watcher") < 0; });
}

// Custom sizes stand between two separators. With none, the two separators are neighbours: ...,
// "1280x1024", "-", "-", "Custom...".
std::vector<std::string> SizeMenuWith(const std::vector<std::string>& custom)
{
    std::vector<std::string> labels = { "160x120", "320x240", "480x360", "640x480", "800x600", "1024x768", "1280x1024",
        "-" };
    labels.insert(labels.end(), custom.begin(), custom.end());
    labels.insert(labels.end(), { "-", "Custom..." });
    return labels;
}

bool Hidden(BWindow* window)
{
    WindowLock lock(window);
    return window->IsHidden();
}

namespace {

// Does the user's action on the display and returns once the window has
// handled what the display reported of it. The window stays locked from
// before the action until the barrier is queued, so the barrier comes right
// after the report: what the window's handling sets off and comes back to
// it later (the end of a render, which opens an alert the window's thread
// waits in until the user answers) queues behind the barrier, never before.
// The display thread never takes a window's lock, so holding it here keeps
// the window from handling the report, nothing more.
void ActOnDisplay(BWindow* window, const std::function<void()>& action)
{
    // The display shows the window as it left it.
    WaitUntilHandled(window);
    // The window has nothing left to handle at this point, so the lock taken next should be free.
    Barrier barrier;
    window->Lock();
    OnDisplay(action);
    barrier.Enter(window);
    window->Unlock();
    barrier.Wait();
}

}

void Choose(BMenuField* field, const std::string& label)
{
    BWindow* window = field->Window();
    bool found = false;
    // Looks through the items the display really has, not those of the BMenu, so an item that
    // never reached the screen is reported as missing. The first match is taken, and separators
    // are passed over because they carry no label to pick.
    ActOnDisplay(window, [&] {
        for (QAction* action : PeerOf<kit::qt::MenuFieldPeer>(field->Token())->Menu()->actions()) {
            if (!action->isSeparator() && action->text().toStdString() == label) {
                action->trigger();
                found = true;
                return;
            }
        }
    });
    EXPECT_TRUE(found) << "no item \"" << label << "\" on the display";
}

void Click(BButton* button)
{
    ActOnDisplay(button->Window(), [&] { PeerOf<kit::qt::ButtonPeer>(button->Token())->click(); });
}

void Click(BPictureButton* button)
{
    ActOnDisplay(button->Window(), [&] { PeerOf<kit::qt::PictureButtonPeer>(button->Token())->click(); });
}

void Click(BCheckBox* box)
{
    ActOnDisplay(box->Window(), [&] { PeerOf<kit::qt::CheckBoxPeer>(box->Token())->click(); });
}

// For a click whose handling itself opens an alert. A barrier after it would be stuck behind that
// alert, so the wait comes before the click and the caller looks for the alert next.
void ClickForAnAlert(BButton* button)
{
    WaitUntilHandled(button->Window());
    OnDisplay([&] { PeerOf<kit::qt::ButtonPeer>(button->Token())->click(); });
}

void Type(BTextControl* control, const std::string& text)
{
    ActOnDisplay(control->Window(), [&] {
        QLineEdit* editor = PeerOf<kit::qt::TextControlPeer>(control->Token())->Editor();
        // Clearing first makes the new text replace the old, where insert alone would add to it.
        // The signal is raised by hand after each step, so an empty text is reported as an edit
        // too.
        editor->clear();
        Q_EMIT editor->textEdited(editor->text());
        editor->insert(QString::fromStdString(text));
        Q_EMIT editor->textEdited(editor->text());
    });
}

void PressEnter(BWindow* window)
{
    ActOnDisplay(window, [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // The key goes to the window's own widget, whichever control has the focus, unlike Escape
        // below.
        QApplication::sendEvent(TheDisplay().FindPeer(window->Token())->Widget(), &press);
    });
}

void PressEscape(BWindow* window)
{
    ActOnDisplay(window, [&] {
        QWidget* peer = TheDisplay().FindPeer(window->Token())->Widget();
        // Escape starts at the control that has the focus, as a real key would. With no focus it
        // goes to the window.
        QWidget* focused = peer->focusWidget() ? peer->focusWidget() : peer;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(focused, &press);
    });
}

std::vector<std::string> TabOrder(BWindow* window)
{
    std::vector<std::string> reached;
    OnDisplay([&] {
        QWidget* peer = TheDisplay().FindPeer(window->Token())->Widget();
        // Qt's focus chain is a ring, so the walk starts after the window's widget and stops on
        // coming back to it. Widgets that Tab would skip, being hidden, disabled or without tab
        // focus, are left out.
        for (QWidget* widget = peer->nextInFocusChain(); widget != peer; widget = widget->nextInFocusChain()) {
            if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisible() && widget->isEnabled())
                reached.push_back(widget->accessibleName().toStdString());
        }
    });
    return reached;
}

std::vector<std::string> Labels(BWindow* window, BMenu* menu)
{
    WindowLock lock(window);
    std::vector<std::string> labels;
    for (int32 i = 0; i < menu->CountItems(); ++i) {
        BMenuItem* item = menu->ItemAt(i);
        // Separators become "-", the same sign SizeMenuWith uses, so that the two lists can be
        // compared directly.
        labels.emplace_back(item->IsSeparator() ? "-" : item->Label());
    }
    return labels;
}

std::string Marked(BWindow* window, BMenu* menu)
{
    WindowLock lock(window);
    BMenuItem* marked = menu->FindMarked();
    // Nothing marked gives an empty string, which a test can expect like any label.
    return marked ? marked->Label() : "";
}

std::optional<std::string> AlertText()
{
    std::optional<std::string> text;
    // Looks again and again until an alert is up, and returns nothing if none came. Each look is a
    // short visit to the display thread, which stays free in between to show the alert.
    Eventually([&] {
        OnDisplay([&] {
            if (QWidget* alert = ShownAlert())
                text = alert->findChild<QLabel*>("alert text")->text().toStdString();
        });
        return text.has_value();
    });
    return text;
}

void PutAwayTheAlert()
{
    // Cancel where there is one, else the last button: the answer that
    // leaves things as they are.
    std::vector<std::string> buttons = AlertButtons();
    if (buttons.empty())
        return;
    bool cancel = std::find(buttons.begin(), buttons.end(), "Cancel") != buttons.end();
    OnDisplay([&] {
        if (QWidget* alert = ShownAlert()) {
            QString label = QString::fromStdString(cancel ? "Cancel" : buttons.back());
            if (auto* push = alert->findChild<QPushButton*>(label))
                push->click();
        }
    });
}

void AnswerAlert(const std::string& button)
{
    bool pressed = false;
    OnDisplay([&] {
        if (QWidget* alert = ShownAlert()) {
            // The button is found by its object name, not by the text on it. There is a single
            // look, so the alert must already be up, usually because AlertText has returned.
            if (auto* push = alert->findChild<QPushButton*>(QString::fromStdString(button))) {
                push->click();
                pressed = true;
            }
        }
    });
    EXPECT_TRUE(pressed) << "no alert button \"" << button << "\"";
}

void PressKeyInAlert(Qt::Key key)
{
    bool pressed = false;
    OnDisplay([&] {
        if (QWidget* alert = ShownAlert()) {
            // The key goes to the focused widget inside the alert, or to the alert itself when
            // nothing in it has the focus.
            QWidget* focused = alert->focusWidget() ? alert->focusWidget() : alert;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(focused, &press);
            pressed = true;
        }
    });
    EXPECT_TRUE(pressed) << "no alert for the key";
}

// Tells how things stand at this moment, without waiting. For an alert that is still to come or
// go, it has to be called repeatedly.
bool AnyAlertShown()
{
    bool shown = false;
    OnDisplay([&] { shown = ShownAlert() != nullptr; });
    return shown;
}

std::vector<std::string> AlertButtons()
{
    std::vector<std::string> labels;
    OnDisplay([&] {
        if (QWidget* alert = ShownAlert()) {
            std::vector<QPushButton*> buttons;
            for (QPushButton* button : alert->findChildren<QPushButton*>())
                buttons.push_back(button);
            // Qt lists children in the order they were added, which need not be how they are laid
            // out. Sorting by x gives them from left to right, as in "Edit", "Ok".
            std::sort(buttons.begin(), buttons.end(),
                [](QPushButton* one, QPushButton* other) { return one->x() < other->x(); });
            for (QPushButton* button : buttons)
                labels.push_back(button->text().toStdString());
        }
    });
    return labels;
}

// Gives an empty string both when no alert is up and when the alert has no default button.
std::string AlertDefaultButton()
{
    std::string label;
    OnDisplay([&] {
        if (QWidget* alert = ShownAlert()) {
            for (QPushButton* button : alert->findChildren<QPushButton*>()) {
                if (button->isDefault())
                    label = button->text().toStdString();
            }
        }
    });
    return label;
}

void PressEnterInAlert()
{
    bool pressed = false;
    OnDisplay([&] {
        if (QWidget* alert = ShownAlert()) {
            QWidget* focus = alert->focusWidget() ? alert->focusWidget() : alert;
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(focus, &press);
            // The release follows the press here, for whatever acts on the key coming up.
            // PressKeyInAlert sends the press alone.
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(focus, &release);
            pressed = true;
        }
    });
    EXPECT_TRUE(pressed) << "no alert to press Enter in";
}

}

#include "kit/interface/Button.h"
#include "kit/interface/Menu.h"
#include "kit/interface/MenuItem.h"
#include "kit/storage/Entry.h"

#include <sys/stat.h>

namespace ui_testing {

void MainWindowTest::GivenSettings(const std::map<std::string, Bytes>& attributes)
{
    // If the folder exists already, mkdir fails and nothing changes. The file is removed and made
    // anew, so no attribute of an earlier one survives; it has to exist before attributes can be
    // set on it.
    mkdir(settings.ConfigFolder().c_str(), 0700);
    settings.RemoveSettingsFile();
    testing_support::WriteFile(settings.SettingsFile(), "");
    for (const auto& [name, value] : attributes)
        ASSERT_TRUE(settings.SetAttribute(name, value)) << name;
}

void MainWindowTest::Start()
{
    // The new program is built before the old pointer is let go, so a test that starts a second
    // one resets program first.
    program = std::make_unique<RunningProgram>();
}

void MainWindowTest::TearDown()
{
    // An alert still up means the test stopped before it was answered, most
    // likely at an ASSERT that failed: the failure says where, and the
    // program is then ended at once (see ~RunningProgram) rather than
    // waiting for the watchdog.
    // (One the test answered last may take a moment to go.)
    if (program && program->Window() && !Eventually([] { return !AnyAlertShown(); })) {
        std::string stage = watchdog.CurrentStage();
        ADD_FAILURE() << "an alert was still up when the test ended" << (stage.empty() ? "" : ", at: " + stage)
                      << ":\n" << AlertText().value_or("");
    }
}

BMenuField* MainWindowTest::Field(const char* name)
{
    // A missing field is recorded as a failure, but null is still returned and the test goes on.
    // Menu passes that null along.
    auto* field = Find<BMenuField>(Window(), name);
    EXPECT_NE(field, nullptr) << "no menu field \"" << name << "\"";
    return field;
}

BMenu* MainWindowTest::Menu(const char* fieldName)
{
    BMenuField* field = Field(fieldName);
    return field ? field->Menu() : nullptr;
}

BButton* MainWindowTest::Button(const char* name)
{
    auto* button = Find<BButton>(Window(), name);
    EXPECT_NE(button, nullptr) << "no button \"" << name << "\"";
    return button;
}

std::string MainWindowTest::LabelOf(BButton* button)
{
    // The lock taken is the main window's, so the button must be one of that window's.
    WindowLock lock(Window());
    return button->Label();
}

BMessage MainWindowTest::MessageOf(const char* fieldName, const char* label)
{
    BMenu* menu = Menu(fieldName);
    WindowLock lock(Window());
    BMenuItem* item = menu ? menu->FindItem(label) : nullptr;
    EXPECT_NE(item, nullptr) << "no item \"" << label << "\"";
    // Returns a copy, which can be read after the lock is released. If the item or its message is
    // missing, the result is an empty message, so the caller's checks fail without following a
    // null pointer.
    return item && item->Message() ? *item->Message() : BMessage();
}

void MainWindowTest::RenderToTheEnd()
{
    BButton* render = Button("render button");
    // The same button starts and stops a render. Clicking it while it says "Stop!" would end a run
    // instead of beginning one.
    ASSERT_EQ(LabelOf(render), "Render");
    Click(render);
    // The end comes back to the window from the runner's thread.
    ASSERT_TRUE(Eventually([&] { return LabelOf(render) == "Render"; }));
    // The label can change before the window has finished with the end of the render, so what is
    // still queued is waited for too.
    WaitUntilHandled(Window());
}

std::string MainWindowTest::Scene(const std::string& relativePath, const std::string& text)
{
    std::string path = settings.HomeFolder() + "/" + relativePath;
    // Makes each folder below the home folder in turn, from the outside in. For home "/h" and
    // "a/b/c.pov" it makes "/h/a" and then "/h/a/b". A folder that exists already makes mkdir fail
    // without effect, so scenes can share one.
    for (size_t slash = path.find('/', settings.HomeFolder().size() + 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0700);
    testing_support::WriteFile(path, text);
    return path;
}

void MainWindowTest::Open(const std::vector<std::string>& paths)
{
    BMessage refs(B_REFS_RECEIVED);
    for (const std::string& path : paths) {
        entry_ref ref;
        // A path that can't be turned into a ref ends the function here, before anything is sent,
        // so the program never gets part of the list.
        ASSERT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK) << path;
        refs.AddRef("refs", &ref);
    }
    App().PostMessage(&refs);
    // The files go to the application first and from there to the window. Waiting in the same
    // order matters: the window's barrier must be queued after whatever the application passes on.
    WaitUntilHandled(&App());
    WaitUntilHandled(Window());
}

std::string PlaceInAlert(const std::string& alertText, const std::string& folder)
{
    const std::string lead = "POV-Ray returned an error with the following message :\n\n";
    if (!alertText.starts_with(lead))
        return {};
    std::optional<PovRayErrorPlace> place = PovRayErrorPlace::In(alertText.substr(lead.size()));
    return place ? place->PathFrom(folder) + ":" + std::to_string(place->line) : std::string();
}

}
