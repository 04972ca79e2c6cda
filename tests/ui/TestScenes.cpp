// Choosing the scene: files opened with the program, the recent-scene menu,
// the file panel, and opening the scene for editing.
#include "UiTesting.h"

#include "base/Messages.h"
#include "kit/app/AppDefs.h"
#include "kit/app/Message.h"
#include "kit/interface/Button.h"
#include "kit/interface/Menu.h"
#include "kit/interface/MenuField.h"
#include "kit/interface/MenuItem.h"
#include "render/Scenecaster.h"

#include "CapturedOutput.h"
#include "PrivateDesktop.h"
#include "StandIn.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLineEdit>

#include <atomic>
#include <sys/stat.h>
#include <unistd.h>

using namespace ui_testing;
using settings_testing::TextBytes;
using testing_support::Captured;

namespace {

// Cuts the path before its last slash, so "/home/a/glass.pov" gives "/home/a". A path without a
// slash comes back whole, because substr takes npos as "to the end".
std::string FolderOf(const std::string& path)
{
    return path.substr(0, path.rfind('/'));
}

// The helpers that look at Qt widgets take no lock and switch no thread themselves. The tests call
// them from inside OnDisplay, and pass results out through captured locals.
class Scenes : public MainWindowTest {
protected:
    // An empty result means that no scene has been set, which the tests of refused files rely on.
    std::optional<std::string> RunnerScene()
    {
        // The window sets the scene on its own thread; it is read here once
        // the window has handled what it was sent.
        WaitUntilHandled(Window());
        return App().runner->fileName;
    }

