// The settings file under conditions a desktop program meets: two copies of
// the program saving into it, a settings folder that cannot be written, a
// folder where the file should be. The settings stay whole, and the program
// starts, renders and quits normally.
#include "DrivenProgram.h"
#include "SettingsFolder.h"
#include "TestFiles.h"
#include "TestScenes.h"
#include "Watchdog.h"
#include "XvfbServer.h"

#include "kit/storage/AttributeStore.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <memory>
#include <set>
#include <sys/stat.h>

using e2e_testing::DrivenProgram;
using settings_testing::Bytes;
using settings_testing::FloatBytes;
using settings_testing::Int32Bytes;
using settings_testing::SettingsFolder;
using settings_testing::TextBytes;
using testing_support::Watchdog;
using testing_support::XvfbServer;

namespace {

// A quick scene of its own in a folder of its own under the test's home.
std::string SceneIn(const SettingsFolder& settings, const std::string& name)
{
    return testing_support::WriteScene(settings.HomeFolder() + "/" + name, name + ".pov", testing_support::GlassScene);
}

// Every attribute the settings file holds, by name, read with the system's
// own call; an attribute that cannot be read has no value.
std::map<std::string, std::optional<Bytes>> AllAttributes(const SettingsFolder& settings)
{
    std::map<std::string, std::optional<Bytes>> attributes;
    for (const std::string& name : settings.AttributeNames())
        attributes[name] = settings.Attribute(name);
    return attributes;
}

// What one copy saves when it quits: its frame, as the window manager shows
// the window's content, its scene and the scene's folder.
std::map<std::string, Bytes> SavedBy(const XvfbServer& server, const std::string& window, const std::string& scene)
{
    e2e_testing::WindowGeometry frame = e2e_testing::GeometryOf(server, window);
    // The frame's right and bottom edges are its last pixels.
    return {
        { "xpos", Int32Bytes(frame.x) },
        { "ypos", Int32Bytes(frame.y) },
        { "width", Int32Bytes(frame.width - 1) },
        { "height", Int32Bytes(frame.height - 1) },
        { "language", Int32Bytes(0) },
        { "opendir", TextBytes(scene.substr(0, scene.rfind('/'))) },
        { "prev0", TextBytes(scene) },
        // The render options, as a first start has them.
        { "quality", Int32Bytes(9) },
        { "antialias", FloatBytes(0.3f) },
        { "display", Int32Bytes(0) },
        // The More panel's choices, as the user left them: untouched.
        { "moreshown", Int32Bytes(0) },
        { "imageformat", Int32Bytes(0) },
        { "alpha", Int32Bytes(0) },
        { "outputdir", TextBytes("") },
        { "threads", Int32Bytes(0) },
        { "firstframe", Int32Bytes(-1) },
        { "lastframe", Int32Bytes(-1) },
        { "povoptions", TextBytes("") },
        // Where renders run: this computer, as by default.
        { "renderon", Int32Bytes(0) },
        { "partition", TextBytes("") },
        { "clustertasks", Int32Bytes(0) },
    };
}

void ExpectTypesOfSavedSettings(const std::map<std::string, std::optional<Bytes>>& attributes)
{
    auto table = attributes.find(kit::AttributeStore::TypesAttribute);
    ASSERT_NE(table, attributes.end());
    ASSERT_TRUE(table->second.has_value());
    std::map<std::string, type_code> types;
    for (const auto& [name, type] : kit::DecodeTypes(*table->second))
        types[name] = type;
    for (const char* name : { "xpos", "ypos", "width", "height", "language" })
        EXPECT_EQ(types[name], B_INT32_TYPE) << name;
    EXPECT_EQ(types["opendir"], B_STRING_TYPE);
    EXPECT_EQ(types["prev0"], B_STRING_TYPE);
    EXPECT_EQ(types["quality"], B_INT32_TYPE);
    EXPECT_EQ(types["antialias"], B_FLOAT_TYPE);
    EXPECT_EQ(types["display"], B_INT32_TYPE);
}

// Renders the scene the program was opened with, at its size of 16 by 16,
// until the window has taken the end and POV-Ray's image is there.
void RenderTheScene(DrivenProgram& program, const std::string& scene)
{
    std::string image = scene.substr(0, scene.rfind('.')) + ".png";
    ASSERT_TRUE(program.RenderUntilTheBeep());
    int width = 0, height = 0;
    EXPECT_TRUE(testing_support::PngSize(image, &width, &height));
}

}

