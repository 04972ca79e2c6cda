// The reader held up against the real POV-Ray 3.7: texts of options as a
// user types them, the arguments the program passes for them, and what
// POV-Ray then does: the files it writes, or its refusal. The reader's own
// account of the run (its frames, image names, rows) must be what POV-Ray
// did. Also every switch and setting of the reader's table, and Debian's
// own sample INI files, copied into a user's folder.
//
// POV-Ray runs in the scene's folder, deep in a home whose folder names have
// blanks and letters beyond ASCII, with the scene named relatively (POV-Ray
// 3.7 garbles such letters in the names it is given, see Garbled). The
// program's own arguments come first, its usual twelve but for the paths,
// then the user's words, as the runner passes them.
#include "povray/PovRayArea.h"
#include "povray/PovRayFrames.h"
#include "povray/PovRayImageName.h"
#include "povray/PovRayIni.h"
#include "povray/PovRayOptionTable.h"
#include "povray/PovRayWords.h"

#include "base/Locations.h"

#include "ChildProcess.h"
#include "ScopedVariable.h"
#include "TestFiles.h"
#include "TestScenes.h"
#include "Watchdog.h"
#include "WrittenFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <map>
#include <set>
#include <sys/stat.h>

namespace fs = std::filesystem;
using testing_support::ScopedVariable;
using testing_support::TemporaryFolder;
using testing_support::Watchdog;

namespace {

const char* const Ball = testing_support::MovingBallScene;

// The program's own arguments before the user's words, as the runner gives
// them for a 32 by 24 render, the scene named from its folder.
const std::vector<std::string> ProgramArguments = { "+Iball.pov", "+W32", "+H24", "+Q9", "+A0.300000", "-P", "-D",
    "+B", "+FN" };

// Puts the actual folders in place of {scenes}, {out} and {root}.
std::string Placed(std::string text, const std::map<std::string, std::string>& places)
{
    for (const auto& [mark, path] : places) {
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + path.size()))
            text.replace(at, mark.size(), path);
    }
    return text;
}

struct PovRayRun {
    int status = -1;
    std::string console;
    std::set<std::string> written;
};

// Runs POV-Ray with the arguments in folder, and tells which files under
// the watched folders it wrote.
PovRayRun RunPovRay(const std::string& folder, const std::vector<std::string>& arguments,
    const std::vector<std::string>& watched)
{
    testing_support::FileMarks before = testing_support::MarksUnder(watched);
    // The shell only changes folder: the arguments reach POV-Ray as they are.
    std::vector<std::string> argv = { "/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", folder,
        Locations::PovRayExecutable() };
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    testing_support::ChildProcess povray(argv);
    PovRayRun run;
    run.status = povray.Wait(std::chrono::seconds(120));
    povray.WaitForStreamsToClose();
    run.console = povray.Output() + povray.Errors();
    run.written = testing_support::WrittenSince(before, watched);
    return run;
}

// Runs POV-Ray once for each command line, many at a time: POV-Ray spends
// most of a short run waiting, not computing.
std::vector<PovRayRun> RunEach(const std::string& folder, const std::vector<std::vector<std::string>>& commandLines,
    const std::vector<std::string>& watched)
{
    constexpr size_t AtOnce = 16;
    std::vector<PovRayRun> runs;
    for (size_t first = 0; first < commandLines.size(); first += AtOnce) {
        std::vector<std::future<PovRayRun>> batch;
        for (size_t index = first; index < std::min(first + AtOnce, commandLines.size()); ++index) {
            batch.push_back(std::async(std::launch::async,
                [&, index] { return RunPovRay(folder, commandLines[index], watched); }));
        }
        for (auto& run : batch)
            runs.push_back(run.get());
    }
    return runs;
}

// What the reader makes of the program's arguments and then the words.
PovRaySettings SettingsOf(const std::vector<std::string>& arguments)
{
    PovRaySettings settings;
    for (const std::string& argument : arguments) {
        for (const PovRayWord& word : SplitPovRayWords(argument))
            settings.Apply(ReadPovRayOption(word.text));
    }
    return settings;
}