    // The file panel on screen, if any.
    QFileDialog* ShownPanel()
    {
        // A file panel that was cancelled or accepted can stay among the top-level widgets,
        // hidden, so visibility has to be checked along with the type.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    // Counts hidden panels too, unlike ShownPanel, so a second panel made where the first should
    // be reused cannot go unnoticed.
    int PanelCount()
    {
        int count = 0;
        // The comparison adds 1 for a file dialog and 0 for any other widget.
        for (QWidget* widget : QApplication::topLevelWidgets())
            count += qobject_cast<QFileDialog*>(widget) != nullptr;
        return count;
    }
};

}

// Follows one opened file through every place that shows or keeps it: the printed line, the title,
// the runner, the menu and, once the window is closed, the settings.
TEST_F(Scenes, AnOpenedFileBecomesTheSceneATitleAndARecentScene)
{
    std::string scene = Scene("scenes/glass.pov");
    Start();
    auto output = Captured([&] { Open({ scene }); });
    // The comparison is exact: the printed line ends with the closing quote and has no newline.
    EXPECT_EQ(output.out, "RDPrefs::SetPovFile : fileName=\"" + scene + "\"");
    EXPECT_EQ(Title(), "Scenecaster : glass.pov");
    EXPECT_EQ(RunnerScene(), scene);
    BMenu* menu = Menu("file text control");
    // Labels gives a separator as "-", so the list reads as recent scenes, separator, browse item.
    EXPECT_EQ(Labels(Window(), menu), std::vector<std::string>({ "glass.pov", "-", "Browse..." }));
    EXPECT_EQ(Marked(Window(), menu), "glass.pov");
    BMessage chosen = MessageOf("file text control", "glass.pov");
    EXPECT_EQ(chosen.what, ZV_FILE_CHOSEN);
    // The label holds only the file's name; the full path travels in the item's message, and
    // choosing the item depends on it.
    EXPECT_STREQ(chosen.FindString("file name"), scene.c_str());

    // A second scene goes to the top.
    std::string wood = Scene("other/wood.pov");
    Captured([&] { Open({ wood }); });
    EXPECT_EQ(Labels(Window(), menu), std::vector<std::string>({ "wood.pov", "glass.pov", "-", "Browse..." }));
    EXPECT_EQ(Marked(Window(), menu), "wood.pov");

    // The stored values are looked at only after the window has closed. The latest scene is then
    // in "prev0" and the one before it in "prev1", the same order as in the menu.
    program->CloseWindow();
    EXPECT_EQ(TextSetting("prev0"), wood);
    EXPECT_EQ(TextSetting("prev1"), scene);
    EXPECT_EQ(TextSetting("opendir"), FolderOf(wood));
}

// Menu items are told apart by file name alone, so a/glass.pov and b/glass.pov share one item, and
// the item's message has to lead to the file opened last.
TEST_F(Scenes, TheSameFileNameInAnotherFolderRepointsItsItem)
{
    std::string first = Scene("a/glass.pov");
    std::string second = Scene("b/glass.pov");
    GivenSettings({ { "prev0", TextBytes(first) } });
    Start();
    auto output = Captured([&] { Open({ second }); });
    // Nothing is printed here, while a scene with a new name prints the RDPrefs::SetPovFile line:
    // the stored list is not added to.
    EXPECT_EQ(output.out, "");
    BMenu* menu = Menu("file text control");
    EXPECT_EQ(Labels(Window(), menu), std::vector<std::string>({ "glass.pov", "-", "Browse..." }));
    EXPECT_EQ(Marked(Window(), menu), "glass.pov");
    EXPECT_STREQ(MessageOf("file text control", "glass.pov").FindString("file name"), second.c_str());
    EXPECT_EQ(RunnerScene(), second);

    program->CloseWindow();
    // The stored list keeps the path it had, a/glass.pov, although the item and the runner now use
    // b/glass.pov. Only the browse folder moves to the second file.
    EXPECT_EQ(TextSetting("prev0"), first);
    EXPECT_FALSE(settings.Attribute("prev1").has_value());
    EXPECT_EQ(TextSetting("opendir"), FolderOf(second));
}

// The link's name is for the user to see, in the title and the menu. The path in the message, in
// the runner and in the settings is the target's.
TEST_F(Scenes, ASceneReachedThroughALinkShowsTheLinkAndRendersTheTarget)
{
    std::string target = Scene("real/scene.pov");
    std::string link = settings.HomeFolder() + "/links/shortcut.pov";
    // Makes the links folder exist; symlink does not create missing folders and would fail.
    Scene("links/.keep");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    Start();
    Captured([&] { Open({ link }); });
    EXPECT_EQ(Title(), "Scenecaster : shortcut.pov");
    BMenu* menu = Menu("file text control");
    EXPECT_EQ(Labels(Window(), menu), std::vector<std::string>({ "shortcut.pov", "-", "Browse..." }));
    // Resolved instead of compared with the target as written, so the test also holds when the
    // home folder's own path runs through a link.
    std::string resolved = testing_support::RealPath(target);
    EXPECT_STREQ(MessageOf("file text control", "shortcut.pov").FindString("file name"), resolved.c_str());
    EXPECT_EQ(RunnerScene(), resolved);

    program->CloseWindow();
    EXPECT_EQ(TextSetting("prev0"), resolved);
    EXPECT_EQ(TextSetting("opendir"), FolderOf(resolved));
}

// The second file must not show up in the menu either, so it is passed over entirely and not
// merely replaced as the scene.
TEST_F(Scenes, OnlyTheFirstOfSeveralFilesIsTaken)
{
    std::string first = Scene("scenes/first.pov");
    std::string second = Scene("scenes/second.pov");
    Start();
    Captured([&] { Open({ first, second }); });
    EXPECT_EQ(Title(), "Scenecaster : first.pov");
    EXPECT_EQ(Labels(Window(), Menu("file text control")), std::vector<std::string>({ "first.pov", "-", "Browse..." }));
    EXPECT_EQ(RunnerScene(), first);
}

TEST_F(Scenes, MessagesWithoutAFileChangeNothingAndSayNothing)
{
    std::string scene = Scene("scenes/glass.pov");
    Start();
    auto output = Captured([&] {
        // Both messages carry nothing but their code, so the window finds neither refs nor a file
        // name in them and has to cope with that.
        Window()->PostMessage(B_REFS_RECEIVED);
        Window()->PostMessage(ZV_FILE_CHOSEN);
        // Dropped on the window, a file is no scene.
        BMessage drop(B_SIMPLE_DATA);
        // The dropped message is complete and names a scene file that exists. It is its kind,
        // B_SIMPLE_DATA, that keeps the file from becoming the scene.
        entry_ref ref;
        get_ref_for_path(scene.c_str(), &ref);
        drop.AddRef("refs", &ref);
        Window()->PostMessage(&drop);
        WaitUntilHandled(Window());
    });
    EXPECT_EQ(output.out, "");
    // This is the title the window starts with, before there is a scene to name.
    EXPECT_EQ(Title(), "Scenecaster 1.0.1");
    EXPECT_EQ(Labels(Window(), Menu("file text control")), std::vector<std::string>({ "-", "Browse..." }));
    EXPECT_FALSE(RunnerScene().has_value());
    EXPECT_FALSE(AnyAlertShown());
}

// Six paths are refused in two rounds, first without a scene and then with one. After each refusal
// the title, the menu and the runner must be as they were when the round began.
TEST_F(Scenes, OnlyARegularFileBecomesTheSceneAnythingElseIsRefusedByName)
{
    std::string folder = FolderOf(Scene("scenes/inside/glass.pov"));
    // Links are judged by what they lead to: this one is refused as a folder, and the dangling one
    // below as a missing file, though the link itself exists.
    std::string toFolder = settings.HomeFolder() + "/scenes/to folder";
    ASSERT_EQ(symlink(folder.c_str(), toFolder.c_str()), 0);
    std::string dangling = settings.HomeFolder() + "/scenes/gone.pov";
    ASSERT_EQ(symlink((settings.HomeFolder() + "/nowhere.pov").c_str(), dangling.c_str()), 0);
    std::string fifo = settings.HomeFolder() + "/scenes/pipe.pov";
    // Nothing ever writes to this pipe, so an ordinary blocking open for reading would hang. The
    // refusal has to come from the file's type.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string missing = settings.HomeFolder() + "/scenes/missing.pov";
    struct Case {
        std::string path;
        std::string why;
    };
    const Case cases[] = {
        { folder, "it is a folder, not a scene file." },
        { toFolder, "it is a folder, not a scene file." },
        { dangling, "there is no such file." },
        { missing, "there is no such file." },
        { "/dev/null", "it is not a regular file." },
        { fifo, "it is not a regular file." },
    };
    Start();
    std::string scene = Scene("scenes/wood.pov");
    // Refused one after another, and refused too once a scene is set.
    for (bool withScene : { false, true }) {
        if (withScene)
            Captured([&] { Open({ scene }); });
        // Taken anew in each round, after the scene is opened, since the second round starts with
        // another title and one more menu item.
        std::string title = Title();
        std::vector<std::string> labels = Labels(Window(), Menu("file text control"));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.path);
            auto output = Captured([&] { Open({ c.path }); });
            std::optional<std::string> alert = AlertText();
            ASSERT_TRUE(alert.has_value());
            EXPECT_EQ(*alert, "\"" + c.path + "\" cannot be the scene: " + c.why);
            AnswerAlert("Ok");
            // The next path is sent only when this alert has gone, so that AlertText cannot pick
            // up the text of the previous refusal.
            ASSERT_TRUE(Eventually([] { return !AnyAlertShown(); }));
            // Not a recent scene, not the runner's, not in the title.
            EXPECT_EQ(output.out, "");
            EXPECT_EQ(Title(), title);
            EXPECT_EQ(Labels(Window(), Menu("file text control")), labels);
            // The type is spelled out because a plain string and std::nullopt have no common type
            // for the conditional expression.
            EXPECT_EQ(RunnerScene(), withScene ? std::optional<std::string>(scene) : std::nullopt);
        }
    }
    // After twelve refusals the settings hold only the one real scene, and the browse folder is
    // still that scene's.
    program->CloseWindow();
    EXPECT_EQ(TextSetting("prev0"), scene);
    EXPECT_FALSE(settings.Attribute("prev1").has_value());
    EXPECT_EQ(TextSetting("opendir"), FolderOf(scene));
}

