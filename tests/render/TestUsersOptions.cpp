// The user's own POV-Ray options and INI scenes, through the runner with the
// real POV-Ray 3.7, in folders as a user has them: the arguments the runner
// gives, what POV-Ray writes, and what the program then shows of it (the
// image, the frames it reports), with POV-Ray's error file read from the
// folder POV-Ray really writes it to and nothing of the run's own left
// anywhere.
#include "render/Scenecaster.h"

#include "CapturedOutput.h"
#include "RenderTesting.h"
#include "RunFiles.h"
#include "ScopedVariable.h"
#include "TestFiles.h"
#include "TestScenes.h"
#include "Watchdog.h"
#include "WrittenFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>

using namespace render_testing;
using testing_support::ScopedVariable;
using testing_support::TemporaryFolder;
using testing_support::Watchdog;

namespace fs = std::filesystem;

namespace {

const char* const Ball = testing_support::MovingBallScene;

const char* const Broken = "#version 3.7;\nsphere { 0, 1 pigment { rgb 1 } foo }\n";

// Puts the folders in place of their marks ({scenes}, {out}...).
std::string Placed(std::string text, const std::map<std::string, std::string>& places)
{
    for (const auto& [mark, path] : places) {
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + path.size()))
            text.replace(at, mark.size(), path);
    }
    return text;
}

std::string Normal(const std::string& path)
{
    return path.empty() ? path : fs::path(path).lexically_normal().string();
}

// The arguments of the runner's trace, argv[0] first.
std::vector<std::string> TracedArguments(const std::string& out)
{
    std::vector<std::string> arguments;
    static const std::regex line(R"re(^argv\[\d+\] = "(.*)"$)re");
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        std::string text = out.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::smatch match;
        if (std::regex_match(text, match, line))
            arguments.push_back(match[1]);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return arguments;
}

// A user's home, the scene deep in it, and output folders: one beside the
// scene's project, whose path POV-Ray 3.7 cannot read as it stands, and one
// of plain letters.
class UsersOptions : public testing::Test {
protected:
    UsersOptions()
        : home("HOME", root.Path())
    {
        fs::create_directories(scenes);
        fs::create_directories(out + "/out dir");
        fs::create_directories(root / "Mes Scènes/projet été 2024/renders");
        fs::create_directories(plain / "out dir");
        testing_support::WriteFile(scene, Ball);
        places = { { "{scenes}", scenes }, { "{out}", out }, { "{plain}", plain.Path() }, { "{root}", root.Path() } };
        runner.SetFilename(scene.c_str());
        runner.SetWidth(32);
        runner.SetHeight(24);
    }

    std::vector<std::string> Watched() const { return { root.Path(), plain.Path() }; }

    struct Run {
        status_t status = B_ERROR;
        std::vector<std::string> arguments;
        std::vector<std::string> frames;
        std::set<std::string> written;
    };

    Run Render()
    {
        Run run;
        testing_support::FileMarks before = testing_support::MarksUnder(Watched());
        Listening listening(runner);
        std::vector<status_t> reports;
        testing_support::Output output = testing_support::Captured([&] {
            EXPECT_EQ(runner.Start(), 0);
            reports = listening->WaitForReports(1);
        });
        run.status = reports.empty() ? B_ERROR : reports.front();
        run.arguments = TracedArguments(output.out);
        run.frames = listening->FramesReported();
        run.written = testing_support::WrittenSince(before, Watched());
        return run;
    }

    Watchdog watchdog { "the user's options", std::chrono::seconds(170) };
    TemporaryFolder root;
    TemporaryFolder plain { "/tmp" };
    ScopedVariable home;
    ScopedVariable path { "PATH", "/usr/bin:/bin" };
    std::string scenes = root / "Mes Scènes/projet été 2024/balle";
    std::string out = root / "Mes Scènes/projet été 2024/sorties";
    std::string scene = scenes + "/ball.pov";
    std::map<std::string, std::string> places;
    Scenecaster runner;
};

}

