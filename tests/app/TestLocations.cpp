#include "base/Locations.h"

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

    std::string search = folder / "third" + ":" + first + ":" + second;
    EXPECT_EQ(Locations::FindExecutable("povray", search.c_str()), second + "/povray");
    EXPECT_EQ(Locations::FindExecutable("povray", first.c_str()), "");
    EXPECT_EQ(Locations::FindExecutable("povray", nullptr), "");
}

TEST(Locations, SettingsLiveInTheUsersSettingsFolder)
{
    TemporaryFolder folder;
    std::string saved = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    EXPECT_EQ(Locations::SettingsFile(), folder / "config/RaydockPrefs");
    EXPECT_TRUE(testing_support::Exists(folder / "config"));
    if (saved.empty())
        unsetenv("XDG_CONFIG_HOME");
    else
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}