// The menu offers paths stored earlier, which may be out of date when chosen. Choosing marks an
// item, so a refusal also has to put the mark back where it belongs.
TEST_F(Scenes, ARecentSceneThatHasGoneOrBecomeAFolderIsRefusedAndTheMarkGoesBack)
{
    std::string glass = Scene("a/glass.pov");
    std::string wood = Scene("b/wood.pov");
    std::string sky = Scene("c/sky.pov");
    GivenSettings({ { "prev0", TextBytes(glass) }, { "prev1", TextBytes(wood) }, { "prev2", TextBytes(sky) } });
    Start();
    // The files are taken away only after Start, so they were all there when the program read its
    // settings and the refusal must come from a check made on choosing.
    ASSERT_EQ(unlink(wood.c_str()), 0);
    ASSERT_EQ(unlink(sky.c_str()), 0);
    // A folder now stands under the scene's old name, so the path exists but is of the wrong kind.
    ASSERT_EQ(mkdir(sky.c_str(), 0700), 0);
    BMenu* menu = Menu("file text control");

    // Before any scene: nothing stays marked.
    Captured([&] { Choose(Field("file text control"), "wood.pov"); });
    std::optional<std::string> alert = AlertText();
    ASSERT_TRUE(alert.has_value());
    EXPECT_EQ(*alert, "\"" + wood + "\" cannot be the scene: there is no such file.");
    AnswerAlert("Ok");
    ASSERT_TRUE(Eventually([] { return !AnyAlertShown(); }));
    // Marked gives an empty string when no item is marked. There was no scene to go back to, so
    // the refused item must not keep the mark.
    EXPECT_EQ(Marked(Window(), menu), "");
    EXPECT_EQ(Title(), "Scenecaster 1.0.1");
    EXPECT_FALSE(RunnerScene().has_value());

    // With a scene: it stays the scene, marked.
    Captured([&] { Choose(Field("file text control"), "glass.pov"); });
    EXPECT_EQ(Title(), "Scenecaster : glass.pov");
    for (const char* label : { "sky.pov", "wood.pov" }) {
        SCOPED_TRACE(label);
        Captured([&] { Choose(Field("file text control"), label); });
        alert = AlertText();
        ASSERT_TRUE(alert.has_value());
        // Each label has its own reason: sky.pov has become a folder, wood.pov is gone.
        EXPECT_NE(alert->find(std::string(label) == "sky.pov" ? "it is a folder" : "there is no such file"),
            std::string::npos)
            << *alert;
        AnswerAlert("Ok");
        ASSERT_TRUE(Eventually([] { return !AnyAlertShown(); }));
        EXPECT_EQ(Marked(Window(), menu), "glass.pov");
        EXPECT_EQ(Title(), "Scenecaster : glass.pov");
        EXPECT_EQ(RunnerScene(), glass);
    }
    // The items stay: the file may come back.
    EXPECT_EQ(Labels(Window(), menu), std::vector<std::string>({ "glass.pov", "wood.pov", "sky.pov", "-", "Browse..." }));
}

