// Opening a file for editing: the desktop's default application for it,
// as the desktop's own database (xdg-mime) and desktop entries say, told
// the line in its own syntax when it is an editor known to take one; the
// desktop's opener with the file alone otherwise. Stand-ins take the
// editors' names first on PATH and record the command line they get.
#include "app/Raydock.h"

#include "PrivateDesktop.h"
#include "ScopedVariable.h"
#include "StandIn.h"
#include "TestFiles.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

using testing_support::PrivateDesktop;
using testing_support::ScopedVariable;
using testing_support::StandIn;
using testing_support::TemporaryFolder;

namespace {

class Editing : public testing::Test {
protected:
    Editing()
    {
        std::filesystem::create_directories(folder);
        testing_support::WriteFile(file, "sphere { 0, 1 }\n");
    }

    // The command line the stand-in got: its path, then each argument;
    // empty when it got none within a while.
    static std::vector<std::string> CommandOf(const StandIn& program)
    {
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (program.Record().empty() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::vector<std::string> record = program.Record();
        if (record.empty())
            return {};
        return std::vector<std::string>(record.begin() + 1, record.end());
    }

    testing_support::Watchdog watchdog { "editing", std::chrono::seconds(120) };
    TemporaryFolder root;
    ScopedVariable home { "HOME", root / "home" };
    PrivateDesktop desktop;
    // Blanks, both quotes, a "$(...)", and bytes outside ASCII.
    std::string folder = root / "it's \"my\" $(touch pwned) scène ✓";
    std::string file = folder + "/part one.inc";
};

}

TEST_F(Editing, EachKnownEditorIsToldTheLineInItsOwnSyntaxWithTheExactPath)
{
    struct Case {
        const char* program;
        const char* id;    // the desktop entry, under its folder for a "-"
        std::string exec;  // as its package writes it
        std::vector<std::string> arguments;  // after the program's path
    };
    // Where the package says the program is matters not: the one on PATH
    // runs, by its name. (Where a package installs, as under /opt or
    // /usr/share, not in a user's folders: xdg-mime, which tells the
    // desktop's choice, reads no blank in an entry's program.)
    TemporaryFolder package("/tmp");
    const std::string elsewhere = package / "elsewhere";
    const std::vector<Case> cases = {
        { "gedit", "org.gnome.gedit.desktop", "gedit %U", { "+37", file } },
        { "gnome-text-editor", "org.gnome.TextEditor.desktop", "gnome-text-editor %U", { "+37", file } },
        { "kate", "kde4/kate.desktop", "kate -b %U", { "--line", "37", file } },
        { "kwrite", "org.kde.kwrite.desktop", "kwrite %U", { "--line", "37", file } },
        { "mousepad", "org.xfce.mousepad.desktop", "mousepad %U", { "--line", "37", file } },
        { "geany", "geany.desktop", "geany %F", { "+37", file } },
        { "pluma", "pluma.desktop", "pluma %U", { "+37", file } },
        { "xed", "org.x.editor.desktop", "xed %U", { "+37", file } },
        { "code", "code.desktop", "env BAMF_DESKTOP_FILE_HINT=/var/lib/snapd/desktop/applications/code_code.desktop "
            + elsewhere + "/code --force-user-env %F", { "-g", file + ":37" } },
        { "codium", "codium.desktop", elsewhere + "/codium --no-sandbox %F", { "-g", file + ":37" } },
        { "gvim", "gvim.desktop", "gvim -f %F", { "+37", file } },
        { "emacs", "emacs.desktop", elsewhere + "/emacs %F", { "+37", file } },
    };
    // What the package installed where its entry says: it must not be what
    // runs.
    std::filesystem::create_directories(elsewhere);
    for (const char* name : { "code", "codium", "emacs" }) {
        std::filesystem::create_symlink(testing_support::HelperPath("argv-recorder"), elsewhere + "/" + name);
    }
    // Every editor is installed, and the user picks one after the other as
    // the desktop's editor for scenes. The last stand-in made keeps the
    // record, whichever editor ran.
    std::vector<std::unique_ptr<StandIn>> editors;
    for (const Case& test : cases) {
        editors.push_back(std::make_unique<StandIn>(test.program));
        desktop.AddApplication(test.id, test.exec);
    }
    const StandIn& record = *editors.back();
    Raydock application;
    for (size_t index = 0; index < cases.size(); ++index) {
        const Case& test = cases[index];
        SCOPED_TRACE(test.program);
        std::string id = test.id;
        std::replace(id.begin(), id.end(), '/', '-');
        ASSERT_TRUE(desktop.MakeDefault(id, "text/x-povray"));
        record.ForgetRecord();
        application.EditFile(file.c_str(), 37);
        std::vector<std::string> command = CommandOf(record);
        ASSERT_FALSE(command.empty());
        EXPECT_EQ(command.front(), editors[index]->Path());
        EXPECT_EQ(std::vector<std::string>(command.begin() + 1, command.end()), test.arguments);
    }
    EXPECT_FALSE(testing_support::Exists(folder + "/pwned"));
    EXPECT_FALSE(testing_support::Exists("pwned"));
}

TEST_F(Editing, TheDefaultForTextTakesOverWhenScenesHaveNoneOrThisProgramIsTheirs)
{
    // Both on PATH from the start: the last stand-in made keeps the record.
    StandIn scenecaster("scenecaster");
    StandIn gedit("gedit");
    desktop.AddApplication("org.gnome.gedit.desktop", "gedit %U", "text/plain;");
    ASSERT_TRUE(desktop.MakeDefault("org.gnome.gedit.desktop", "text/plain"));
    Raydock application;
    application.EditFile(file.c_str(), 12);
    EXPECT_EQ(CommandOf(gedit), (std::vector<std::string> { gedit.Path(), "+12", file }));

    // The install makes this program an application for scenes: it
    // renders them, and an edit must not open one more of it.
    desktop.AddApplication("scenecaster.desktop", "scenecaster %F", "text/x-povray;");
    ASSERT_TRUE(desktop.MakeDefault("scenecaster.desktop", "text/x-povray"));
    gedit.ForgetRecord();
    application.EditFile(file.c_str(), 3);
    EXPECT_EQ(CommandOf(gedit), (std::vector<std::string> { gedit.Path(), "+3", file }));

    // The main window's Edit has no line: the file alone.
    application.SetFile(file.c_str());
    gedit.ForgetRecord();
    application.EditFile();
    EXPECT_EQ(CommandOf(gedit), (std::vector<std::string> { gedit.Path(), file }));
}

TEST_F(Editing, AnyOtherApplicationOrNoneGetsTheFileAloneThroughTheOpener)
{
    struct Case {
        const char* what;
        const char* id;    // empty: no application at all
        const char* exec;
        const char* program;  // a stand-in on PATH besides the opener, if any
    };
    const Case cases[] = {
        { "no application", "", "", nullptr },
        { "an editor in a terminal", "vim.desktop", "vim %F", "vim" },
        { "a known editor missing from PATH", "org.kde.kate.desktop", "kate -b %U", nullptr },
        { "a shell command", "shell.desktop", "sh -c 'gedit \"$1\"' sh %f", "gedit" },
        { "a command line that runs more", "sneaky.desktop", "gedit;touch pwned %U", "gedit" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        PrivateDesktop own;
        std::optional<StandIn> program;
        if (test.program)
            program.emplace(test.program);
        StandIn opener("xdg-open");
        if (test.id[0] != '\0') {
            own.AddApplication(test.id, test.exec, "text/x-povray;", "Terminal=true\n");
            own.MakeDefault(test.id, "text/x-povray");
        }
        Raydock application;
        application.EditFile(file.c_str(), 5);
        EXPECT_EQ(CommandOf(opener), (std::vector<std::string> { opener.Path(), file }));
    }
    EXPECT_FALSE(testing_support::Exists(folder + "/pwned"));
    EXPECT_FALSE(testing_support::Exists("pwned"));
}