TEST(SettingsFaults, TwoCopiesQuittingInEitherOrderLeaveEveryAttributeWholeFromOneOfThem)
{
    Watchdog watchdog("two copies of the program", std::chrono::seconds(150));
    XvfbServer server;
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    struct Case {
        const char* name;
        std::vector<int> quitOrder;  // empty: both at the same moment
    };
    const Case cases[] = {
        { "the first copy quits first", { 0, 1 } },
        { "the second copy quits first", { 1, 0 } },
        { "both quit at once", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsFolder settings;
        const std::string scenes[] = { SceneIn(settings, "first"), SceneIn(settings, "second") };
        std::unique_ptr<DrivenProgram> copies[2];
        for (int i = 0; i < 2; ++i) {
            copies[i] = std::make_unique<DrivenProgram>(server, std::vector<std::string> { scenes[i] });
            ASSERT_FALSE(copies[i]->MainWindow().empty()) << copies[i]->Process().Errors();
        }
        // Frames of their own, so that every number tells the copies apart.
        server.Run("xdotool windowmove --sync " + copies[1]->MainWindow() + " 400 300 windowsize --sync "
            + copies[1]->MainWindow() + " 520 240");
        std::map<std::string, Bytes> saved[2];
        for (int i = 0; i < 2; ++i)
            saved[i] = SavedBy(server, copies[i]->MainWindow(), scenes[i]);
        ASSERT_NE(saved[0]["xpos"], saved[1]["xpos"]);
        ASSERT_NE(saved[0]["width"], saved[1]["width"]);

        if (c.quitOrder.empty()) {
            // A quit request each, sent together: both save at once.
            copies[0]->Process().Signal(SIGTERM);
            copies[1]->Process().Signal(SIGTERM);
            for (auto& copy : copies)
                EXPECT_EQ(copy->Process().Wait(std::chrono::seconds(30)), 0) << copy->Process().Errors();
        } else {
            for (int i : c.quitOrder) {
                EXPECT_EQ(copies[i]->Close(), 0) << copies[i]->Process().Errors();
                // Closing one window leaves the other copy running.
                if (i == c.quitOrder.front()) {
                    EXPECT_LT(copies[1 - i]->Process().Wait(std::chrono::milliseconds(0)), 0);
                }
            }
        }

        std::map<std::string, std::optional<Bytes>> attributes = AllAttributes(settings);
        std::set<std::string> names;
        for (const auto& [name, value] : attributes) {
            names.insert(name);
            EXPECT_TRUE(value.has_value()) << name << " cannot be read";
        }
        std::set<std::string> expected { kit::AttributeStore::TypesAttribute };
        for (const auto& [name, value] : saved[0])
            expected.insert(name);
        EXPECT_EQ(names, expected);
        ExpectTypesOfSavedSettings(attributes);
        for (const auto& [name, value] : saved[0]) {
            std::optional<Bytes> stored = attributes[name];
            if (c.quitOrder.empty()) {
                EXPECT_TRUE(stored == saved[0][name] || stored == saved[1][name]) << name;
            } else {
                // What the copy that quit last saved.
                EXPECT_EQ(stored, saved[c.quitOrder.back()][name]) << name;
            }
        }
    }
}

TEST(SettingsFaults, OutOfReachTheProgramStillStartsRendersAndQuitsWithZero)
{
    if (!e2e_testing::PrivateMountsAllowed())
        GTEST_SKIP() << "user namespaces are not available here";
    Watchdog watchdog("settings out of reach", std::chrono::seconds(150));
    XvfbServer server;
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    // The settings folder is made read-only for the program alone, with a
    // read-only mount: as root a folder's permissions would not stop it.
    const std::string readOnlyFolder = "mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\"";
    struct Case {
        const char* name;
        bool earlierRun;     // a run before this one saved its settings
        bool fileIsAFolder;  // a folder stands where the settings file goes
        bool folderReadOnly;
    };
    const Case cases[] = {
        { "read-only settings folder, no settings yet", false, false, true },
        { "read-only settings folder with the settings of an earlier run", true, false, true },
        { "a folder in place of the settings file", false, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsFolder settings;
        std::string scene = SceneIn(settings, "scene");
        mkdir(settings.ConfigFolder().c_str(), 0700);
        if (c.earlierRun) {
            DrivenProgram earlier(server, { scene });
            ASSERT_FALSE(earlier.MainWindow().empty()) << earlier.Process().Errors();
            ASSERT_EQ(earlier.Close(), 0) << earlier.Process().Errors();
            ASSERT_EQ(settings.Attribute("prev0"), TextBytes(scene));
        }
        if (c.fileIsAFolder) {
            mkdir(settings.SettingsFile().c_str(), 0700);
            testing_support::WriteFile(settings.SettingsFile() + "/inside", "kept");
        }
        auto before = AllAttributes(settings);

        std::vector<std::string> launcher;
        if (c.folderReadOnly)
            launcher = e2e_testing::InPrivateMounts(readOnlyFolder, { settings.ConfigFolder() });
        DrivenProgram program(server, { scene }, launcher);
        ASSERT_FALSE(program.MainWindow().empty()) << program.Process().Errors();
        RenderTheScene(program, scene);
        EXPECT_EQ(program.Close(), 0) << program.Process().Errors();

        // Nothing was changed, nothing damaged.
        EXPECT_EQ(AllAttributes(settings), before);
        if (c.fileIsAFolder) {
            struct stat info;
            ASSERT_EQ(stat(settings.SettingsFile().c_str(), &info), 0);
            EXPECT_TRUE(S_ISDIR(info.st_mode));
            EXPECT_EQ(testing_support::ReadFile(settings.SettingsFile() + "/inside"), "kept");
        }
        if (!c.earlierRun && !c.fileIsAFolder) {
            EXPECT_FALSE(testing_support::Exists(settings.SettingsFile()));
        }
    }
}