TEST_F(Scenes, ANameOnTheCommandLineThatIsNoFileIsSaid)
{
    // What the platform could not make a file of comes as arguments.
    Start();
    std::string missing = settings.HomeFolder() + "/no such folder/glass.pov";
    // The message is built by hand and sent to the application, not the window. The alert shows
    // that the name is passed on and refused like any other.
    BMessage arguments(B_ARGV_RECEIVED);
    // The first string is the program's own name, as in main's argv, and must not be taken for a
    // scene.
    arguments.AddString("argv", "scenecaster");
    // An option is no name; the program has none and passes it over.
    arguments.AddString("argv", "--verbose");
    arguments.AddString("argv", missing);
    // The count covers all three strings, the program's name included.
    arguments.AddInt32("argc", 3);
    Captured([&] {
        App().PostMessage(&arguments);
        WaitUntilHandled(&App());
    });
    std::optional<std::string> alert = AlertText();
    ASSERT_TRUE(alert.has_value());
    EXPECT_EQ(*alert, "\"" + missing + "\" cannot be the scene: there is no such file.");
    AnswerAlert("Ok");
    ASSERT_TRUE(Eventually([] { return !AnyAlertShown(); }));
    EXPECT_EQ(Title(), "Scenecaster 1.0.1");
    EXPECT_FALSE(RunnerScene().has_value());
}

