// The runner against the real POV-Ray 3.7 in folders as a user has them:
// names POV-Ray cannot read, a folder made read-only during a render, a
// scene deleted while it is the current one, an animation that fails in a
// later frame, and what earlier runs of other copies of the program left.
#include "povray/PovRayErrorPlace.h"
#include "render/FramePoolPlan.h"
#include "render/Scenecaster.h"

#include "CapturedOutput.h"
#include "RenderTesting.h"
#include "RunFiles.h"
#include "ScopedVariable.h"
#include "StandIn.h"
#include "TestFiles.h"
#include "TestScenes.h"
#include "Watchdog.h"

#include "kit/kernel/OS.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <regex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace render_testing;
using testing_support::EntriesOf;
using testing_support::Exists;
using testing_support::ScopedVariable;
using testing_support::TemporaryFolder;
using testing_support::Watchdog;
using testing_support::WriteFile;

namespace {

const char* const PovRay = "/usr/bin/povray";

// A scene that uses an include file beside it, and one of a library.
const char* const WithIncludes = R"(
#include "beside.inc"
#include "library.inc"
camera { location <0, 0, -3> look_at 0 }
light_source { <2, 4, -3> color rgb 1 }
sphere { 0, 1 pigment { color Beside } finish { Shine } }
)";

class InRealFolders : public testing::Test {
protected:
    InRealFolders() { std::filesystem::create_directories(home); }

    // Renders to the end and gives the status the target was told.
    status_t Render(Scenecaster& runner)
    {
        Listening listening(runner);
        std::vector<status_t> reports;
        testing_support::Captured([&] {
            ASSERT_EQ(runner.Start(), 0);
            reports = listening->WaitForReports(1);
        });
        return reports.empty() ? B_ERROR : reports.front();
    }

    // A folder of the home folder, made with the folders above it.
    std::string Folder(const std::string& relative)
    {
        std::string folder = home + "/" + relative;
        std::filesystem::create_directories(folder);
        return folder;
    }

    Watchdog watchdog { "in real folders", std::chrono::seconds(150) };
    TemporaryFolder root;
    std::string home = root / "home/Jürgen Müller";
    ScopedVariable homeVariable { "HOME", home };
    ScopedVariable path { "PATH", "/usr/bin:/bin" };
};

}

