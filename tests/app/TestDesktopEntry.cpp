/*
 * Writes small desktop entries into temporary folders and checks what is read back from them. One
 * test passes each text through Read and compares ProgramName; the other lays out two folders of
 * entries and asks Find for ids in them, user's folder first. In both, the program's name is the
 * evidence: it tells which Exec line, or which of several files, was used.
 */
#include "app/DesktopEntry.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

using testing_support::TemporaryFolder;

// The name expected is the last part of the program's path, so /usr/bin/kate gives kate. After
// env, the NAME=value words are passed over too: "env A=1 B=2 /snap/bin/code" gives code, and "env
// A=1" leaves nothing. A semicolon ends no word, so "gedit;touch" stays one name and is not taken
// for gedit.
TEST(DesktopEntry, TheProgramIsTheFirstWordOfExecUnquotedAndPastTheEnvironment)
{
    struct Case {
        const char* what;
        std::string entry;
        std::string program;
    };
    const Case cases[] = {
        { "a name", "[Desktop Entry]\nExec=gedit %U\n", "gedit" },
        { "a path", "[Desktop Entry]\nExec=/usr/bin/kate -b %U\n", "kate" },
        { "blanks about the key", "[Desktop Entry]\nExec = mousepad %U\r\n", "mousepad" },
        { "a quoted path", "[Desktop Entry]\nExec=\"/opt/My Editors/geany\" %F\n", "geany" },
        // The file's \\ is one backslash in the value, which keeps the quote.
        { "a quote inside quotes", "[Desktop Entry]\nExec=\"/opt/my \\\\\"gvim\\\\\"\" -f %F\n", "my \"gvim\"" },
        { "the environment first", "[Desktop Entry]\nExec=env A=1 B=2 /snap/bin/code --force-user-env %F\n", "code" },
        { "env by its path", "[Desktop Entry]\nExec=/usr/bin/env GDK_BACKEND=x11 pluma %U\n", "pluma" },
        { "nothing past the environment", "[Desktop Entry]\nExec=env A=1\n", "" },
        { "no Exec", "[Desktop Entry]\nName=gedit\n", "" },
        { "a shell", "[Desktop Entry]\nExec=sh -c 'gedit \"$1\"' sh %f\n", "sh" },
        { "more after the program", "[Desktop Entry]\nExec=gedit;touch pwned %U\n", "gedit;touch" },
        { "another group's Exec", "[Desktop Action new]\nExec=kate --new\n[Desktop Entry]\nExec=xed %U\n", "xed" },
        { "a translated key is no Exec", "[Desktop Entry]\nExec[de]=kate\nExec=xed %U\n", "xed" },
        { "a comment", "[Desktop Entry]\n# Exec=kate\nExec=xed %U\n", "xed" },
    };
    TemporaryFolder folder;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        testing_support::WriteFile(folder / "entry.desktop", test.entry);
        std::optional<DesktopEntry> entry = DesktopEntry::Read(folder / "entry.desktop");
        // An entry without a usable Exec still counts as read and has an empty program name; only
        // the missing file below gives no entry at all.
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(entry->ProgramName(), test.program);
    }
    EXPECT_FALSE(DesktopEntry::Read(folder / "missing.desktop").has_value());
}

TEST(DesktopEntry, AnIdIsFoundInTheFirstFolderThatHasItAlsoInASubfolder)
{
    TemporaryFolder root;
    std::string user = root / "user";
    std::string system = root / "system";
    auto entry = [](const std::string& path, const char* program) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        testing_support::WriteFile(path, std::string("[Desktop Entry]\nExec=") + program + " %U\n");
    };
    // The same id names different programs in the two folders, so the answer shows which file was
    // read: gedit from the user's folder, pluma from the system's.
    entry(user + "/gedit.desktop", "gedit");
    entry(system + "/gedit.desktop", "pluma");
    entry(system + "/xed.desktop", "xed");
    entry(system + "/kde4/kate.desktop", "kate");
    entry(system + "/org/kde/kwrite.desktop", "kwrite");
    // Lies beside both folders, where "../outside.desktop" would lead if an id were followed as a
    // path.
    entry(root / "outside.desktop", "emacs");
    struct Case {
        const char* id;
        std::string program;  // empty: none found
    };
    const Case cases[] = {
        { "gedit.desktop", "gedit" },
        { "xed.desktop", "xed" },
        { "kde4-kate.desktop", "kate" },
        { "org-kde-kwrite.desktop", "kwrite" },
        { "missing.desktop", "" },
        { "../outside.desktop", "" },
        { "kde4/kate.desktop", "" },
        { "", "" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.id);
        // A dash in an id can stand for a folder: kde4-kate.desktop is found as kde4/kate.desktop,
        // while the id written with the slash finds nothing.
        std::optional<DesktopEntry> found = DesktopEntry::Find(test.id, { user, system });
        EXPECT_EQ(found ? found->ProgramName() : std::string(), test.program);
    }
    // An id of many dashes (found by fuzzing) is looked for only in the
    // folders that are there, not in every folder its dashes could name,
    // which were some 200 million opens, hours of them.
    std::string dashes;
    for (int i = 0; i < 120; i++)
        dashes += "k-";
    EXPECT_FALSE(DesktopEntry::Find(dashes + "kate.desktop", { user, system }).has_value());
}