// Two items end up with the same label, so the browse item cannot be found by its text; only the
// commands tell the two apart.
TEST_F(Scenes, ASceneCalledLikeTheBrowseItemLeavesBrowsingAlone)
{
    std::string scene = Scene("odd/Browse...");
    Start();
    Captured([&] { Open({ scene }); });
    BMenu* menu = Menu("file text control");
    EXPECT_EQ(Labels(Window(), menu), std::vector<std::string>({ "Browse...", "-", "Browse..." }));
    // The items are read directly here, without a helper such as Labels, so the test holds the
    // window's lock itself until the end of the scope.
    WindowLock lock(Window());
    // Position 0 is the scene, 1 the separator and 2 the real browse item.
    EXPECT_EQ(menu->ItemAt(0)->Command(), ZV_FILE_CHOSEN);
    EXPECT_EQ(menu->ItemAt(2)->Command(), ZV_BROWSE);
}

// Choosing a recent scene marks it but does not reorder the list: wood.pov is the scene, yet it
// stays second in the settings, after glass.pov.
TEST_F(Scenes, ARecentSceneChosenFromTheMenuBecomesTheScene)
{
    std::string glass = Scene("a/glass.pov");
    std::string wood = Scene("b/wood.pov");
    GivenSettings({ { "prev0", TextBytes(glass) }, { "prev1", TextBytes(wood) } });
    Start();
    auto output = Captured([&] { Choose(Field("file text control"), "wood.pov"); });
    EXPECT_EQ(output.out, "");
    EXPECT_EQ(Title(), "Scenecaster : wood.pov");
    EXPECT_EQ(Marked(Window(), Menu("file text control")), "wood.pov");
    EXPECT_EQ(RunnerScene(), wood);

    program->CloseWindow();
    EXPECT_EQ(TextSetting("prev0"), glass);
    EXPECT_EQ(TextSetting("prev1"), wood);
    // Choosing from the menu leaves the browse folder where it was: home.
    EXPECT_EQ(TextSetting("opendir"), settings.HomeFolder());
}

// The title holds 63 bytes of text. The lead-in takes 14 and the letters 48, which makes 62; the
// two-byte character would reach 64, so it is dropped whole and not split.
TEST_F(Scenes, ALongFileNameIsCutInTheTitleAtAWholeCharacter)
{
    // "Scenecaster : " and 48 letters leave one byte of the title's 64 for
    // a character of two.
    std::string name = std::string(48, 'a') + "\xC3\xA9" + ".pov";
    std::string scene = Scene("scenes/" + name);
    Start();
    Captured([&] { Open({ scene }); });
    EXPECT_EQ(Title(), "Scenecaster : " + std::string(48, 'a'));
    // The menu label is not cut: it keeps the whole name, accented character and extension
    // included.
    EXPECT_EQ(Labels(Window(), Menu("file text control"))[0], name);

    std::string longer = Scene("scenes/" + std::string(60, 'b') + ".pov");
    Captured([&] { Open({ longer }); });
    // With one-byte letters the space is used to the last byte: 14 and 49 make 63.
    EXPECT_EQ(Title(), "Scenecaster : " + std::string(49, 'b'));
}