// The images the reader says the run writes, as paths from folder.
std::set<std::string> ImagesOf(const PovRaySettings& settings, const std::string& folder)
{
    std::set<std::string> images;
    PovRayFrames frames = FramesOf(settings);
    for (int32 index = 0; index < frames.Count(); ++index) {
        std::string image = PovRayImageName(settings, frames, frames.Frame(index));
        if (image.empty())
            continue;
        fs::path path = image[0] == '/' ? fs::path(image) : fs::path(folder) / image;
        images.insert(path.lexically_normal().string());
    }
    return images;
}

std::vector<std::string> Joined(const std::vector<std::string>& first, const std::vector<std::string>& then)
{
    std::vector<std::string> all = first;
    all.insert(all.end(), then.begin(), then.end());
    return all;
}

// The part of the image POV-Ray reports it renders, as it prints it.
std::string AreaLine(const PovRayArea& area)
{
    return "(rows " + std::to_string(area.top) + " to " + std::to_string(area.bottom) + ", columns "
        + std::to_string(area.left) + " to " + std::to_string(area.right) + ")";
}

uint32 BigEndian(const std::string& bytes, size_t at)
{
    uint32 value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// A user's folders: a home, the scene deep in it, and an output folder of
// plain letters elsewhere, for the absolute names POV-Ray does not garble:
// straight under /tmp, since the folders tests make may lie in a home whose
// names have letters beyond ASCII too.
class WithPovRay : public testing::Test {
protected:
    WithPovRay()
        : home("HOME", root.Path())
    {
        scenes = root / "Mes Scènes/projet été 2024/balle";
        fs::create_directories(scenes);
        fs::create_directories(root / "Mes Scènes/projet été 2024/renders");
        fs::create_directories(root / "Mes Scènes/renders");
        testing_support::WriteFile(scenes + "/ball.pov", Ball);
        fs::create_directories(elsewhere / "out dir");
        places = { { "{scenes}", scenes }, { "{out}", elsewhere.Path() }, { "{root}", root.Path() } };
    }

    std::vector<std::string> Watched() const { return { root.Path(), elsewhere.Path() }; }

    Watchdog watchdog { "options against POV-Ray", std::chrono::seconds(280) };
    TemporaryFolder root;
    TemporaryFolder elsewhere { "/tmp" };
    ScopedVariable home;
    std::string scenes;
    std::map<std::string, std::string> places;
};

// A text of options, the arguments the program passes for it, and what
// POV-Ray writes for it (or that it refuses).
struct Row {
    const char* text;
    std::vector<std::string> arguments;
    std::set<std::string> written;
};

}

TEST_F(WithPovRay, TheImageGoesWhereTheOptionsSendIt)
{
    const std::vector<Row> rows = {
        { "\"+O{out}/out dir/x.png\"", { "+O\"{out}/out dir/x.png\"" }, { "{out}/out dir/x.png" } },
        { "+O\"{out}/out dir/\"", { "+O\"{out}/out dir/\"" }, { "{out}/out dir/ball.png" } },
        // Unquoted, the blank ends the option: a name, and a library folder.
        { "+O{out}/out dir/", { "+O{out}/out", "dir/" }, { "{out}/out.png" } },
        { "+O../renders/", { "+O../renders/" }, { "{root}/Mes Scènes/projet été 2024/renders/ball.png" } },
        { "Output_File_Name=\"{out}/out dir/named.png\"", { "Output_File_Name=\"{out}/out dir/named.png\"" },
            { "{out}/out dir/named.png" } },
        { "Output_File_Name=", { "Output_File_Name=" }, { "{scenes}/ball.png" } },
        { "+Onamed", { "+Onamed" }, { "{scenes}/named.png" } },
        { "+Onamed.PNG", { "+Onamed.PNG" }, { "{scenes}/named.PNG.png" } },
        { "+FJ +Ox.png", { "+FJ", "+Ox.png" }, { "{scenes}/x.png.jpg" } },
        { "-FN", { "-FN" }, {} },
        { "Output_To_File=off", { "Output_To_File=off" }, {} },
    };
    for (const Row& row : rows) {
        std::string text = Placed(row.text, places);
        SCOPED_TRACE(text);
        std::vector<std::string> words = PovRayOptionWords(text);
        std::vector<std::string> expected;
        for (const std::string& argument : row.arguments)
            expected.push_back(Placed(argument, places));
        EXPECT_EQ(words, expected);

        PovRayRun run = RunPovRay(scenes, Joined(ProgramArguments, words), Watched());
        ASSERT_EQ(run.status, 0) << run.console;
        std::set<std::string> written;
        for (const std::string& file : row.written)
            written.insert(Placed(file, places));
        EXPECT_EQ(run.written, written) << run.console;
        EXPECT_EQ(ImagesOf(SettingsOf(Joined(ProgramArguments, words)), scenes), run.written);
    }
}