TEST_F(UsersOptions, WhatTheOptionsAskForIsRenderedShownAndItsErrorsRead)
{
    testing_support::WriteFile(scenes + "/outer.ini", "Output_File_Name=outer\ninner.ini\n");
    testing_support::WriteFile(scenes + "/inner.ini", "Output_File_Name=inner\n");
    struct Row {
        const char* text;
        // The arguments the words make, after the runner's twelve.
        std::vector<std::string> arguments;
        std::set<std::string> written;
        // What the program shows: the image (of the last frame); the
        // frames it reports.
        std::string shown;
        std::vector<std::string> frames;
    };
    const std::vector<Row> rows = {
        // A name POV-Ray would garble goes the way from the scene's folder.
        { "\"+O{out}/out dir/x.png\"", { "+O\"../sorties/out dir/x.png\"" }, { "{out}/out dir/x.png" },
            "{out}/out dir/x.png", {} },
        { "+O\"{plain}/out dir/\"", { "+O\"{plain}/out dir/\"" }, { "{plain}/out dir/ball.png" },
            "{plain}/out dir/ball.png", {} },
        { "+O'{out}/out dir/'", { "+O\"../sorties/out dir/\"" }, { "{out}/out dir/ball.png" },
            "{out}/out dir/ball.png", {} },
        // Unquoted, the blank ends the option: a name, and a library folder.
        { "+O{plain}/out dir/", { "+O{plain}/out", "dir/" }, { "{plain}/out.png" }, "{plain}/out.png", {} },
        { "+O../renders/", { "+O../renders/" }, { "{root}/Mes Scènes/projet été 2024/renders/ball.png" },
            "{root}/Mes Scènes/projet été 2024/renders/ball.png", {} },
        { "Output_File_Name=\"{out}/out dir/named.png\"", { "Output_File_Name=\"../sorties/out dir/named.png\"" },
            { "{out}/out dir/named.png" }, "{out}/out dir/named.png", {} },
        { "Output_File_Name=", { "Output_File_Name=" }, { "{scenes}/ball.png" }, "{scenes}/ball.png", {} },
        { "+Onamed", { "+Onamed" }, { "{scenes}/named.png" }, "{scenes}/named.png", {} },
        { "+FN16", { "+FN16" }, { "{scenes}/ball.png" }, "{scenes}/ball.png", {} },
        { "+FJ", { "+FJ" }, { "{scenes}/ball.jpg" }, "{scenes}/ball.jpg", {} },
        { "+KFI1 +KFF3", { "+KFI1", "+KFF3" }, { "{scenes}/ball1.png", "{scenes}/ball2.png", "{scenes}/ball3.png" },
            "{scenes}/ball3.png", { "1 of 3", "2 of 3", "3 of 3" } },
        { "+KFI1 +KFF12 +SF3 +EF5", { "+KFI1", "+KFF12", "+SF3", "+EF5" },
            { "{scenes}/ball03.png", "{scenes}/ball04.png", "{scenes}/ball05.png" }, "{scenes}/ball05.png",
            { "1 of 3", "2 of 3", "3 of 3" } },
        // Frames a step apart are told as the frames rendered.
        { "+KFF6 +STP2", { "+KFF6", "+STP2" }, { "{scenes}/ball1.png", "{scenes}/ball3.png", "{scenes}/ball5.png" },
            "{scenes}/ball5.png", { "1 of 3", "2 of 3", "3 of 3" } },
        { "+KFI1 +KFF2 \"+O{out}/out dir/\"", { "+KFI1", "+KFF2", "+O\"../sorties/out dir/\"" },
            { "{out}/out dir/ball1.png", "{out}/out dir/ball2.png" }, "{out}/out dir/ball2.png", { "1 of 2", "2 of 2" } },
        { "+SR10 +ER20", { "+SR10", "+ER20" }, { "{scenes}/ball.png" }, "{scenes}/ball.png", {} },
        // No image asked for: none shown, and none taken for this run's.
        { "-F", { "-F" }, {}, "", {} },
        // What a nested INI does is POV-Ray's to find out: it renders as
        // POV-Ray does, and nothing here claims to know its image.
        { "outer.ini", { "outer.ini" }, { "{scenes}/inner.png" }, "", {} },
    };
    for (const Row& row : rows) {
        std::string text = Placed(row.text, places);
        SCOPED_TRACE(text);
        testing_support::WriteFile(scene, Ball);
        runner.SetExtraOptions(text.c_str());
        Run run = Render();
        ASSERT_EQ(run.status, B_OK) << runner.GetLastErrorMsg() << runner.GetConsoleTail();
        ASSERT_GE(run.arguments.size(), 12u);
        std::vector<std::string> expected;
        for (const std::string& argument : row.arguments)
            expected.push_back(Placed(argument, places));
        EXPECT_EQ(std::vector<std::string>(run.arguments.begin() + 12, run.arguments.end()), expected);
        std::set<std::string> written;
        for (const std::string& file : row.written)
            written.insert(Placed(file, places));
        EXPECT_EQ(run.written, written) << runner.GetConsoleTail();
        EXPECT_EQ(Normal(runner.GetLastImage()), Normal(Placed(row.shown, places)));
        EXPECT_EQ(runner.LastRunAskedForAnImage(), std::string(row.text) != "-F");
        EXPECT_EQ(run.frames, row.frames);

        // The same options on a scene that fails: POV-Ray's words are read
        // from wherever these options made it write them, and nothing is
        // left there.
        testing_support::WriteFile(scene, Broken);
        Run failed = Render();
        EXPECT_EQ(failed.status, 1);
        EXPECT_TRUE(runner.LastErrorIsPovRays());
        EXPECT_NE(runner.GetLastErrorMsg().find("Parse Error"), std::string::npos)
            << runner.GetLastErrorMsg() << runner.GetConsoleTail();
        EXPECT_TRUE(failed.written.empty()) << *failed.written.begin();
        EXPECT_EQ(runner.GetLastImage(), "");
        for (const std::string& file : written)
            testing_support::RemoveTree(file);
    }
    EXPECT_EQ(testing_support::EntriesOf(scenes), std::vector<std::string>({ "ball.pov", "inner.ini", "outer.ini" }));
}