// The stored folder counts only for the first opening. After that the panel stays where the user
// left it, even if it was cancelled there.
TEST_F(Scenes, BrowseOpensTheFilePanelInTheStoredFolderOnceThenWhereTheUserLeftIt)
{
    std::string stored = FolderOf(Scene("stored/first.pov"));
    std::string elsewhere = FolderOf(Scene("elsewhere/second.pov"));
    GivenSettings({ { "opendir", TextBytes(stored) } });
    Start();
    Choose(Field("file text control"), "Browse...");
    // Serves as both signal and result: it stays empty until a panel is visible, and then holds
    // the folder to compare.
    QString shownFolder;
    ASSERT_TRUE(Eventually([&] {
        OnDisplay([&] {
            if (QFileDialog* panel = ShownPanel())
                shownFolder = panel->directory().absolutePath();
        });
        return !shownFolder.isEmpty();
    }));
    EXPECT_EQ(shownFolder.toStdString(), stored);
    // The user goes elsewhere and gives up.
    OnDisplay([&] {
        // The folder is changed before the panel is dismissed, so a panel that forgot its place on
        // cancelling would be caught at the next opening.
        ShownPanel()->setDirectory(QString::fromStdString(elsewhere));
        ShownPanel()->reject();
    });

    Choose(Field("file text control"), "Browse...");
    int panels = 0;
    // Without this the wait below would end at once on the folder left from the first opening.
    shownFolder.clear();
    ASSERT_TRUE(Eventually([&] {
        OnDisplay([&] {
            if (QFileDialog* panel = ShownPanel())
                shownFolder = panel->directory().absolutePath();
            panels = PanelCount();
        });
        return !shownFolder.isEmpty();
    }));
    EXPECT_EQ(shownFolder.toStdString(), elsewhere);
    // Hidden panels are counted as well, so 1 means that the second Browse brought back the same
    // panel.
    EXPECT_EQ(panels, 1);

    // The chosen file goes to the application, which hands it on.
    Captured([&] {
        OnDisplay([&] {
            // The user types the name and presses Open.
            QFileDialog* panel = ShownPanel();
            // "fileNameEdit" is the object name of the line edit in Qt's own file dialog; a native
            // dialog would have no such child to find.
            panel->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(elsewhere + "/second.pov"));
            // accept is protected in QFileDialog but public in QDialog. The call is virtual, so
            // the file dialog's own checks still run.
            static_cast<QDialog*>(panel)->accept();
        });
        // The scene arrives through the application's and the window's threads, so the title is
        // waited for. A failed ASSERT here leaves only the lambda, and the checks below still run.
        ASSERT_TRUE(Eventually([&] { return Title() == "Scenecaster : second.pov"; }));
    });
    EXPECT_EQ(RunnerScene(), elsewhere + "/second.pov");
    bool hidden = false;
    OnDisplay([&] { hidden = ShownPanel() == nullptr; });
    EXPECT_TRUE(hidden);
}

TEST_F(Scenes, NoFolderOrDeviceChosenInTheFilePanelBecomesTheScene)
{
    std::string folder = FolderOf(Scene("panel/inside/scene.pov"));
    Start();
    // Opens the panel, waits until it is visible, enters the path and accepts. It leaves the
    // outcome to the caller, since the panel closes for a device but stays up for a folder.
    auto choose = [&](const std::string& path) {
        Choose(Field("file text control"), "Browse...");
        ASSERT_TRUE(Eventually([&] {
            bool shown = false;
            OnDisplay([&] { shown = ShownPanel() != nullptr; });
            return shown;
        }));
        OnDisplay([&] {
            QFileDialog* panel = ShownPanel();
            panel->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(path));
            static_cast<QDialog*>(panel)->accept();
        });
    };
    // A device is a file to the panel; the window refuses it.
    Captured([&] { choose("/dev/null"); });
    std::optional<std::string> alert = AlertText();
    ASSERT_TRUE(alert.has_value());
    EXPECT_EQ(*alert, "\"/dev/null\" cannot be the scene: it is not a regular file.");
    AnswerAlert("Ok");
    ASSERT_TRUE(Eventually([] { return !AnyAlertShown(); }));
    // A folder the panel opens, to choose in; it is not given to the window.
    Captured([&] { choose(folder); });
    QString shownFolder;
    OnDisplay([&] {
        if (QFileDialog* panel = ShownPanel())
            shownFolder = panel->directory().absolutePath();
    });
    // Accepting a folder moved the panel into it and left it on screen; had the panel closed, this
    // string would be empty.
    EXPECT_EQ(shownFolder.toStdString(), folder);
    // Lets the application handle whatever the panel may have sent, so the checks that nothing
    // changed do not pass merely by being early.
    WaitUntilHandled(&App());
    EXPECT_FALSE(RunnerScene().has_value());
    EXPECT_EQ(Title(), "Scenecaster 1.0.1");
    EXPECT_EQ(Labels(Window(), Menu("file text control")), std::vector<std::string>({ "-", "Browse..." }));
    // The panel is still up after the folder was entered, so the test closes it itself.
    OnDisplay([&] { ShownPanel()->reject(); });
}