TEST_F(WithPovRay, AnInisOptionsCountButWhatItDoesIsNotForeseen)
{
    // A word naming an INI file, with a blank in its name, with a section,
    // and one that reads a further INI of its own.
    testing_support::WriteFile(scenes + "/my settings.ini", "Output_File_Name=from-ini\n[big]\nOutput_File_Name=big\n");
    testing_support::WriteFile(scenes + "/outer.ini", "Output_File_Name=outer\ninner.ini\n");
    testing_support::WriteFile(scenes + "/inner.ini", "Output_File_Name=inner\nOutput_Alpha=on\n");
    const std::vector<Row> rows = {
        { "\"my settings.ini\"", { "\"my settings.ini\"" }, { "{scenes}/from-ini.png" } },
        { "\"my settings.ini[BIG]\"", { "\"my settings.ini[BIG]\"" }, { "{scenes}/big.png" } },
        { "outer.ini", { "outer.ini" }, { "{scenes}/inner.png" } },
    };
    for (const Row& row : rows) {
        std::string text = Placed(row.text, places);
        SCOPED_TRACE(text);
        std::vector<std::string> words = PovRayOptionWords(text);
        EXPECT_EQ(words, row.arguments);
        PovRayRun run = RunPovRay(scenes, Joined(ProgramArguments, words), Watched());
        ASSERT_EQ(run.status, 0) << run.console;
        std::set<std::string> written;
        for (const std::string& file : row.written)
            written.insert(Placed(file, places));
        EXPECT_EQ(run.written, written) << run.console;
        // The words name INI files: what they set is POV-Ray's to find out.
        EXPECT_TRUE(SettingsOf(words).Unforeseeable());
    }
    // Read as a file, the INI tells what it sets, up to the INI it names.
    PovRayIni outer = ReadPovRayIni(scenes + "/outer.ini");
    EXPECT_EQ(outer.settings.outputFile, "outer");
    EXPECT_EQ(outer.settings.iniFiles, std::vector<std::string>({ "inner.ini" }));
    PovRayIni big = ReadPovRayIni(scenes + "/my settings.ini[big]");
    EXPECT_EQ(big.settings.outputFile, "big");
    EXPECT_FALSE(big.settings.Unforeseeable());
}

