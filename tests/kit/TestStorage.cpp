/*
 * Checks the storage kit's paths, entries, files and settings folder against the real file system.
 * A test that touches the disk builds its own files, links and folders in a TemporaryFolder, with
 * POSIX calls or the testing_support helpers. It then acts through BPath, BEntry, BFile or
 * find_directory and compares the outcome with what ReadFile, Exists or RealPath see on disk.
 * References tie the parts together: get_ref_for_path makes an entry_ref, a BEntry opens it with
 * or without following links, and GetPath turns it back into a BPath. The last test changes the
 * process's environment and puts it back at its end.
 */
#include "kit/storage/Entry.h"
#include "kit/storage/File.h"
#include "kit/storage/FindDirectory.h"
#include "kit/storage/Path.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using testing_support::TemporaryFolder;

// With normalisation off, the text is trimmed at its end and otherwise kept. "/a/b///" becomes
// "/a/b", whereas "/a//b" keeps both slashes and still has the parent "/a". Dots count as ordinary
// names here.
TEST(Path, LeafAndParentWithoutNormalisation)
{
    struct Case {
        const char* path;
        const char* expectedPath;
        const char* leaf;
        const char* parent;  // null: the parent cannot be determined
    };
    const Case cases[] = {
        { "/boot/home/scenes/glass.pov", "/boot/home/scenes/glass.pov", "glass.pov", "/boot/home/scenes" },
        { "/glass.pov", "/glass.pov", "glass.pov", "/" },
        { "/", "/", "", nullptr },
        { "/a/b/", "/a/b", "b", "/a" },
        { "/a/b///", "/a/b", "b", "/a" },
        { "/a//b", "/a//b", "b", "/a" },
        { "/a/../b/./c.pov", "/a/../b/./c.pov", "c.pov", "/a/../b/." },
        { "/with space/ä ö.pov", "/with space/ä ö.pov", "ä ö.pov", "/with space" },
    };
    // The third constructor argument, false, turns normalisation off. The paths in the table need
    // not exist for InitCheck to succeed.
    for (const Case& c : cases) {
        BPath path(c.path, nullptr, false);
        ASSERT_EQ(path.InitCheck(), B_OK) << c.path;
        EXPECT_STREQ(path.Path(), c.expectedPath);
        EXPECT_STREQ(path.Leaf(), c.leaf) << c.path;
        BPath parent;
        if (c.parent) {
            ASSERT_EQ(path.GetParent(&parent), B_OK) << c.path;
            EXPECT_STREQ(parent.Path(), c.parent);
        } else {
            // Reached for "/" alone. The root has an empty leaf, not a null one, but asking for
            // its parent is an error that leaves the result unset.
            EXPECT_EQ(path.GetParent(&parent), B_ENTRY_NOT_FOUND);
            EXPECT_EQ(parent.Path(), nullptr);
        }
    }
}

TEST(Path, RelativeTextIsTakenFromTheCurrentFolder)
{
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    BPath path("glass.pov");
    ASSERT_EQ(path.InitCheck(), B_OK);
    EXPECT_EQ(std::string(path.Path()), std::string(here) + "/glass.pov");
    EXPECT_STREQ(path.Leaf(), "glass.pov");
}

// A null pointer and an empty string are both refused, and the object then gives null for its path
// and its leaf.
TEST(Path, InvalidPathsHoldNothing)
{
    // The cast gives both elements the type const char*. A bare nullptr beside a string literal
    // would leave the list without one element type, and the loop would not compile.
    for (const char* text : { static_cast<const char*>(nullptr), "" }) {
        BPath path(text);
        EXPECT_NE(path.InitCheck(), B_OK);
        EXPECT_EQ(path.Path(), nullptr);
        EXPECT_EQ(path.Leaf(), nullptr);
        // Set beforehand, so the null path below shows that a failed GetParent clears its result
        // and does not leave the old text standing.
        BPath parent("/somewhere");
        EXPECT_NE(path.GetParent(&parent), B_OK);
        EXPECT_EQ(parent.Path(), nullptr);
    }
}