TEST_F(UsersOptions, ASampleIniRendersTheFramesPovRayRendersForIt)
{
    // Debian's clock animation, copied twice into the user's folders: one
    // copy rendered by POV-Ray as "povray clockd.ini" with the same size,
    // one chosen in the window.
    std::string byHand = root / "Mes Scènes/horloge à la main";
    std::string chosen = root / "Mes Scènes/horloge";
    for (const std::string& folder : { byHand, chosen }) {
        fs::create_directories(folder);
        for (const char* leaf : { "clockd.ini", "clockd.pov" })
            fs::copy_file(std::string("/usr/share/doc/povray/examples/animations/clockd/") + leaf, folder + "/" + leaf);
    }
    testing_support::FileMarks before = testing_support::MarksUnder({ byHand });
    testing_support::Captured([&] {
        EXPECT_EQ(std::system(("cd \"" + byHand + "\" && " + "/usr/bin/povray clockd.ini +W32 +H24 -D >/dev/null 2>&1")
                                  .c_str()),
            0);
    });
    std::set<std::string> povRays;
    for (const std::string& file : testing_support::WrittenSince(before, { byHand }))
        povRays.insert(fs::path(file).filename().string());
    ASSERT_EQ(povRays.size(), 20u);

    runner.SetFilename((chosen + "/clockd.ini").c_str());
    Run run = Render();
    ASSERT_EQ(run.status, B_OK) << runner.GetLastErrorMsg() << runner.GetConsoleTail();
    // POV-Ray reads the INI itself, in its folder, and then the window's
    // choices: the size the user chose, and what always goes.
    ASSERT_EQ(run.arguments.size(), 9u);
    EXPECT_EQ(std::vector<std::string>(run.arguments.begin() + 1, run.arguments.begin() + 8),
        std::vector<std::string>({ "clockd.ini", "+W32", "+H24", "-P", "-D", "+B", run.arguments[7] }));
    EXPECT_EQ(run.arguments[7].rfind("+GF.povrayfatal-", 0), 0u);
    EXPECT_EQ(run.arguments[8], "+L.");
    std::set<std::string> ours;
    for (const std::string& file : run.written)
        ours.insert(fs::path(file).filename().string());
    EXPECT_EQ(ours, povRays);
    EXPECT_EQ(runner.GetLastImage(), chosen + "/clockd20.png");
    ASSERT_EQ(run.frames.size(), 20u);
    EXPECT_EQ(run.frames.back(), "20 of 20");
    EXPECT_EQ(runner.GetLastRunFolder(), chosen);

    // The user's own frames win over the INI's.
    runner.SetExtraOptions("+SF5 +EF8");
    run = Render();
    ASSERT_EQ(run.status, B_OK) << runner.GetLastErrorMsg();
    EXPECT_EQ(run.written, std::set<std::string>({ chosen + "/clockd05.png", chosen + "/clockd06.png",
                               chosen + "/clockd07.png", chosen + "/clockd08.png" }));
    EXPECT_EQ(runner.GetLastImage(), chosen + "/clockd08.png");
    EXPECT_EQ(run.frames, std::vector<std::string>({ "1 of 4", "2 of 4", "3 of 4", "4 of 4" }));
}