TEST_F(WithPovRay, FramesAreTheOnesTheOptionsGive)
{
    const std::vector<Row> rows = {
        { "+KFI1 +KFF3", { "+KFI1", "+KFF3" }, { "{scenes}/ball1.png", "{scenes}/ball2.png", "{scenes}/ball3.png" } },
        { "+KFI1 +KFF12 +SF3 +EF5", { "+KFI1", "+KFF12", "+SF3", "+EF5" },
            { "{scenes}/ball03.png", "{scenes}/ball04.png", "{scenes}/ball05.png" } },
        { "+kfi1 +kff12 +sf0.25 +ef0.5", { "+KFI1", "+KFF12", "+SF0.25", "+EF0.5" },
            { "{scenes}/ball03.png", "{scenes}/ball04.png", "{scenes}/ball05.png", "{scenes}/ball06.png" } },
        // A subset before the animation starts renders its first frame.
        { "+KFI8 +KFF12 +SF3 +EF5", { "+KFI8", "+KFF12", "+SF3", "+EF5" }, { "{scenes}/ball08.png" } },
        { "Initial_Frame=2 Final_Frame=4 Subset_Start_Frame=3",
            { "Initial_Frame=2", "Final_Frame=4", "Subset_Start_Frame=3" }, { "{scenes}/ball3.png", "{scenes}/ball4.png" } },
        { "+KFF6 +STP2", { "+KFF6", "+STP2" }, { "{scenes}/ball1.png", "{scenes}/ball3.png", "{scenes}/ball5.png" } },
        { "+KFI1 +KFF4 +KC", { "+KFI1", "+KFF4", "+KC" },
            { "{scenes}/ball1.png", "{scenes}/ball2.png", "{scenes}/ball3.png", "{scenes}/ball4.png" } },
        { "+KFI2 +KFF2", { "+KFI2", "+KFF2" }, { "{scenes}/ball2.png" } },
        { "+KFI1 +KFF1", { "+KFI1", "+KFF1" }, { "{scenes}/ball.png" } },
        { "+KFF4 +SF10", { "+KFF4", "+SF10" }, { "{scenes}/bal10.png" } },
        { "+KFI1 +KFF3 +O\"{out}/out dir/\"", { "+KFI1", "+KFF3", "+O\"{out}/out dir/\"" },
            { "{out}/out dir/ball1.png", "{out}/out dir/ball2.png", "{out}/out dir/ball3.png" } },
    };
    for (const Row& row : rows) {
        std::string text = Placed(row.text, places);
        SCOPED_TRACE(text);
        std::vector<std::string> words = PovRayOptionWords(text);
        std::vector<std::string> expected;
        for (const std::string& argument : row.arguments)
            expected.push_back(Placed(argument, places));
        EXPECT_EQ(words, expected);
        PovRayRun run = RunPovRay(scenes, Joined(ProgramArguments, words), Watched());
        ASSERT_EQ(run.status, 0) << run.console;
        std::set<std::string> written;
        for (const std::string& file : row.written)
            written.insert(Placed(file, places));
        EXPECT_EQ(run.written, written) << run.console;
        PovRaySettings settings = SettingsOf(Joined(ProgramArguments, words));
        EXPECT_EQ(ImagesOf(settings, scenes), run.written);
        EXPECT_EQ(FramesOf(settings).Count(), static_cast<int32>(written.size()));
    }
}

