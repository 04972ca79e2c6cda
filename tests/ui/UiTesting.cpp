#include "UiTesting.h"

#include "kit/app/AppDefs.h"
#include "kit/app/Handler.h"
#include "kit/app/Looper.h"
#include "kit/app/Message.h"
#include "kit/interface/Button.h"
#include "kit/interface/Menu.h"
#include "kit/interface/MenuField.h"
#include "kit/interface/MenuItem.h"
#include "kit/interface/TextControl.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <condition_variable>
#include <mutex>

namespace ui_testing {

namespace {

// A handler a looper takes for a moment: the message it gets comes after
// everything posted before it.
class Barrier : public BHandler {
public:
    Barrier()
        : BHandler("barrier")
    {
    }

    void MessageReceived(BMessage*) override
    {
        std::lock_guard guard(mutex);
        reached = true;
        passed.notify_all();
    }

    void Wait()
    {
        std::unique_lock guard(mutex);
        passed.wait(guard, [this] { return reached; });
    }

private:
    std::mutex mutex;
    std::condition_variable passed;
    bool reached = false;
};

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
    loop = std::thread([this] { application->Run(); });
}

RunningProgram::~RunningProgram()
{
    if (application)
        Quit();
}

void RunningProgram::CloseWindow()
{
    PressCloseButton();
    WaitForEnd();
}

void RunningProgram::PressCloseButton()
{
    OnDisplay([&] { TheDisplay().FindPeer(window->Token())->Widget()->close(); });
}

void RunningProgram::WaitForEnd()
{
    window = nullptr;
    End();
}

void RunningProgram::Quit()
{
    window = nullptr;
    application->PostMessage(B_QUIT_REQUESTED);
    End();
}

void RunningProgram::End()
{
    if (loop.joinable())
        loop.join();
    delete application;
    application = nullptr;
}

void WaitUntilHandled(BLooper* looper)
{
    Barrier barrier;
    looper->Lock();
    looper->AddHandler(&barrier);
    looper->Unlock();
    BMessage ping('barr');
    looper->PostMessage(&ping, &barrier);
    barrier.Wait();
    looper->Lock();
    looper->RemoveHandler(&barrier);
    looper->Unlock();
}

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

void Choose(BMenuField* field, const std::string& label)
{
    BWindow* window = field->Window();
    // The display shows the menu as the window left it.
    WaitUntilHandled(window);
    bool found = false;
    OnDisplay([&] {
        for (QAction* action : PeerOf<kit::qt::MenuFieldPeer>(field->Token())->Menu()->actions()) {
            if (!action->isSeparator() && action->text().toStdString() == label) {
                action->trigger();
                found = true;
                return;
            }
        }
    });
    EXPECT_TRUE(found) << "no item \"" << label << "\" on the display";
    WaitUntilHandled(window);
}

// Does what the user does on the display and returns once the window has
// handled it. The wait is queued on the display thread right behind what the
// action reports: whatever the window's handling of it sets off (the end of
// a render, its alert) comes after the wait, never before it.
void ActAndWait(BWindow* window, const std::function<void()>& action)
{
    Barrier barrier;
    window->Lock();
    window->AddHandler(&barrier);
    window->Unlock();
    OnDisplay([&] {
        action();
        BMessage ping('barr');
        window->PostMessage(&ping, &barrier);
    });
    barrier.Wait();
    window->Lock();
    window->RemoveHandler(&barrier);
    window->Unlock();
}

void Click(BButton* button)
{
    BWindow* window = button->Window();
    WaitUntilHandled(window);
    ActAndWait(window, [&] { PeerOf<kit::qt::ButtonPeer>(button->Token())->click(); });
}

void Type(BTextControl* control, const std::string& text)
{
    BWindow* window = control->Window();
    WaitUntilHandled(window);
    OnDisplay([&] {
        QLineEdit* editor = PeerOf<kit::qt::TextControlPeer>(control->Token())->Editor();
        editor->clear();
        Q_EMIT editor->textEdited(editor->text());
        editor->insert(QString::fromStdString(text));
        Q_EMIT editor->textEdited(editor->text());
    });
    WaitUntilHandled(window);
}

void PressEnter(BWindow* window)
{
    WaitUntilHandled(window);
    ActAndWait(window, [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(TheDisplay().FindPeer(window->Token())->Widget(), &press);
    });
}

std::vector<std::string> Labels(BWindow* window, BMenu* menu)
{
    WindowLock lock(window);
    std::vector<std::string> labels;
    for (int32 i = 0; i < menu->CountItems(); ++i) {
        BMenuItem* item = menu->ItemAt(i);
        labels.emplace_back(item->IsSeparator() ? "-" : item->Label());
    }
    return labels;
}

std::string Marked(BWindow* window, BMenu* menu)
{
    WindowLock lock(window);
    BMenuItem* marked = menu->FindMarked();
    return marked ? marked->Label() : "";
}

std::optional<std::string> AlertText()
{
    std::optional<std::string> text;
    Eventually([&] {
        OnDisplay([&] {
            if (QWidget* alert = ShownAlert())
                text = alert->findChild<QLabel*>("alert text")->text().toStdString();
        });
        return text.has_value();
    });
    return text;
}

void AnswerAlert(const std::string& button)
{
    bool pressed = false;
    OnDisplay([&] {
        if (QWidget* alert = ShownAlert()) {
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
            QWidget* focused = alert->focusWidget() ? alert->focusWidget() : alert;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(focused, &press);
            pressed = true;
        }
    });
    EXPECT_TRUE(pressed) << "no alert for the key";
}

bool AnyAlertShown()
{
    bool shown = false;
    OnDisplay([&] { shown = ShownAlert() != nullptr; });
    return shown;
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
    mkdir(settings.ConfigFolder().c_str(), 0700);
    settings.RemoveSettingsFile();
    testing_support::WriteFile(settings.SettingsFile(), "");
    for (const auto& [name, value] : attributes)
        ASSERT_TRUE(settings.SetAttribute(name, value)) << name;
}

void MainWindowTest::Start()
{
    program = std::make_unique<RunningProgram>();
}

BMenuField* MainWindowTest::Field(const char* name)
{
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
    WindowLock lock(Window());
    return button->Label();
}

BMessage MainWindowTest::MessageOf(const char* fieldName, const char* label)
{
    BMenu* menu = Menu(fieldName);
    WindowLock lock(Window());
    BMenuItem* item = menu ? menu->FindItem(label) : nullptr;
    EXPECT_NE(item, nullptr) << "no item \"" << label << "\"";
    return item && item->Message() ? *item->Message() : BMessage();
}

void MainWindowTest::RenderToTheEnd()
{
    BButton* render = Button("render button");
    ASSERT_EQ(LabelOf(render), "Render");
    Click(render);
    // The end comes back to the window from the runner's thread.
    ASSERT_TRUE(Eventually([&] { return LabelOf(render) == "Render"; }));
    WaitUntilHandled(Window());
}

std::string MainWindowTest::Scene(const std::string& relativePath, const std::string& text)
{
    std::string path = settings.HomeFolder() + "/" + relativePath;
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
        ASSERT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK) << path;
        refs.AddRef("refs", &ref);
    }
    App().PostMessage(&refs);
    WaitUntilHandled(&App());
    WaitUntilHandled(Window());
}

}