TEST_F(UsersOptions, AnIniSceneKeepsWhatTheWindowLeftUntouchedAndWritesWhereItSays)
{
    // Its own size, and an image in a folder whose path POV-Ray would
    // garble, said as it stands.
    std::string folder = root / "Mes Scènes/réglages";
    fs::create_directories(folder);
    testing_support::WriteFile(folder + "/ball.pov", Ball);
    testing_support::WriteFile(folder + "/petit.ini",
        "Input_File_Name=ball.pov\nWidth=40\nHeight=30\nOutput_File_Name=" + out + "/out dir/petit.png\n");
    Scenecaster untouched;
    untouched.SetFilename((folder + "/petit.ini").c_str());
    Listening listening(untouched);
    testing_support::FileMarks before = testing_support::MarksUnder(Watched());
    std::vector<status_t> reports;
    testing_support::Output output = testing_support::Captured([&] {
        EXPECT_EQ(untouched.Start(), 0);
        reports = listening->WaitForReports(1);
    });
    ASSERT_EQ(reports, std::vector<status_t>({ B_OK })) << untouched.GetLastErrorMsg() << untouched.GetConsoleTail();
    std::string image = out + "/out dir/petit.png";
    EXPECT_EQ(testing_support::WrittenSince(before, Watched()), std::set<std::string>({ image }));
    EXPECT_EQ(untouched.GetLastImage(), image);
    ImageSize size = PngSize(image);
    EXPECT_EQ(size.width, 40u);
    EXPECT_EQ(size.height, 30u);
    std::vector<std::string> arguments = TracedArguments(output.out);
    ASSERT_EQ(arguments.size(), 8u);
    EXPECT_EQ(arguments[1], "petit.ini");
    // No way from the INI's folder to the image's is plain ASCII: a link
    // of the run's own, gone with it.
    EXPECT_EQ(arguments[2].rfind("Output_File_Name=", 0), 0u);
    EXPECT_TRUE(testing_support::IsAscii(arguments[2])) << arguments[2];
    std::string link = arguments[2].substr(std::string("Output_File_Name=").size());
    EXPECT_FALSE(testing_support::Exists(link.substr(0, link.rfind('/'))));
    EXPECT_EQ(std::vector<std::string>(arguments.begin() + 3, arguments.begin() + 6),
        std::vector<std::string>({ "-P", "-D", "+B" }));
    // The needs of the render are those of the INI's size and folder.
    Scenecaster::RenderPlan plan = untouched.GetRenderPlan();
    EXPECT_EQ(plan.width, 40);
    EXPECT_EQ(plan.height, 30);
    EXPECT_EQ(plan.writeFolder, out + "/out dir");
}

TEST_F(UsersOptions, AStopLeavesNoRenderStateWhereTheOptionsSentTheImage)
{
    // POV-Ray keeps the state of the frame it renders beside that frame's
    // image, named after it: here in another folder, under the user's name.
    testing_support::WriteFile(scene, testing_support::SlowScene);
    runner.SetWidth(4000);
    runner.SetHeight(4000);
    std::string folder = out + "/out dir";
    runner.SetExtraOptions(("+KFI1 +KFF3 \"+O" + folder + "/named\"").c_str());
    Listening listening(runner);
    testing_support::Captured([&] {
        ASSERT_EQ(runner.Start(), 0);
        WaitUntil([&] { return testing_support::Exists(folder + "/named1.pov-state"); });
        runner.Stop();
        WaitUntil([&] { return ProcessesIn("/usr/bin/povray", scenes).empty(); });
        WaitUntil([] { return find_thread("POV-Ray summoner") < 0; });
    });
    EXPECT_TRUE(listening->ReportsSoFar().empty());
    EXPECT_EQ(testing_support::EntriesOf(folder), std::vector<std::string>());
    EXPECT_EQ(testing_support::EntriesOf(scenes), std::vector<std::string>({ "ball.pov" }));
}
