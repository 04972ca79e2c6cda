/*
 * Checks the lookup of programs, of the settings file and of the desktop entry folders against
 * temporary folders and environment variables set for the test. The search path is passed in as an
 * argument, while the other two lookups follow the environment.
 */
#include "base/Locations.h"

#include "ScopedVariable.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using testing_support::TemporaryFolder;

TEST(Locations, TheFirstExecutableOnTheSearchPathWins)
{
    TemporaryFolder folder;
    std::string first = folder / "first";
    std::string second = folder / "second";
    mkdir(first.c_str(), 0755);
    mkdir(second.c_str(), 0755);
    testing_support::WriteFile(first + "/povray", "not executable");
    testing_support::WriteFile(second + "/povray", "#!/bin/sh\n");
    chmod((second + "/povray").c_str(), 0755);
    mkdir((folder / "third").c_str(), 0755);
    mkdir((folder / "third/povray").c_str(), 0755);  // a folder is no executable

    // The two false matches come first, a folder and then a file without execute permission, so
    // the search must pass over both to reach second.
    std::string search = folder / "third" + ":" + first + ":" + second;
    EXPECT_EQ(Locations::FindExecutable("povray", search.c_str()), second + "/povray");
    EXPECT_EQ(Locations::FindExecutable("povray", first.c_str()), "");
    EXPECT_EQ(Locations::FindExecutable("povray", nullptr), "");
}

TEST(Locations, SettingsLiveInTheUsersSettingsFolder)
{
    TemporaryFolder folder;
    // An empty value is treated like an unset one when the variable is put back. The checks
    // between are EXPECTs, which do not leave the test, so a failed one still gets to the restore.
    std::string saved = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    EXPECT_EQ(Locations::SettingsFile(), folder / "config/RaydockPrefs");
    // Nothing in the test makes this folder: asking for the file's path must have done so.
    EXPECT_TRUE(testing_support::Exists(folder / "config"));
    if (saved.empty())
        unsetenv("XDG_CONFIG_HOME");
    else
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

TEST(Locations, DesktopEntriesAreLookedForInTheUsersDataFolderThenTheSystems)
{
    // Empty stands for a variable that is set but empty: the default.
    struct Case {
        const char* what;
        std::string dataHome;
        std::string dataDirs;
        std::vector<std::string> folders;
    };
    // Relative and empty parts are dropped: "relative:/system::" leaves /system alone, and a
    // relative data home gives way to the default under HOME. The slash that ends "/two/" is not
    // doubled.
    const Case cases[] = {
        { "both set", "/data/home", "/one:/two/", { "/data/home/applications", "/one/applications",
            "/two/applications" } },
        { "defaults", "", "", { "/home/someone/.local/share/applications", "/usr/local/share/applications",
            "/usr/share/applications" } },
        { "relative folders", "data", "relative:/system::", { "/home/someone/.local/share/applications",
            "/system/applications" } },
    };
    testing_support::ScopedVariable home("HOME", "/home/someone");
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // Both variables last for one turn of the loop, so no case sees the values of the one
        // before.
        testing_support::ScopedVariable dataHome("XDG_DATA_HOME", test.dataHome);
        testing_support::ScopedVariable dataDirs("XDG_DATA_DIRS", test.dataDirs);
        EXPECT_EQ(Locations::ApplicationFolders(), test.folders);
    }
}