TEST_F(Scenes, TheNameFieldsListOfCompletionsGoesWithThePanel)
{
    // The user types a path into a folder the panel has not read yet and
    // presses Enter at once: the list of completions that comes once the
    // folder has been read must not come up over the desktop.
    std::string scene = Scene("unread/folder/scene.pov");
    Start();
    Choose(Field("file text control"), "Browse...");
    ASSERT_TRUE(Eventually([&] {
        bool shown = false;
        OnDisplay([&] { shown = ShownPanel() != nullptr; });
        return shown;
    }));
    // Set by the signal's handler while the test's thread polls it, hence atomic.
    std::atomic<bool> read { false };
    QWidget* completions = nullptr;
    Captured([&] {
        OnDisplay([&] {
            QFileDialog* panel = ShownPanel();
            auto* model = panel->findChild<QFileSystemModel*>();
            // Connected before the typing starts, so the signal for the scene's folder cannot be
            // missed. Other folders are reported as well and are filtered out by path.
            QObject::connect(model, &QFileSystemModel::directoryLoaded, [&read, scene](const QString& folder) {
                if (folder.toStdString() == FolderOf(scene))
                    read = true;
            });
            auto* edit = panel->findChild<QLineEdit*>("fileNameEdit");
            // The pointer is fetched while the panel is up, because the list has to be examined
            // after the panel has gone.
            completions = edit->completer()->popup();
            // Sent key by key because the line edit starts its completer on typed input; setText
            // would fill in the path without it.
            for (QChar c : QString::fromStdString(scene)) {
                QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                QApplication::sendEvent(edit, &key);
            }
            // Accepted in the same call as the typing, so the display handles no queued event in
            // between and the folder's contents arrive only after the panel was accepted.
            static_cast<QDialog*>(panel)->accept();
        });
        ASSERT_TRUE(Eventually([&] { return Title() == "Scenecaster : scene.pov"; }));
    });
    ASSERT_TRUE(Eventually([&] { return read.load(); }));
    // What the folder's arrival set off on the display has been handled.
    OnDisplay([] {});
    // The first empty call lets through what was already queued; this second one lets through what
    // that work may have queued in its turn.
    OnDisplay([] {});
    // Starts as true, so the check below can pass only if the display really reported the list as
    // hidden.
    bool shown = true;
    OnDisplay([&] { shown = completions->isVisible(); });
    EXPECT_FALSE(shown);
}

TEST_F(Scenes, EditOpensTheSceneInItsApplication)
{
    // A desktop that knows no application for scenes: the opener finds one.
    testing_support::PrivateDesktop desktop(settings.ConfigFolder());
    // In place before the program starts, so that Edit runs this recorder and not the desktop's
    // real opener.
    testing_support::StandIn opener("xdg-open");
    std::string scene = Scene("scenes/glass.pov");
    Start();
    // Without a scene the button still prints its message, but nothing is launched.
    auto nothing = Captured([&] { Click(Button("edit button")); });
    EXPECT_EQ(nothing.out, "[message] ZV_EDIT\n");
    EXPECT_TRUE(opener.Record().empty());

    Captured([&] { Open({ scene }); });
    auto output = Captured([&] { Click(Button("edit button")); });
    EXPECT_EQ(output.out, "[message] ZV_EDIT\n");
    // The opener runs as a process of its own and may record later than the click returns. Its
    // path is entry 1 and its single argument, the scene, entry 2.
    testing_support::WaitUntil([&] { return opener.Record().size() == 3; });
    EXPECT_EQ(opener.Record()[1], opener.Path());
    EXPECT_EQ(opener.Record()[2], scene);
}