TEST_F(InRealFolders, PathsPovRayCannotReadReachItByAWayItReads)
{
    // POV-Ray 3.7 reads no byte outside ASCII in a path: each of these
    // renders all the same, its includes found, its image where a render
    // in a plain folder puts it, and an error's place named by the file's
    // own path. Only a scene's own name must be one POV-Ray reads.
    std::string scenes = Folder("Szenen für den Garten");
    std::string library = Folder("Bibliothek/gemeinsame Stücke");
    std::string plain = Folder("../plain scenes");
    std::string outputHere = Folder("Szenen für den Garten/Bilder");
    TemporaryFolder elsewhere;
    std::string outputElsewhere = elsewhere / "Ausgabe für Oma";
    std::filesystem::create_directories(outputElsewhere);
    for (const std::string& folder : { scenes, plain }) {
        WriteFile(folder + "/beside.inc", "#declare Beside = rgb <1, 0.6, 0.2>;\n");
        WriteFile(folder + "/library.inc", "#declare Shine = finish { phong 0.8 }\n");
    }
    WriteFile(library + "/library.inc", "#declare Shine = finish { phong 0.5 }\n");
    WriteFile(scenes + "/garden.pov", WithIncludes);
    WriteFile(scenes + "/broken.pov", "#include \"beside.inc\"\nsphere { 0, 1 pigment { color Beside }\n");
    WriteFile(plain + "/plain.pov", WithIncludes);
    WriteFile(plain + "/library only.pov",
        "#include \"library.inc\"\ncamera { location -3*z look_at 0 }\nsphere { 0, 1 finish { Shine } }\n");
    WriteFile(scenes + "/Gartenhäuschen.pov", WithIncludes);

    struct Case {
        const char* what;
        std::string scene;
        std::string library;  // empty: the scene's folder
        std::string output;   // empty: beside the scene
        std::string image;    // empty: the render fails
    };
    const std::vector<Case> cases = {
        { "the scene's folder", scenes + "/garden.pov", "", "", scenes + "/garden.png" },
        { "a library folder", plain + "/library only.pov", library, "", plain + "/library only.png" },
        { "an output folder below", scenes + "/garden.pov", "", outputHere, outputHere + "/garden.png" },
        { "an output folder elsewhere", scenes + "/garden.pov", "", outputElsewhere, outputElsewhere + "/garden.png" },
        { "an output folder from a plain one", plain + "/plain.pov", "", outputElsewhere,
            outputElsewhere + "/plain.png" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        Scenecaster runner;
        runner.SetFilename(test.scene.c_str());
        runner.SetWidth(32);
        runner.SetHeight(24);
        if (!test.library.empty())
            runner.SetLibraryPath(test.library.c_str());
        runner.SetOutputFolder(test.output.c_str());
        EXPECT_EQ(Render(runner), 0) << runner.GetLastErrorMsg() << runner.GetConsoleTail();
        EXPECT_EQ(runner.GetLastImage(), test.image);
        ImageSize size = PngSize(test.image);
        EXPECT_EQ(size.width, 32u);
        EXPECT_EQ(size.height, 24u);
    }
    // Nothing of the runs is left: no state, no error file, no links.
    EXPECT_EQ(EntriesOf(scenes), std::vector<std::string>({ "Bilder", "Gartenhäuschen.pov", "beside.inc", "broken.pov",
                                     "garden.png", "garden.pov", "library.inc" }));

    // An error's place is the file's own path, for Edit: reached from the
    // scene's folder, and through a link from a library folder elsewhere,
    // which POV-Ray names and the text does not.
    for (const std::string& libraryFolder : { std::string(), plain }) {
        SCOPED_TRACE(libraryFolder);
        Scenecaster broken;
        broken.SetFilename((scenes + "/broken.pov").c_str());
        if (!libraryFolder.empty())
            broken.SetLibraryPath(libraryFolder.c_str());
        EXPECT_EQ(Render(broken), 1);
        std::string text = broken.GetLastErrorMsg();
        std::optional<PovRayErrorPlace> place = PovRayErrorPlace::In(text);
        ASSERT_TRUE(place.has_value()) << text;
        EXPECT_EQ(place->PathFrom(broken.GetLastRunFolder()), scenes + "/broken.pov");
        EXPECT_EQ(place->line, 2);
        // A link: a folder of ten letters or digits in /tmp, and a number.
        EXPECT_FALSE(std::regex_search(text, std::regex("/tmp/scenecaster-[A-Za-z0-9]{10}/[0-9]+/"))) << text;
    }

    // A scene whose own name POV-Ray cannot read is not started, and the
    // user is told why.
    Scenecaster named;
    named.SetFilename((scenes + "/Gartenhäuschen.pov").c_str());
    EXPECT_EQ(Render(named), B_BAD_VALUE);
    EXPECT_EQ(named.GetLastErrorMsg(), "POV-Ray 3.7 cannot open Gartenhäuschen.pov: it reads no letter outside ASCII in "
                                       "a scene's name, though the folder may hold any. Rename the scene to render it.");
    EXPECT_FALSE(named.LastErrorIsPovRays());
    EXPECT_TRUE(ProcessesIn(PovRay, scenes).empty());
    EXPECT_FALSE(Exists(scenes + "/Gartenhäuschen.png"));
}

TEST_F(InRealFolders, ASceneDeletedSinceItWasChosenIsNamedByItsPath)
{
    std::string scenes = Folder("POV-Ray projects");
    std::string scene = scenes + "/gone.pov";
    WriteFile(scene, testing_support::GlassScene);
    Scenecaster runner;
    runner.SetFilename(scene.c_str());
    ASSERT_EQ(unlink(scene.c_str()), 0);
    EXPECT_NE(Render(runner), 0);
    EXPECT_EQ(runner.GetLastErrorMsg(),
        "The scene " + scene + " was no longer there: it was moved or deleted after it was chosen.");
    EXPECT_FALSE(runner.LastErrorIsPovRays());
    // No file of the program's own is named, nor left.
    EXPECT_EQ(EntriesOf(scenes), std::vector<std::string>());
}

TEST_F(InRealFolders, AnAnimationFailingInALaterFrameTellsPovRaysErrorAndItsPlace)
{
    std::string scenes = Folder("POV-Ray projects/animations");
    std::string scene = scenes + "/turning.pov";
    WriteFile(scene, "camera { location <0, 0, -3> look_at 0 }\n"
                     "light_source { <2, 4, -3> color rgb 1 }\n"
                     "sphere { 0, 1 pigment { color rgb 1 } }\n"
                     "#if (frame_number = 2)\n"
                     "  #error \"frame 2 fails\"\n"
                     "#end\n");
    Scenecaster runner;
    runner.SetFilename(scene.c_str());
    runner.SetWidth(32);
    runner.SetHeight(24);
    runner.SetAnimation(1, 3);
    EXPECT_EQ(Render(runner), 1);
    // POV-Ray's error, not its banner for appending to the file.
    std::string text = runner.GetLastErrorMsg();
    EXPECT_EQ(text.find("Appending"), std::string::npos) << text;
    EXPECT_NE(text.find("frame 2 fails"), std::string::npos) << text;
    std::optional<PovRayErrorPlace> place = PovRayErrorPlace::In(text);
    ASSERT_TRUE(place.has_value()) << text;
    EXPECT_EQ(place->PathFrom(runner.GetLastRunFolder()), scene);
    EXPECT_EQ(place->line, 5);
    // The other frames stay, as renders of them alone would leave them: the
    // first, and where a pool of POV-Rays rendered the animation, the last,
    // which another of its processes rendered meanwhile.
    std::vector<std::string> kept = { "turning.pov", "turning1.png" };
    if (FramePoolMachine::ThisComputer().cores > 1)
        kept.push_back("turning3.png");
    EXPECT_EQ(EntriesOf(scenes), kept);
}

TEST_F(InRealFolders, FatalErrorFilesOfRunsThatHaveEndedGoWithTheNextRenderInTheirFolder)
{
    std::string scenes = Folder("POV-Ray projects/kept");
    std::string scene = scenes + "/glass.pov";
    WriteFile(scene, testing_support::GlassScene);
    // The process of a copy that has ended: one that ran and was waited for.
    pid_t ended = fork();
    if (ended == 0)
        _exit(0);
    ASSERT_GT(ended, 0);
    waitpid(ended, nullptr, 0);
    ASSERT_FALSE(process_exists(ended));
    std::string endedLeaf = ".povrayfatal-" + std::to_string(ended) + "-3.txt";
    // And one of a POV-Ray of its pool.
    std::string endedPoolLeaf = ".povrayfatal-" + std::to_string(ended) + "-5-2.txt";
    // A copy still running (this one's parent), and an ended copy's file a
    // POV-Ray still writes (this test holds it open for writing).
    std::string livingLeaf = ".povrayfatal-" + std::to_string(getppid()) + "-1.txt";
    std::string livingPoolLeaf = ".povrayfatal-" + std::to_string(getppid()) + "-1-3.txt";
    std::string writtenLeaf = ".povrayfatal-" + std::to_string(ended) + "-4.txt";
    const std::vector<std::string> others = { "povrayfatal.txt", ".povrayfatal-x-1.txt", ".povrayfatal-12-.txt",
        ".povrayfatal-12-1-.txt", ".povrayfatal-12-1-2-3.txt", "notes.txt" };
    for (const std::string& leaf : others)
        WriteFile(scenes + "/" + leaf, "kept");
    WriteFile(scenes + "/" + endedLeaf, "Parse Error: of a run whose program has gone");
    WriteFile(scenes + "/" + endedPoolLeaf, "Parse Error: of a pool whose program has gone");
    WriteFile(scenes + "/" + livingLeaf, "");
    WriteFile(scenes + "/" + livingPoolLeaf, "");
    WriteFile(scenes + "/" + writtenLeaf, "");
    int written = open((scenes + "/" + writtenLeaf).c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(written, 0);

    Scenecaster runner;
    runner.SetFilename(scene.c_str());
    runner.SetWidth(32);
    runner.SetHeight(24);
    EXPECT_EQ(Render(runner), 0);
    close(written);
    std::vector<std::string> left = EntriesOf(scenes);
    EXPECT_EQ(std::count(left.begin(), left.end(), endedLeaf), 0);
    EXPECT_EQ(std::count(left.begin(), left.end(), endedPoolLeaf), 0);
    EXPECT_EQ(std::count(left.begin(), left.end(), livingLeaf), 1);
    EXPECT_EQ(std::count(left.begin(), left.end(), livingPoolLeaf), 1);
    EXPECT_EQ(std::count(left.begin(), left.end(), writtenLeaf), 1);
    for (const std::string& leaf : others)
        EXPECT_EQ(std::count(left.begin(), left.end(), leaf), 1) << leaf;

    // The next start of the program takes them away before any render.
    unlink((scenes + "/" + livingLeaf).c_str());
    WriteFile(scenes + "/" + endedLeaf, "");
    Scenecaster started;
    started.SweepLeftovers({ scenes });
    WaitUntil([&] { return !Exists(scenes + "/" + endedLeaf) && !Exists(scenes + "/" + writtenLeaf); });
    EXPECT_TRUE(Exists(scenes + "/povrayfatal.txt"));
}

TEST_F(InRealFolders, AFolderMadeReadOnlyDuringTheRenderIsSaidInOneSentenceAndKeepsNothingOfIt)
{
    // Run without the power to override permissions (as a user, or as root
    // through scripts/run-without-override): otherwise the folder stays
    // writable to POV-Ray whatever its mode says.
    std::string scenes = Folder("POV-Ray projects/protected");
    std::string probe = scenes + "/probe";
    ASSERT_EQ(chmod(scenes.c_str(), 0555), 0);
    bool writable = open(probe.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600) >= 0;
    ASSERT_EQ(chmod(scenes.c_str(), 0755), 0);
    if (writable)
        GTEST_SKIP() << "this process may write into folders without write permission";

    // A render of a few seconds on one thread.
    std::string scene = scenes + "/slow.pov";
    WriteFile(scene, testing_support::GlassScene);
    Scenecaster runner;
    runner.SetFilename(scene.c_str());
    runner.SetWidth(1280);
    runner.SetHeight(960);
    runner.SetThreads(1);
    Listening listening(runner);
    std::vector<status_t> reports;
    testing_support::Captured([&] {
        ASSERT_EQ(runner.Start(), 0);
        // POV-Ray renders once it keeps its render state.
        WaitUntil([&] { return Exists(scenes + "/slow.pov-state"); });
        ASSERT_EQ(chmod(scenes.c_str(), 0555), 0);
        reports = listening->WaitForReports(1);
    });
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_NE(runner.exitStatus, 0);
    EXPECT_EQ(runner.GetLastErrorMsg(),
        "The scene's folder " + scenes + " could not be written to when POV-Ray came to save the image. To render "
        "it elsewhere, choose a folder with More... \xE2\x86\x92 Folder.");
    EXPECT_FALSE(runner.LastErrorIsPovRays());
    // Neither the render state nor the run's error file stays, and the
    // folder keeps the mode it was given.
    EXPECT_EQ(EntriesOf(scenes), std::vector<std::string>({ "slow.pov" }));
    struct stat info;
    ASSERT_EQ(stat(scenes.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0555u);
    chmod(scenes.c_str(), 0755);
}
