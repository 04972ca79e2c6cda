// The user's own POV-Ray options on a real Slurm cluster, with the real
// POV-Ray: the table of options rendered on this computer and then as a job
// gives the same files under the same names, pixel for pixel; or the job is
// refused before anything is submitted, in a sentence that names the option
// as the user typed it. And one of Debian's sample INI files, copied into a
// user's folder, renders the frames "povray file.ini" renders.
#include "render/Scenecaster.h"

#include "ClusterTesting.h"
#include "RunnerListener.h"
#include "ScopedVariable.h"
#include "SlurmCluster.h"
#include "TestFiles.h"
#include "TestScenes.h"
#include "Watchdog.h"
#include "WrittenFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using namespace cluster_testing;
using testing_support::ScopedVariable;
using testing_support::TemporaryFolder;
using testing_support::Watchdog;

namespace fs = std::filesystem;

namespace {

// Renders a scene on this computer and as a Slurm job with the same extra option text, then
// compares the files written and their pixels. The fixture owns the folders, the runner and its
// listener; Render marks the folders, starts the runner, waits for its report and returns it with
// the files written since. One test goes through options a job must honour, another through
// options it must refuse with nothing submitted, and the last compares a job made from an INI file
// with POV-Ray run directly.
constexpr auto ReportLimit = std::chrono::seconds(120);

// Fills in the marks of a table row, which is written before the test's folders have names. With
// {out} standing for /a/b, "+O{out}/x.png" becomes "+O/a/b/x.png". Text without a mark comes back
// unchanged.
std::string Placed(std::string text, const std::map<std::string, std::string>& places)
{
    for (const auto& [mark, path] : places) {
        // The search resumes after the path just put in, so a path that contained its own mark
        // could not loop for ever.
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + path.size()))
            text.replace(at, mark.size(), path);
    }
    return text;
}

// The order of the fields matters: the folders come before the strings built from them, HOME is
// replaced before the runner is constructed, and the listener, declared last, goes before the
// runner it listens to.
class OptionsOnTheCluster : public testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_SLURM_CLUSTER();
        fs::create_directories(scenes);
        fs::create_directories(out + "/out dir");
        fs::create_directories(plain / "out dir");
        fs::create_directories(aside);
        testing_support::WriteFile(scene, AnimationScene());
        // Keys must match the marks in the tables letter for letter, as an unknown mark stays in
        // the text.
        places = { { "{scenes}", scenes }, { "{out}", out }, { "{plain}", plain.Path() } };
        runner.slurm->SetGatherer(Gatherer().c_str());
        runner.slurm->SetRecordFolder(records.c_str());
        runner.SetFilename(scene.c_str());
        runner.SetWidth(80);
        // The rows' numbers are chosen against 80 by 120: +SR200 lies outside the image, while
        // +SR40 +ER100 fits in it.
        runner.SetHeight(120);
        runner.slurm->SetTasks(3);
    }

    // Whole trees rather than the output folders, so that an image landing in the wrong place is
    // noticed too.
    std::vector<std::string> Watched() const { return { work.Path(), plain.Path() }; }

    struct Run {
        DoneReport done;
        std::set<std::string> written;
    };

    // Uses EXPECT and ADD_FAILURE because gtest's ASSERT macros need a function returning void. If
    // no report comes in time, the test is marked failed and the report in the result stays as
    // constructed.
    Run Render(bool onCluster)
    {
        Run run;
        runner.SetRenderOn(onCluster ? RenderOn::SlurmCluster : RenderOn::ThisComputer);
        // The marks and the forgetting must both come before Start, or files and reports of the
        // render before could be taken for this one's.
        testing_support::FileMarks before = testing_support::MarksUnder(Watched());
        listener->Forget();
        EXPECT_EQ(runner.Start(), 0);
        std::optional<DoneReport> done = listener->WaitForDone(ReportLimit);
        if (!done)
            ADD_FAILURE() << "no report of the render's end";
        else
            run.done = *done;
        run.written = testing_support::WrittenSince(before, Watched());
        return run;
    }

    // Nothing of a job is left anywhere: no job folder, no task's
    // fatal-error file, no band, and no POV-Ray of it.
    void ExpectNothingOfAJobLeft()
    {
        for (const std::string& folder : { scenes, out + "/out dir", plain / "out dir" }) {
            for (const char* prefix : { ".scenecaster-job-", ".scenecaster-fatal-", ".scenecaster-band-", ".povrayfatal" })
                EXPECT_EQ(Entries(folder, prefix), std::vector<std::string> {}) << folder << " " << prefix;
        }
        EXPECT_TRUE(PovRaysWith(work.Path()).empty());
    }

    Watchdog watchdog { "options on the cluster", std::chrono::seconds(600) };
    TemporaryFolder work;
    // Outside work, so that its path has none of the accented folder names that scenes and out
    // carry.
    TemporaryFolder plain { "/tmp" };
    std::string home = work / "home";
    ScopedVariable homeVariable { "HOME", home };
    std::string scenes = work / "Mes Scènes/projet été 2024/balle";
    // A sibling of scenes: the accents lie in the part both share, and the way from one to the
    // other, ../sorties, is plain ASCII.
    std::string out = work / "Mes Scènes/projet été 2024/sorties";
    std::string aside = work / "aside";
    std::string records = work / "records";
    std::string scene = scenes + "/ball.pov";
    std::map<std::string, std::string> places;
    cluster_testing::RunnerWithSlurm runner;
    ListeningToRunner listener { runner };
};

}