// Browse... is an item like the others, so choosing it could leave its label showing in the field.
// The field must go on showing the scene, or the menu's title when there is none.
TEST_F(Scenes, CancellingTheFilePanelLeavesTheSceneInForceShown)
{
    Start();
    // Reads the text the closed field displays, which is not the same as the marked item: without
    // a scene nothing is marked, yet the title is shown.
    auto shown = [&] {
        BMenuField* field = Field("file text control");
        WindowLock lock(Window());
        return std::string(field->Menu()->ShownLabel());
    };
    auto browseAndCancel = [&] {
        Choose(Field("file text control"), "Browse...");
        ASSERT_TRUE(Eventually([&] {
            bool up = false;
            OnDisplay([&] { up = ShownPanel() != nullptr; });
            return up;
        }));
        // Checked before the cancel as well, so a label that changes to Browse... and is put back
        // afterwards is not accepted.
        EXPECT_NE(shown(), "Browse...") << "while the panel is up";
        OnDisplay([&] { ShownPanel()->reject(); });
        // The window must have handled anything the cancel sent it before the caller reads the
        // label and the mark.
        WaitUntilHandled(Window());
    };
    // No scene yet: the menu's title.
    browseAndCancel();
    EXPECT_EQ(shown(), "Choose File to Render");
    EXPECT_EQ(Marked(Window(), Menu("file text control")), "");

    std::string glass = Scene("scenes/glass.pov");
    Captured([&] { Open({ glass, }); });
    browseAndCancel();
    EXPECT_EQ(shown(), "glass.pov");
    EXPECT_EQ(Marked(Window(), Menu("file text control")), "glass.pov");
    EXPECT_EQ(RunnerScene(), glass);
}

TEST_F(Scenes, TheFilePanelListsPovRaysFilesFirstAndAllFilesOnRequest)
{
    std::string folder = FolderOf(Scene("kinds/glass.pov"));
    // Two names match the POV-Ray filter and two do not. With glass.pov the folder holds five
    // files, of which three are to be listed at first.
    for (const char* leaf : { "colors.inc", "render.ini", "glass.png", "notes.txt" })
        testing_support::WriteFile(folder + "/" + leaf, "");
    GivenSettings({ { "opendir", TextBytes(folder) } });
    Start();
    Choose(Field("file text control"), "Browse...");
    ASSERT_TRUE(Eventually([&] {
        bool shown = false;
        OnDisplay([&] { shown = ShownPanel() != nullptr; });
        return shown;
    }));
    // What the panel's list shows of the folder, once it has read it.
    auto listed = [&] {
        QStringList names;
        OnDisplay([&] {
            // "listView" is the object name of the list in Qt's own file dialog. If it is not
            // there, the result is an empty list, which matches neither expectation.
            auto* list = ShownPanel()->findChild<QAbstractItemView*>("listView");
            if (list == nullptr || list->model() == nullptr)
                return;
            // The model is a tree of the file system, so only the rows below the view's root
            // belong to the folder on show.
            QModelIndex root = list->rootIndex();
            for (int row = 0; row < list->model()->rowCount(root); ++row)
                names << list->model()->index(row, 0, root).data().toString();
        });
        // Sorted so that the comparison depends on which files are listed and not on the panel's
        // own order.
        names.sort();
        return names;
    };
    QStringList filters;
    QString selected;
    OnDisplay([&] {
        filters = ShownPanel()->nameFilters();
        selected = ShownPanel()->selectedNameFilter();
    });
    EXPECT_EQ(filters, QStringList({ "POV-Ray files (*.pov *.inc *.ini)", "All Files (*)" }));
    EXPECT_EQ(selected, "POV-Ray files (*.pov *.inc *.ini)");
    const QStringList povRays { "colors.inc", "glass.pov", "render.ini" };
    // Retried because the panel reads the folder in the background and the list may at first be
    // empty or incomplete. On failure the names then listed are printed.
    EXPECT_TRUE(Eventually([&] { return listed() == povRays; })) << listed().join(", ").toStdString();

    OnDisplay([&] { ShownPanel()->selectNameFilter("All Files (*)"); });
    const QStringList all { "colors.inc", "glass.png", "glass.pov", "notes.txt", "render.ini" };
    // Changing the filter also takes effect over time, so the full list is waited for in the same
    // way.
    EXPECT_TRUE(Eventually([&] { return listed() == all; })) << listed().join(", ").toStdString();
    OnDisplay([&] { ShownPanel()->reject(); });
}