// Source and result are one object, so GetParent must finish with the old text before overwriting
// it. The steps are "/a/b/c", "/a/b", "/a", "/", and then a failure that empties the path.
TEST(Path, GetParentIntoTheSameObjectWalksUp)
{
    BPath path("/a/b/c");
    ASSERT_EQ(path.GetParent(&path), B_OK);
    EXPECT_STREQ(path.Path(), "/a/b");
    ASSERT_EQ(path.GetParent(&path), B_OK);
    ASSERT_EQ(path.GetParent(&path), B_OK);
    EXPECT_STREQ(path.Path(), "/");
    EXPECT_EQ(path.GetParent(&path), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(path.Path(), nullptr);
}

TEST(Path, NormalisationResolvesDotsAndLinks)
{
    TemporaryFolder folder;
    // The link leads back to the folder that contains it, so a path through "link" must come out
    // as a path directly in the folder.
    ASSERT_EQ(symlink(folder.Path().c_str(), (folder / "link").c_str()), 0);
    // Neither "x" nor "scene.pov" has been made. The link has to be resolved, and "./x/.." taken
    // away, without those names existing on disk.
    BPath path((folder / "link/./x/../scene.pov").c_str(), nullptr, true);
    // The temporary folder may itself lie behind a link, so the expected text starts from its
    // resolved path.
    auto real = testing_support::RealPath(folder.Path());
    EXPECT_EQ(std::string(path.Path()), real + "/scene.pov");
}

TEST(Entry, ReferencesResolveThroughLinksOnlyWhenAsked)
{
    TemporaryFolder folder;
    std::string target = folder / "real scene.pov";
    testing_support::WriteFile(target, "sphere {}");
    std::string link = folder / "my link.pov";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    std::string real = testing_support::RealPath(folder.Path());

    entry_ref ref;
    ASSERT_EQ(get_ref_for_path(link.c_str(), &ref), B_OK);
    // The reference names the link and not its target. Following the link is left to the BEntry
    // made from the reference.
    EXPECT_STREQ(ref.name, "my link.pov");

    BPath path;
    // The second argument decides about links: true leads to the target and false stays at the
    // link, both from the same reference.
    ASSERT_EQ(BEntry(&ref, true).GetPath(&path), B_OK);
    EXPECT_EQ(std::string(path.Path()), real + "/real scene.pov");
    ASSERT_EQ(BEntry(&ref, false).GetPath(&path), B_OK);
    EXPECT_EQ(std::string(path.Path()), real + "/my link.pov");
}

TEST(Entry, ADanglingLinkCannotBeTraversed)
{
    TemporaryFolder folder;
    std::string link = folder / "dangling.pov";
    ASSERT_EQ(symlink((folder / "gone.pov").c_str(), link.c_str()), 0);
    entry_ref ref;
    // The link itself exists, so a reference to it can be made although its target was not
    // created. The failure comes when the entry is asked to traverse it.
    ASSERT_EQ(get_ref_for_path(link.c_str(), &ref), B_OK);
    BEntry entry(&ref, true);
    EXPECT_NE(entry.InitCheck(), B_OK);
    BPath path;
    EXPECT_NE(entry.GetPath(&path), B_OK);
    EXPECT_EQ(path.Path(), nullptr);
}

TEST(Entry, TellsFilesFoldersLinksAndOtherNodesApart)
{
    TemporaryFolder folder;
    std::string file = folder / "scene.pov";
    testing_support::WriteFile(file, "sphere {}");
    std::string subfolder = folder / "scenes";
    ASSERT_EQ(mkdir(subfolder.c_str(), 0700), 0);
    std::string toFile = folder / "to file";
    ASSERT_EQ(symlink(file.c_str(), toFile.c_str()), 0);
    std::string toFolder = folder / "to folder";
    ASSERT_EQ(symlink(subfolder.c_str(), toFolder.c_str()), 0);
    std::string fifo = folder / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    struct Case {
        std::string path;
        bool traverse;
        bool file;
        bool directory;
        bool link;
    };
    // After the path and the traverse flag come the expected answers for file, directory and link.
    // A link is a link when not traversed and takes its target's kind when traversed. The pipe,
    // the device and the missing name are none of the three.
    const Case cases[] = {
        { file, false, true, false, false },
        { subfolder, false, false, true, false },
        { toFile, true, true, false, false },
        { toFile, false, false, false, true },
        { toFolder, true, false, true, false },
        { toFolder, false, false, false, true },
        { fifo, true, false, false, false },
        { "/dev/null", true, false, false, false },
        { folder / "missing.pov", true, false, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + (c.traverse ? ", traversed" : ""));
        BEntry entry(c.path.c_str(), c.traverse);
        EXPECT_EQ(entry.IsFile(), c.file);
        EXPECT_EQ(entry.IsDirectory(), c.directory);
        EXPECT_EQ(entry.IsSymLink(), c.link);
    }
    // Asked again, it answers for what the entry has become.
    BEntry entry(file.c_str(), true);
    // The same BEntry is kept while a folder takes the file's place under the same name. An answer
    // remembered from the first call would fail the two checks at the end.
    ASSERT_TRUE(entry.IsFile());
    ASSERT_EQ(unlink(file.c_str()), 0);
    ASSERT_EQ(mkdir(file.c_str(), 0700), 0);
    EXPECT_FALSE(entry.IsFile());
    EXPECT_TRUE(entry.IsDirectory());
}

// A reference needs an existing folder and a name within it. The first path lacks the folder, and
// the root has no name within a parent, so both give the same error.
TEST(Entry, AMissingFolderGivesNoReference)
{
    entry_ref ref;
    EXPECT_EQ(get_ref_for_path("/no/such/folder/scene.pov", &ref), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(get_ref_for_path("/", &ref), B_ENTRY_NOT_FOUND);
}

TEST(Entry, RenameReplacesOnlyWhenToldAndFollowsTheEntry)
{
    TemporaryFolder folder;
    // Each file holds its own name as text, so the contents tell later which of the two survived a
    // rename.
    testing_support::WriteFile(folder / "new", "new");
    testing_support::WriteFile(folder / "old", "old");
    BEntry entry((folder / "new").c_str());
    ASSERT_EQ(entry.InitCheck(), B_OK);

    // Without the second argument an existing target is refused, and the next check makes sure
    // that the refusal left its contents alone.
    EXPECT_EQ(entry.Rename((folder / "old").c_str()), B_FILE_EXISTS);
    EXPECT_EQ(testing_support::ReadFile(folder / "old"), "old");
    // A relative name is taken from the entry's own folder, not the current one.
    ASSERT_EQ(entry.Rename("old", true), B_OK);
    EXPECT_EQ(testing_support::ReadFile(folder / "old"), "new");
    EXPECT_FALSE(testing_support::Exists(folder / "new"));
    BPath path;
    // After the rename the entry stands for the new name, so the path it gives and the Remove
    // below both concern "old".
    ASSERT_EQ(entry.GetPath(&path), B_OK);
    EXPECT_EQ(std::string(path.Path()), testing_support::RealPath(folder / "old"));

    ASSERT_EQ(entry.Remove(), B_OK);
    EXPECT_FALSE(entry.Exists());
    EXPECT_EQ(entry.Remove(), B_ENTRY_NOT_FOUND);
    // An entry that was not set to anything reports B_NO_INIT, which keeps it apart from one whose
    // file is missing.
    EXPECT_EQ(BEntry().Rename("x"), B_NO_INIT);
}

TEST(Entry, TellsFoldersFromFilesAndGivesItsOwnStatus)
{
    TemporaryFolder folder;
    std::string file = folder / "scene.pov";
    testing_support::WriteFile(file, "sphere {}");
    std::string link = folder / "link";
    ASSERT_EQ(symlink(folder.Path().c_str(), link.c_str()), 0);
    EXPECT_TRUE(BEntry(folder.Path().c_str()).IsDirectory());
    EXPECT_FALSE(BEntry(file.c_str()).IsDirectory());
    // A link to a folder is no folder until it is traversed; the next line asks again with
    // traversal on.
    EXPECT_FALSE(BEntry(link.c_str()).IsDirectory());
    EXPECT_TRUE(BEntry(link.c_str(), true).IsDirectory());
    EXPECT_FALSE(BEntry((folder / "missing").c_str()).IsDirectory());

    struct stat info;
    ASSERT_EQ(BEntry(file.c_str()).GetStat(&info), B_OK);
    // The nine bytes are the text "sphere {}" written above, without a terminating null.
    EXPECT_EQ(info.st_size, 9);
    // Without traversal the status is that of the link itself, so the mode shows a link and not
    // the folder behind it.
    ASSERT_EQ(BEntry(link.c_str()).GetStat(&info), B_OK);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(BEntry((folder / "missing").c_str()).GetStat(&info), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(BEntry().GetStat(&info), B_NO_INIT);
}

TEST(Entry, WriteAccessIsTheSystemsJudgement)
{
    TemporaryFolder folder;
    EXPECT_EQ(BEntry(folder.Path().c_str()).CheckWriteAccess(), B_OK);
    EXPECT_EQ(BEntry((folder / "missing").c_str()).CheckWriteAccess(), B_ENTRY_NOT_FOUND);
    // Here the parent folder is missing as well, and the answer is the same as for a missing name
    // in an existing folder.
    EXPECT_EQ(BEntry("/no/such/folder").CheckWriteAccess(), B_ENTRY_NOT_FOUND);
    // Root may write a folder its permissions close; everybody else may not.
    std::string locked = folder / "locked";
    ASSERT_EQ(mkdir(locked.c_str(), 0555), 0);
    EXPECT_EQ(BEntry(locked.c_str()).CheckWriteAccess(), geteuid() == 0 ? B_OK : B_PERMISSION_DENIED);
    // A read-only mount keeps root out too: the runner's tests of a scene
    // folder that cannot be written show it.
}

TEST(Entry, RemoveTakesFilesLinksAndEmptyFolders)
{
    TemporaryFolder folder;
    std::string file = folder / "file";
    std::string empty = folder / "empty";
    std::string full = folder / "full";
    std::string link = folder / "link";
    testing_support::WriteFile(file, "x");
    ASSERT_EQ(mkdir(empty.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(full.c_str(), 0755), 0);
    testing_support::WriteFile(full + "/inside", "kept");
    ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);

    // The link goes first, while its target still exists, so the next check can show that Remove
    // took the link and did not follow it to the file.
    EXPECT_EQ(BEntry(link.c_str()).Remove(), B_OK);
    EXPECT_TRUE(testing_support::Exists(file));
    EXPECT_EQ(BEntry(file.c_str()).Remove(), B_OK);
    EXPECT_EQ(BEntry(empty.c_str()).Remove(), B_OK);
    // A folder with something in it must stay. Which error is given is left open, but the file
    // inside is read again at the end.
    EXPECT_NE(BEntry(full.c_str()).Remove(), B_OK);
    EXPECT_EQ(BEntry(file.c_str()).Remove(), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(testing_support::ReadFile(full + "/inside"), "kept");
}

// Removal depends on who holds the file open: a writer gives B_BUSY and keeps the file, a reader
// does not stand in the way. The writer's descriptor has to be closed before the second part, or
// the file would still count as busy.
TEST(Entry, AFileOpenForWritingIsNotRemoved)
{
    TemporaryFolder folder;
    std::string file = folder / "render.pov-state";
    testing_support::WriteFile(file, "state");
    {
        // Another writer, as a POV-Ray still rendering would be.
        int writer = open(file.c_str(), O_WRONLY);
        ASSERT_GE(writer, 0);
        EXPECT_EQ(BEntry(file.c_str()).RemoveUnlessOpenForWriting(), B_BUSY);
        EXPECT_TRUE(testing_support::Exists(file));
        close(writer);
    }
    {
        // A reader is no reason to keep it.
        int reader = open(file.c_str(), O_RDONLY);
        ASSERT_GE(reader, 0);
        EXPECT_EQ(BEntry(file.c_str()).RemoveUnlessOpenForWriting(), B_OK);
        EXPECT_FALSE(testing_support::Exists(file));
        close(reader);
    }
    EXPECT_EQ(BEntry(file.c_str()).RemoveUnlessOpenForWriting(), B_ENTRY_NOT_FOUND);
}

TEST(File, OneByteReadAtTheEndStoresNothing)
{
    TemporaryFolder folder;
    std::string path = folder / "two";
    testing_support::WriteFile(path, "ab");
    BFile file(path.c_str(), B_READ_ONLY);
    ASSERT_EQ(file.InitCheck(), B_OK);
    // Filled with a visible letter, so that a byte stored by a read at the end of the file would
    // show. Two reads bring "ab", two more return 0, and the buffer must then be "abxx".
    char buffer[4] = { 'x', 'x', 'x', 'x' };
    EXPECT_EQ(file.Read(buffer, 1), 1);
    EXPECT_EQ(file.Read(buffer + 1, 1), 1);
    EXPECT_EQ(file.Read(buffer + 2, 1), 0);
    EXPECT_EQ(file.Read(buffer + 2, 1), 0);
    EXPECT_EQ(std::string(buffer, 4), "abxx");
}

TEST(File, ReadsAndWritesAtAPositionLeavingTheCurrentOneAndSaysItsSize)
{
    TemporaryFolder folder;
    std::string path = folder / "table";
    BFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE);
    ASSERT_EQ(file.InitCheck(), B_OK);
    // Six bytes of header, four dots and four of data make 14, which leaves the current position
    // at 14.
    ASSERT_EQ(file.Write("header....data", 14), 14);
    // A table the end of a file fills in, over what was written.
    EXPECT_EQ(file.WriteAt(6, "1234", 4), 4);
    // This byte lands at 14, after the data, because WriteAt did not move the position. Had it
    // moved to 10, the "!" would have overwritten the "d" and the size would stay 14.
    EXPECT_EQ(file.Write("!", 1), 1);
    off_t size = 0;
    ASSERT_EQ(file.GetSize(&size), B_OK);
    EXPECT_EQ(size, 15);
    char buffer[8] = {};
    // Eight bytes from offset 4 of "header1234data!" are "er1234da". A read at 15, exactly the
    // size, returns 0 and not an error.
    EXPECT_EQ(file.ReadAt(4, buffer, 8), 8);
    EXPECT_EQ(std::string(buffer, 8), "er1234da");
    EXPECT_EQ(file.ReadAt(15, buffer, 8), 0);
    // The file is still open here, so what was written must already be visible to another reader.
    EXPECT_EQ(testing_support::ReadFile(path), "header1234data!");
    BFile closed;
    EXPECT_EQ(closed.ReadAt(0, buffer, 1), B_FILE_ERROR);
    EXPECT_EQ(closed.GetSize(&size), B_FILE_ERROR);
}

TEST(File, OpenModes)
{
    TemporaryFolder folder;
    std::string path = folder / "made";
    // Opening for reading does not create the file. B_CREATE_FILE does so in the block below, and
    // with B_FAIL_IF_EXISTS added, the file that is then there becomes an error.
    EXPECT_EQ(BFile(path.c_str(), B_READ_ONLY).InitCheck(), B_NO_INIT);
    {
        BFile created(path.c_str(), B_READ_WRITE | B_CREATE_FILE);
        ASSERT_EQ(created.InitCheck(), B_OK);
        EXPECT_EQ(created.Write("hello", 5), 5);
    }
    EXPECT_EQ(testing_support::ReadFile(path), "hello");
    EXPECT_EQ(BFile(path.c_str(), B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS).InitCheck(), B_NO_INIT);
    {
        // Opening with B_ERASE_FILE empties the file without a single write. The block ends the
        // object's life before the contents are checked.
        BFile erased(path.c_str(), B_WRITE_ONLY | B_ERASE_FILE);
        ASSERT_EQ(erased.InitCheck(), B_OK);
        EXPECT_FALSE(erased.IsReadable());
    }
    EXPECT_EQ(testing_support::ReadFile(path), "");
    // A folder cannot be opened for writing; nothing is set up.
    EXPECT_EQ(BFile(folder.Path().c_str(), B_READ_WRITE).InitCheck(), B_NO_INIT);
    BFile unset;
    EXPECT_EQ(unset.InitCheck(), B_NO_INIT);
    char byte;
    // A negative result keeps a read from an unopened file apart from the 0 that means the end of
    // a file.
    EXPECT_LT(unset.Read(&byte, 1), 0);
}

// SetTo returns the cause of the failure, while InitCheck afterwards says just B_NO_INIT. A caller
// that wants to tell the user why must keep what SetTo returned.
TEST(File, AFailedOpenSaysWhyWhileInitCheckSaysNoInit)
{
    TemporaryFolder folder;
    testing_support::WriteFile(folder / "there", "");
    struct Case {
        std::string path;
        uint32 mode;
        status_t why;
    };
    const Case cases[] = {
        { folder / "missing", B_READ_ONLY, B_ENTRY_NOT_FOUND },
        { folder / "there/below", B_READ_ONLY, B_NOT_A_DIRECTORY },
        { folder.Path(), B_READ_WRITE, B_IS_A_DIRECTORY },
        { folder / "there", B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS, B_FILE_EXISTS },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.path);
        BFile file;
        EXPECT_EQ(file.SetTo(test.path.c_str(), test.mode), test.why);
        EXPECT_EQ(file.InitCheck(), B_NO_INIT);
    }
}

TEST(FindDirectory, SettingsFollowTheBaseDirectoryRules)
{
    TemporaryFolder folder;
    // Whether the variable was set is kept apart from its value, so that an unset variable is not
    // put back as an empty one.
    bool hadConfig = std::getenv("XDG_CONFIG_HOME") != nullptr;
    std::string savedConfig = hadConfig ? std::getenv("XDG_CONFIG_HOME") : "";
    std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    // Neither of the two levels exists yet, so the check for existence below shows that
    // find_directory makes the whole chain.
    std::string config = folder / "config/deeper";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    BPath path;
    ASSERT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &path), B_OK);
    EXPECT_EQ(std::string(path.Path()), config);
    EXPECT_TRUE(testing_support::Exists(config));

    setenv("HOME", folder.Path().c_str(), 1);
    // A relative value is passed over, and the answer falls back to ".config" under HOME, just as
    // it does further down when the variable is unset.
    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    ASSERT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &path), B_OK);
    EXPECT_EQ(std::string(path.Path()), folder / ".config");
    unsetenv("XDG_CONFIG_HOME");
    ASSERT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &path), B_OK);
    EXPECT_EQ(std::string(path.Path()), folder / ".config");
    ASSERT_EQ(find_directory(B_USER_DIRECTORY, &path), B_OK);
    EXPECT_EQ(std::string(path.Path()), folder.Path());

    // If the variable was unset at the start, nothing is needed here: the unsetenv above has
    // already left it so.
    if (hadConfig)
        setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    setenv("HOME", savedHome.c_str(), 1);
}
