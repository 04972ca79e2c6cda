// The settings file where it cannot be what the store expects: in the way,
// out of reach, or on a file system without extended attributes. The program
// runs on in every case, says so only where the file cannot be opened at all,
// and loses nothing it could keep.
#include "kit/storage/AttributeStore.h"
#include "settings/RDPrefs.h"

#include "SettingsFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using settings_testing::Bytes;
using settings_testing::Captured;
using settings_testing::SettingsFolder;
using settings_testing::TextBytes;

namespace {

// Compared as the whole error output in the tests below, so the message has to appear exactly once
// for each Read or Write, with nothing before or after it.
constexpr const char* InitFailed = "[Raydock] RDPrefs : Prefs file init failed\n";

}

// Three ways to make opening the settings file fail. Read must then leave the store usable with
// its defaults, and Write must fail just as calmly, with the message printed once more.
TEST(PrefsFileOutOfReach, TheProgramRunsOnWithTheDefaultsAndSaysSo)
{
    struct Case {
        const char* what;
        // Run on a fresh folder before the store is made, so the obstacle is in place when Read
        // first looks.
        std::function<void(SettingsFolder&)> prepare;
    };
    const Case cases[] = {
        { "the settings file is a folder",
            [](SettingsFolder& folder) {
                mkdir(folder.ConfigFolder().c_str(), 0700);
                mkdir(folder.SettingsFile().c_str(), 0700);
            } },
        { "the settings folder cannot be made",
            [](SettingsFolder& folder) {
                testing_support::WriteFile(folder.Root() + "/plain", "a file, not a folder");
                // A path that leads through a plain file cannot be created by anyone, the
                // superuser included, so this case needs no special rights.
                folder.UseConfigFolder(folder.Root() + "/plain/config");
            } },
        { "the settings file is a link into a missing folder",
            [](SettingsFolder& folder) {
                mkdir(folder.ConfigFolder().c_str(), 0700);
                // Creating a file through a link makes the target but not the folders above it,
                // and "gone" does not exist.
                symlink((folder.Root() + "/gone/RaydockPrefs").c_str(), folder.SettingsFile().c_str());
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsFolder folder;
        c.prepare(folder);
        RDPrefs prefs;
        auto read = Captured([&] { prefs.Read(); });
        EXPECT_EQ(read.err, InitFailed);
        EXPECT_EQ(read.out, "");
        EXPECT_EQ(prefs.windowFrame, BRect(50, 50, 350, 225));
        EXPECT_EQ(prefs.GetOpenDirectory(), folder.HomeFolder());
        EXPECT_EQ(prefs.GetPovFile(0), nullptr);

        auto written = Captured([&] {
            // Gives Write something new to save, so its failure is tested with a changed store and
            // not just with defaults.
            prefs.SetPovFile("/s/lost.pov");
            prefs.Write();
        });
        EXPECT_EQ(written.err, InitFailed);
        EXPECT_FALSE(testing_support::Exists(folder.Root() + "/gone")) << "nothing is made through the link";
    }
}

TEST(PrefsFileOutOfReach, AnUnwritableSettingsFolderIsSurvived)
{
    // Mode bits do not stop the superuser, so the file would be created and there would be no
    // failure to look at.
    if (geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into any folder";
    SettingsFolder folder;
    // The owner may list and enter the folder but not make an entry in it, so the settings file
    // cannot be created.
    mkdir(folder.ConfigFolder().c_str(), 0500);
    RDPrefs prefs;
    EXPECT_EQ(Captured([&] { prefs.Read(); }).err, InitFailed);
    EXPECT_EQ(Captured([&] { prefs.Write(); }).err, InitFailed);
    EXPECT_FALSE(testing_support::Exists(folder.SettingsFile()));
}

// The counterpart of the broken link above: here the folder of the target exists, so opening the
// link creates the target and nothing is reported.
TEST(PrefsFileOutOfReach, ALinkToAFileNotYetMadeIsFollowed)
{
    SettingsFolder folder;
    mkdir(folder.ConfigFolder().c_str(), 0700);
    std::string target = folder.Root() + "/RaydockPrefs.real";
    symlink(target.c_str(), folder.SettingsFile().c_str());
    RDPrefs prefs;
    EXPECT_EQ(Captured([&] { prefs.Read(); }).err, "");
    prefs.Write();
    // Asks the target by its own path, past the link. With no buffer and size 0 the call returns
    // the length of the value, which is 4 for an int32.
    EXPECT_EQ(getxattr(target.c_str(), "user.xpos", nullptr, 0), 4) << "the values live in the linked file";
}

namespace {

// Makes a folder immutable for the object's life: no entry can be made in
// it, not even by the superuser, while the files already there can still be
// written. False when the file system or the user cannot do it.
class ImmutableFolder {
public:
    // Reads the present flags before adding one, so the others are kept. The chain stops at the
    // first step that fails, and the object then counts as not made.
    explicit ImmutableFolder(const std::string& path)
        : m_fd(open(path.c_str(), O_RDONLY | O_DIRECTORY))
    {
        int flags = 0;
        m_made = m_fd >= 0 && ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0
            && (flags |= FS_IMMUTABLE_FL, ioctl(m_fd, FS_IOC_SETFLAGS, &flags) == 0);
    }
    // Takes back the one flag it set and leaves the rest. The flags are read again because they
    // may have changed meanwhile. Without this the folder could not be emptied or removed
    // afterwards.
    ~ImmutableFolder()
    {
        int flags = 0;
        if (m_made && ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ioctl(m_fd, FS_IOC_SETFLAGS, &flags);
        }
        if (m_fd >= 0)
            close(m_fd);
    }
    bool Made() const { return m_made; }

private:
    // Stays open for the object's life, since the destructor needs it to clear the flag. Negative
    // when the folder could not be opened.
    int m_fd;
    bool m_made = false;
};

}

TEST(PrefsFileOutOfReach, AValueNeitherStoreCanTakeIsSaidWithItsReason)
{
    // Ten long scene paths do not all fit in ext4's one block of extended
    // attributes; those that do not belong in the store beside the file,
    // which an immutable folder refuses. Each of those is said, with why.
    SettingsFolder folder;
    mkdir(folder.ConfigFolder().c_str(), 0700);
    // The file has to exist before the folder is locked, because no entry can be made in it
    // afterwards.
    testing_support::WriteFile(folder.SettingsFile(), "");
    RDPrefs prefs;
    Captured([&] { prefs.Read(); });
    // 504 characters stay below the 511 a scene may have, so nothing is cut, and ten of them come
    // to 5040 bytes, more than a block of 4096.
    for (int i = 0; i < 10; ++i)
        Captured([&] { prefs.SetPovFile((std::string(500, 'a' + static_cast<char>(i)) + ".pov").c_str()); });
    // Declared after the settings folder and so destroyed before it: the flag is already cleared
    // when that object's own destructor runs.
    ImmutableFolder locked(folder.ConfigFolder());
    if (!locked.Made())
        GTEST_SKIP() << "this file system or user cannot make a folder immutable";
    auto written = Captured([&] { prefs.Write(); });
    // The file itself can still be opened and written, so the failure must be told for the single
    // values and not for the whole file.
    EXPECT_EQ(written.err.find(InitFailed), std::string::npos);
    EXPECT_NE(written.err.find("[Raydock] RDPrefs : prev9 not saved: Operation not permitted\n"), std::string::npos)
        << written.err;
    EXPECT_EQ(written.err.find("xpos not saved"), std::string::npos) << "the frame fits and is saved";
}

// Runs under scripts/run-without-xattrs, which names a ramfs folder in
// KIT_TEST_NOXATTR_DIR; skipped elsewhere.
class PrefsWithoutXattrs : public testing::Test {
protected:
    // A skip here also keeps the test body from running, so the body can use the folder pointer
    // without checking it.
    void SetUp() override
    {
        const char* bare = std::getenv("KIT_TEST_NOXATTR_DIR");
        if (bare == nullptr)
            GTEST_SKIP() << "KIT_TEST_NOXATTR_DIR names no file system without extended attributes";
        folder = std::make_unique<SettingsFolder>(bare);
    }

    // A pointer because the folder's place is known only once the environment has been read in
    // SetUp.
    std::unique_ptr<SettingsFolder> folder;
};

TEST_F(PrefsWithoutXattrs, EverythingIsKeptInTheStoreBesideTheFile)
{
    {
        RDPrefs prefs;
        prefs.Read();
        prefs.windowFrame = BRect(-10.5f, 20.25f, 300.75f, 200);
        Captured([&] {
            prefs.SetLanguage(1);
            prefs.SetOpenDirectory("/home/me/scenes");
            // Eleven scenes for ten places: s10 becomes prev0, s1 becomes prev9, and s0 drops out.
            for (int i = 0; i < 11; ++i)
                prefs.SetPovFile(("/home/me/scenes/s" + std::to_string(i) + ".pov").c_str());
            prefs.SetSize(800, 600);
        });
        prefs.Write();
    }
    // The call gives 0 for an empty list and -1 where the file system refuses it; both mean that
    // no attribute is on the file.
    EXPECT_LT(listxattr(folder->SettingsFile().c_str(), nullptr, 0), 1) << "the file system keeps none";
    EXPECT_EQ(testing_support::ReadFile(folder->SettingsFile()), "");

    std::vector<kit::Attribute> kept;
    ASSERT_TRUE(kit::DecodeAttributes(
        [&] {
            std::string bytes = testing_support::ReadFile(kit::AttributeStore::FallbackPath(folder->SettingsFile()));
            return std::vector<uint8>(bytes.begin(), bytes.end());
        }(),
        kept));
    // Points into the decoded list, which must not change while this map is in use.
    std::map<std::string, const kit::Attribute*> byName;
    for (const kit::Attribute& attribute : kept)
        byName[attribute.name] = &attribute;
    // The lookup is checked first because the brackets would add a null pointer for a missing
    // name, and the next line would follow it.
    ASSERT_TRUE(byName.count("width"));
    EXPECT_EQ(byName["width"]->type, B_INT32_TYPE);
    EXPECT_EQ(byName["width"]->data, settings_testing::Int32Bytes(311));
    ASSERT_TRUE(byName.count("prev0"));
    EXPECT_EQ(byName["prev0"]->type, B_STRING_TYPE);
    EXPECT_EQ(byName["prev0"]->data, TextBytes("/home/me/scenes/s10.pov"));
    EXPECT_TRUE(byName.count("prev9"));
    EXPECT_FALSE(byName.count("prev10"));
    ASSERT_TRUE(byName.count("size0"));
    EXPECT_EQ(byName["size0"]->type, B_RAW_TYPE);
    EXPECT_EQ(byName["size0"]->data.size(), 8u);

    RDPrefs prefs;
    prefs.Read();
    // The frame comes back in whole numbers, rebuilt from what was saved: -10 + 311 = 301 and 20 +
    // 179 = 199, not the 300.75 and 200 that were set.
    EXPECT_EQ(prefs.windowFrame, BRect(-10, 20, 301, 199));
    EXPECT_EQ(prefs.GetLanguage(), 1);
    EXPECT_STREQ(prefs.GetOpenDirectory(), "/home/me/scenes");
    EXPECT_STREQ(prefs.GetPovFile(0), "/home/me/scenes/s10.pov");
    EXPECT_STREQ(prefs.GetPovFile(9), "/home/me/scenes/s1.pov");
    EXPECT_EQ(prefs.GetPovFile(10), nullptr);
}