TEST_F(WithPovRay, TheImageIsOfTheSizeTypeAndRowsTheOptionsAskFor)
{
    struct Case {
        const char* text;
        std::function<void(const std::string& image)> check;
    };
    const std::vector<Case> cases = {
        // The bit depth, the header's 25th byte; the colour type, its 26th.
        { "+FN16", [](const std::string& image) { EXPECT_EQ(testing_support::ReadFile(image).at(24), 16); } },
        { "Bits_Per_Color=16 +FN", [](const std::string& image) { EXPECT_EQ(testing_support::ReadFile(image).at(24), 16); } },
        { "+UA", [](const std::string& image) { EXPECT_EQ(testing_support::ReadFile(image).at(25), 6); } },
        { "Output_Alpha=yes", [](const std::string& image) { EXPECT_EQ(testing_support::ReadFile(image).at(25), 6); } },
        { "Output_Alpha=2", [](const std::string& image) { EXPECT_EQ(testing_support::ReadFile(image).at(25), 2); } },
        // One word, one option: POV-Ray reads the number of +W80+H60 and
        // leaves the rest.
        { "+W80+H60", nullptr },
        { "Width=40x \"Height=30 rows\"", nullptr },
        { "+SR10 +ER20", nullptr },
        { "+SR0.5 +ER0.75 +SC0.25", nullptr },
        { "Start_Column=0.99 End_Column=0.5", nullptr },
        // Fractions of values in POV-Ray's single precision: rows 31 to
        // 107, not 108.
        { "+H120 +SR0.25 +ER0.9 +SC0.3 +EC0.7", nullptr },
        { "+H240 +SR0.9 +ER0.95", nullptr },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        std::vector<std::string> arguments = Joined(ProgramArguments, PovRayOptionWords(test.text));
        PovRayRun run = RunPovRay(scenes, arguments, Watched());
        ASSERT_EQ(run.status, 0) << run.console;
        std::string image = scenes + "/ball.png";
        ASSERT_EQ(run.written, std::set<std::string>({ image })) << run.console;
        PovRaySettings settings = SettingsOf(arguments);
        std::string bytes = testing_support::ReadFile(image);
        ASSERT_GT(bytes.size(), 26u);
        EXPECT_EQ(static_cast<int32>(BigEndian(bytes, 16)), settings.width.value_or(0));
        EXPECT_EQ(static_cast<int32>(BigEndian(bytes, 20)), settings.height.value_or(0));
        PovRayArea area = AreaOf(settings, *settings.width, *settings.height);
        EXPECT_NE(run.console.find(AreaLine(area)), std::string::npos) << AreaLine(area) << "\n" << run.console;
        if (test.check)
            test.check(image);
    }
}

TEST_F(WithPovRay, WhatPovRayRefusesTheReaderRefusesToo)
{
    testing_support::WriteFile(scenes + "/sections.ini", "[a]\nWidth=8\n");
    // Refused while POV-Ray reads its options...
    const std::vector<std::string> options = { "+Zgarbage", "+A0", "+O", "\"+O x.png\"", "+FX", "+FN16x", "+FEg",
        "+SF.5", "+KFF", "+Wabc", "+UA1", "+THx", "+Xa", "+CC", "\"+Oé.png\"", "Width=abc", "Width=", "Foo=1",
        "Output_File_Type=x", "Display_Gamma=-2", "Buffer_Output=on", "sections.ini[a" };
    std::vector<std::vector<std::string>> commandLines;
    for (const std::string& text : options)
        commandLines.push_back(Joined(ProgramArguments, PovRayOptionWords(text)));
    std::vector<PovRayRun> runs = RunEach(scenes, commandLines, Watched());
    for (size_t index = 0; index < options.size(); ++index) {
        SCOPED_TRACE(options[index]);
        const PovRayRun& run = runs[index];
        EXPECT_NE(run.status, 0) << run.console;
        EXPECT_NE(run.console.find("Failed to parse"), std::string::npos) << run.console;
        EXPECT_TRUE(run.written.empty());
        PovRaySettings settings = SettingsOf(PovRayOptionWords(options[index]));
        ASSERT_EQ(settings.refused.size(), 1u);
        EXPECT_FALSE(settings.refused[0].refusal.empty());
    }
    // ...and while it renders, in its own words.
    for (const char* text : { "+SR30", "+ER30", "+SR-5", "+SC0 +EC0" }) {
        SCOPED_TRACE(text);
        std::vector<std::string> arguments = Joined(ProgramArguments, PovRayOptionWords(text));
        PovRayRun run = RunPovRay(scenes, arguments, Watched());
        EXPECT_NE(run.status, 0);
        PovRayArea area = AreaOf(SettingsOf(arguments), 32, 24);
        ASSERT_NE(area.refusal, nullptr);
        EXPECT_NE(run.console.find(area.refusal), std::string::npos) << run.console;
    }
}