TEST_F(OptionsOnTheCluster, AJobWritesTheFilesARenderHereWritesForTheUsersOptions)
{
    struct Row {
        const char* text;
        std::set<std::string> written;  // the same here and on the cluster
        std::string shown;              // the image the program shows
    };
    // Frame numbers are padded to the digits of the final frame: +KFF4 gives ball1.png, but +KFF12
    // gives ball03.png even when just frames 3 to 5 are rendered. Fractions count against the
    // height, so +SR0.25 of 120 rows is row 30.
    const std::vector<Row> rows = {
        { "\"+O{out}/out dir/x.png\"", { "{out}/out dir/x.png" }, "{out}/out dir/x.png" },
        { "+O\"{plain}/out dir/\"", { "{plain}/out dir/ball.png" }, "{plain}/out dir/ball.png" },
        { "Output_File_Name=\"{out}/out dir/named.png\"", { "{out}/out dir/named.png" }, "{out}/out dir/named.png" },
        { "Output_File_Name=", { "{scenes}/ball.png" }, "{scenes}/ball.png" },
        { "+FN16", { "{scenes}/ball.png" }, "{scenes}/ball.png" },
        // The user's size and rows are planned for: the bands are those of
        // the rows rendered, and the rows outside stay black.
        { "+H96", { "{scenes}/ball.png" }, "{scenes}/ball.png" },
        { "+SR40 +ER100", { "{scenes}/ball.png" }, "{scenes}/ball.png" },
        { "+SR0.25 +ER0.9 +SC10 +EC70", { "{scenes}/ball.png" }, "{scenes}/ball.png" },
        // A still made an animation by the words, and a subset of frames.
        { "+KFI1 +KFF4", { "{scenes}/ball1.png", "{scenes}/ball2.png", "{scenes}/ball3.png", "{scenes}/ball4.png" },
            "{scenes}/ball4.png" },
        { "+KFI1 +KFF12 +SF3 +EF5", { "{scenes}/ball03.png", "{scenes}/ball04.png", "{scenes}/ball05.png" },
            "{scenes}/ball05.png" },
        { "+KFI1 +KFF4 +KC \"+O{out}/out dir/named.png\"",
            { "{out}/out dir/named1.png", "{out}/out dir/named2.png", "{out}/out dir/named3.png",
                "{out}/out dir/named4.png" },
            "{out}/out dir/named4.png" },
    };
    for (const Row& row : rows) {
        std::string text = Placed(row.text, places);
        SCOPED_TRACE(text);
        watchdog.Stage(text);
        runner.SetExtraOptions(text.c_str());
        std::set<std::string> written;
        for (const std::string& file : row.written)
            written.insert(Placed(file, places));

        // The render here is checked against the table first, since it then serves as the
        // reference for the job.
        Run here = Render(false);
        ASSERT_EQ(here.done.status, B_OK) << here.done.error;
        ASSERT_EQ(here.written, written);
        // Moved away, not copied, so the job has to write the files itself. The names within a row
        // differ, so one flat folder holds them.
        for (const std::string& file : written)
            fs::rename(file, aside + "/" + fs::path(file).filename().string());

        Run there = Render(true);
        ASSERT_EQ(there.done.status, B_OK) << there.done.error;
        EXPECT_EQ(there.written, written);
        EXPECT_EQ(there.done.image, Placed(row.shown, places));
        for (const std::string& file : written) {
            std::string rendered = aside + "/" + fs::path(file).filename().string();
            EXPECT_EQ(DifferingPixels(file, rendered), 0) << file;
            // The first 26 bytes of a PNG are the signature (8), the chunk's length and type (8),
            // width and height (8), bit depth and colour type (2). This catches a +FN16 image that
            // came back with 8 bits.
            EXPECT_EQ(testing_support::ReadFile(file).substr(0, 26), testing_support::ReadFile(rendered).substr(0, 26))
                << file;
            // Several rows write the same ball.png, so both copies go before the next row.
            fs::remove(file);
            fs::remove(rendered);
        }
        ExpectNothingOfAJobLeft();
    }
}

