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

const char* const Ball = R"(
#version 3.7;
global_settings { assumed_gamma 1.0 }
camera { location <0, 0, -3> look_at 0 }
light_source { <2, 4, -3> color rgb 1 }
sphere { <clock, 0, 0>, 1 pigment { color rgb <0.6, 0.8, 1> } }
)";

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