TEST_F(WithPovRay, AFileNameBeyondAsciiIsWrittenSomewhereElseWhichTheReaderSays)
{
    // The folder exists, but POV-Ray 3.7 garbles its name on the way and
    // writes an image elsewhere, calling that a success.
    std::string folder = root / "Mes Scènes/renders";
    std::vector<std::string> words = PovRayOptionWords("+O\"" + folder + "/\"");
    PovRayRun run = RunPovRay(scenes, Joined(ProgramArguments, words), Watched());
    // (Where it lands depends on the names above the scene's folder, which
    // may have such letters too: it is not looked for.)
    EXPECT_EQ(run.status, 0) << run.console;
    EXPECT_EQ(run.written.count(folder + "/ball.png"), 0u);
    PovRaySettings settings = SettingsOf(words);
    ASSERT_EQ(settings.garbled.size(), 1u);
    EXPECT_EQ(settings.garbled[0].key, PovRayKey::OutputFile);
    // Named from the folder POV-Ray runs in, the same folder is plain ASCII.
    words = PovRayOptionWords("+O../../renders/");
    run = RunPovRay(scenes, Joined(ProgramArguments, words), Watched());
    EXPECT_EQ(run.written, std::set<std::string>({ folder + "/ball.png" }));
    EXPECT_TRUE(SettingsOf(words).garbled.empty());
}

TEST_F(WithPovRay, EverySwitchAndSettingOfTheTableIsOnePovRayTakes)
{
    // Parsed only: the scene named last is not there, so POV-Ray reads the
    // option, says nothing against it, and stops at the scene.
    testing_support::WriteFile(scenes + "/empty.ini", "; nothing\n");
    auto sample = [](PovRayValueType type) -> std::string {
        switch (type) {
        case PovRayValueType::None:
            return "";
        case PovRayValueType::Integer:
        case PovRayValueType::TestAbort:
            return "2";
        case PovRayValueType::Number:
            return "0.5";
        case PovRayValueType::Truth:
            return "off";
        case PovRayValueType::FileType:
            return "N";
        case PovRayValueType::DisplayMode:
        case PovRayValueType::Letter:
            return "0";
        case PovRayValueType::Dither:
            return "FS";
        case PovRayValueType::Gamma:
            return "2.2";
        case PovRayValueType::Declare:
            return "X=1";
        case PovRayValueType::IniFile:
            return "empty.ini";
        case PovRayValueType::LibraryPath:
            return "/tmp/";
        case PovRayValueType::Command:
        case PovRayValueType::ReturnAction:
            return "";
        default:
            return "probe.txt";
        }
    };
    std::vector<std::string> options;
    for (const PovRaySwitch& entry : PovRaySwitches()) {
        for (const char* sign : { "+", "-" })
            options.push_back(sign + std::string(entry.letters) + sample(entry.value));
    }
    for (const PovRaySetting& entry : PovRaySettingNames()) {
        // Those POV-Ray no longer uses it refuses on its command line.
        if (entry.value != PovRayValueType::Retired)
            options.push_back(std::string(entry.name) + "=" + sample(entry.value));
    }
    std::vector<std::vector<std::string>> commandLines;
    for (const std::string& option : options)
        commandLines.push_back({ "-D", option, "+Imissing.pov" });
    std::vector<PovRayRun> runs = RunEach(scenes, commandLines, {});
    for (size_t index = 0; index < options.size(); ++index) {
        SCOPED_TRACE(options[index]);
        PovRayOption read = ReadPovRayOption(options[index]);
        EXPECT_FALSE(read.Refused()) << read.refusal;
        EXPECT_EQ(read.Argument(), options[index]);
        EXPECT_EQ(runs[index].console.find("Failed to parse"), std::string::npos) << runs[index].console;
    }
}