TEST_F(OptionsOnTheCluster, WhatAJobCouldNotHonourIsSaidBeforeAnythingIsSubmitted)
{
    // One INI file naming another, for the outer.ini row. Both are written before Render takes its
    // marks, so they don't count as written by the run.
    testing_support::WriteFile(scenes + "/outer.ini", "Output_File_Name=outer\ninner.ini\n");
    testing_support::WriteFile(scenes + "/inner.ini", "Output_File_Name=inner\n");
    struct Row {
        const char* text;
        std::string said;  // the start of the alert's text
    };
    // These beginnings are not passed through Placed, so a sentence that quotes a path under {out}
    // is cut off before it. In "+KFF6 +STP2" the sentence must name the second option alone.
    const std::vector<Row> rows = {
        { "-F", "The option -F cannot be honoured on a cluster" },
        { "+O-", "The option +O- cannot be honoured on a cluster" },
        { "outer.ini", "The option outer.ini cannot be honoured on a cluster: the INI file it names" },
        { "Pre_Scene_Command=true", "The option Pre_Scene_Command=true cannot be honoured on a cluster: it runs a command" },
        { "+C", "The option +C cannot be honoured on a cluster" },
        { "+Iother.pov", "The option +Iother.pov cannot be honoured on a cluster" },
        { "+KFF6 +STP2", "The option +STP2 cannot be honoured on a cluster" },
        { "+SR200", "POV-Ray refuses the rows and columns +SR200 of an image 80 by 120 pixels" },
        { "+GF'my errors.txt'", "The option +GF'my errors.txt' names POV-Ray's error file" },
        { "+Zgarbage", "POV-Ray 3.7 does not take the option +Zgarbage" },
        // A name POV-Ray would garble, that no way from the scene's folder
        // makes plain; and one whose own letters it would garble.
        { "\"+O/tmp/Bilder für Oma/x.png\"", "POV-Ray cannot be given /tmp/Bilder für Oma/x.png (\"+O/tmp/Bilder" },
        { "\"+O{out}/out dir/Bild für Oma.png\"", "POV-Ray 3.7 cannot be given \"+O" },
    };
    // The folder exists, so its absence cannot be the reason for the refusal. It lies outside the
    // temporary folders and is removed by hand below; the loop uses EXPECT, so a failed check does
    // not skip that.
    fs::create_directories("/tmp/Bilder für Oma");
    for (const Row& row : rows) {
        std::string text = Placed(row.text, places);
        SCOPED_TRACE(text);
        runner.SetExtraOptions(text.c_str());
        Run run = Render(true);
        EXPECT_EQ(run.done.status, B_BAD_VALUE);
        EXPECT_FALSE(run.done.povRays);
        // rfind from position 0 can match at the start alone, so this tests a prefix.
        EXPECT_EQ(run.done.error.rfind(row.said, 0), 0u) << run.done.error;
        EXPECT_TRUE(run.written.empty());
        EXPECT_TRUE(listener->Progress().empty());
        // With -h squeue prints no header, so no jobs means empty output.
        EXPECT_EQ(Slurm({ "squeue", "-h", "-n", "scenecaster", "-o", "%i" }), "");
        ExpectNothingOfAJobLeft();
    }
    fs::remove_all("/tmp/Bilder für Oma");
}

TEST_F(OptionsOnTheCluster, ASampleIniRendersOnTheClusterTheFramesPovRayRendersForIt)
{
    std::string byHand = work / "Mes Scènes/horloge à la main";
    std::string chosen = work / "Mes Scènes/horloge";
    for (const std::string& folder : { byHand, chosen }) {
        fs::create_directories(folder);
        for (const char* leaf : { "clockd.ini", "clockd.pov" })
            fs::copy_file(std::string("/usr/share/doc/povray/examples/animations/clockd/") + leaf, folder + "/" + leaf);
    }
    testing_support::FileMarks before = testing_support::MarksUnder({ byHand });
    // Run from inside the folder, so the bare INI name is found there. The size must equal the one
    // given to the runner below, or the pixels could not be compared.
    ASSERT_EQ(std::system(("cd \"" + byHand + "\" && /usr/bin/povray clockd.ini +W32 +H24 -D >/dev/null 2>&1").c_str()), 0);
    std::set<std::string> povRays = testing_support::WrittenSince(before, { byHand });
    // Makes sure the reference is complete before the job is measured against it.
    ASSERT_EQ(povRays.size(), 20u);

    runner.SetFilename((chosen + "/clockd.ini").c_str());
    runner.SetWidth(32);
    runner.SetHeight(24);
    runner.slurm->SetTasks(4);
    Run run = Render(true);
    ASSERT_EQ(run.done.status, B_OK) << run.done.error;
    EXPECT_EQ(run.done.image, chosen + "/clockd20.png");
    // Equal counts show up an extra frame, which the loop over POV-Ray's own files would miss.
    ASSERT_EQ(run.written.size(), povRays.size());
    for (const std::string& file : povRays) {
        std::string leaf = fs::path(file).filename().string();
        EXPECT_EQ(DifferingPixels(chosen + "/" + leaf, file), 0) << leaf;
    }
    std::vector<TasksReported> progress = listener->Progress();
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back().frames, 20);
    EXPECT_EQ(progress.back().tasks, 4);
}