TEST_F(WithPovRay, DebiansSampleInisAreReadAsPovRayReadsThem)
{
    // Copies in the user's folder, each read by POV-Ray with a scene that is
    // not there: it then reports the frames, the first image and the rows it
    // would render, and renders nothing.
    std::vector<std::string> inis;
    for (const char* folder : { "/usr/share/doc/povray/examples", "/usr/share/povray-3.7/ini" }) {
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::end(it); it.increment(error)) {
            if (it->path().extension() == ".ini")
                inis.push_back(it->path().string());
        }
    }
    ASSERT_GE(inis.size(), 40u) << "Debian's povray-examples are not installed";
    std::string copies = root / "Mes Scènes/échantillons";
    fs::create_directories(copies);
    const std::vector<std::string> choices = { "+Iprobe.pov", "+W32", "+H24", "-D" };
    std::vector<std::string> copiesMade;
    std::vector<std::vector<std::string>> commandLines;
    for (size_t index = 0; index < inis.size(); ++index) {
        std::string leaf = std::to_string(index) + "-" + fs::path(inis[index]).filename().string();
        fs::copy_file(inis[index], copies + "/" + leaf);
        copiesMade.push_back(copies + "/" + leaf);
        commandLines.push_back(Joined({ leaf }, choices));
    }
    std::vector<PovRayRun> runs = RunEach(copies, commandLines, {});
    int32 foreseen = 0;
    for (size_t index = 0; index < inis.size(); ++index) {
        SCOPED_TRACE(inis[index]);
        const std::string& console = runs[index].console;
        PovRayIni ini = ReadPovRayIni(copiesMade[index]);
        ASSERT_EQ(ini.status, B_OK);
        // Both refuse the same files (an empty Final_Frame=, +b100).
        EXPECT_EQ(ini.Refused(), console.find("Failed to parse") != std::string::npos) << ini.refusal << console;
        if (ini.Refused() || ini.settings.Unforeseeable())
            continue;
        ++foreseen;
        EXPECT_NE(console.find("Cannot open input file"), std::string::npos) << console;
        PovRaySettings settings = ini.settings;
        settings.Apply(SettingsOf(choices));
        PovRayFrames frames = FramesOf(settings);
        std::string frameLine = "Rendering frame 1 of " + std::to_string(frames.Count()) + "\n";
        EXPECT_EQ(console.find(frameLine) != std::string::npos, frames.animation) << frameLine << console;
        std::string image = PovRayImageName(settings, frames, frames.first);
        std::string imageLine = image.empty() ? "Output file: Disabled" : "Output file.........." + image + ",";
        EXPECT_NE(console.find(imageLine), std::string::npos) << imageLine << "\n" << console;
        PovRayArea area = AreaOf(settings, 32, 24);
        EXPECT_NE(console.find(AreaLine(area)), std::string::npos) << AreaLine(area) << "\n" << console;
    }
    // Most of them say all they do.
    EXPECT_GE(foreseen, 30);
}

TEST_F(WithPovRay, ASampleAnimationRendersTheFramesItsIniNames)
{
    // Debian's clock animation, copied: 20 frames of a cyclic animation,
    // then only the frames the user asks for after the INI, which win.
    std::string folder = root / "Mes Scènes/horloge";
    fs::create_directories(folder);
    for (const char* leaf : { "clockd.ini", "clockd.pov" })
        fs::copy_file(std::string("/usr/share/doc/povray/examples/animations/clockd/") + leaf, folder + "/" + leaf);
    PovRayIni ini = ReadPovRayIni(folder + "/clockd.ini");
    ASSERT_EQ(ini.status, B_OK);
    EXPECT_EQ(ini.scene, folder + "/clockd.pov");
    EXPECT_FALSE(ini.settings.Unforeseeable());
    for (const std::vector<std::string>& choices :
         { std::vector<std::string> { "+W32", "+H24", "-D" }, std::vector<std::string> { "+W32", "+H24", "-D", "+SF5", "+EF8" } }) {
        std::vector<std::string> commandLine = Joined({ "clockd.ini" }, choices);
        SCOPED_TRACE(commandLine.back());
        PovRayRun run = RunPovRay(folder, commandLine, { folder });
        ASSERT_EQ(run.status, 0) << run.console;
        PovRaySettings settings = ini.settings;
        settings.Apply(SettingsOf(choices));
        EXPECT_EQ(ImagesOf(settings, folder), run.written);
        EXPECT_EQ(run.written.size(), choices.size() == 3 ? 20u : 4u);
        EXPECT_EQ(run.written.count(folder + "/clockd05.png"), 1u);
    }
}
