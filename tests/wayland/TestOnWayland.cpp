// The program on a Wayland desktop, weston's: through Xwayland when the
// desktop offers both, as it starts by itself, and on Wayland itself when
// the user asks for it. Either way it renders, and the window's stored
// place is not lost.
#include "ChildProcess.h"
#include "SessionBus.h"
#include "SettingsFolder.h"
#include "StandIn.h"
#include "TestFiles.h"
#include "Watchdog.h"
#include "WestonDesktop.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <vector>

using settings_testing::Int32Bytes;
using settings_testing::Int32Of;
using settings_testing::SettingsFolder;
using settings_testing::TextOf;
using testing_support::ChildProcess;
using testing_support::Watchdog;
using wayland_testing::SessionBus;
using wayland_testing::WestonDesktop;

namespace {

const std::string SceneName = "scenecaster-demo.pov";
// No session bus: refused at once rather than searched for.
const std::string NoSessionBus = "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/scenecaster-test-bus";

using Frame = std::vector<std::optional<int32_t>>;

Frame FrameOf(int32_t x, int32_t y, int32_t width, int32_t height)
{
    return { x, y, width, height };
}

// The frame as the settings file holds it: xpos, ypos, width, height.
Frame StoredFrame(const SettingsFolder& settings)
{
    return { Int32Of(settings.Attribute("xpos")), Int32Of(settings.Attribute("ypos")),
        Int32Of(settings.Attribute("width")), Int32Of(settings.Attribute("height")) };
}

// A frame left by an earlier run, on a desktop that placed the window.
void StoreFrame(const SettingsFolder& settings, const Frame& frame)
{
    mkdir(settings.ConfigFolder().c_str(), 0700);
    testing_support::WriteFile(settings.SettingsFile(), "");
    const char* names[] = { "xpos", "ypos", "width", "height" };
    for (size_t i = 0; i < frame.size(); ++i)
        ASSERT_TRUE(settings.SetAttribute(names[i], Int32Bytes(*frame[i])));
}

// The demonstration scene, in a folder of its own in the test's home.
std::string SceneFolder(const SettingsFolder& settings)
{
    std::string folder = settings.HomeFolder() + "/demo";
    testing_support::WriteScene(folder, SceneName, testing_support::DemoSceneText());
    return folder;
}

// The environment of a person's Wayland session on this desktop, and more.
std::vector<std::string> SessionEnvironment(const WestonDesktop& desktop, std::vector<std::string> more)
{
    for (const std::string& variable : desktop.Environment())
        more.push_back(variable);
    more.push_back("XDG_SESSION_TYPE=wayland");
    more.push_back("PATH=/usr/bin:/bin");
    // Under AddressSanitizer, leaks are told by their whole stack: some that
    // Qt's Wayland platform leaves are made by a plugin Qt has unloaded by
    // the end, and a short stack stops there, in no library a suppression
    // can name.
    if (const char* sanitizer = std::getenv("ASAN_OPTIONS"))
        more.push_back(std::string("ASAN_OPTIONS=") + sanitizer + ":fast_unwind_on_malloc=0");
    return more;
}

// The end of a program's output, enough to tell what went wrong.
std::string Tail(const std::string& text)
{
    constexpr size_t Shown = 4000;
    return text.size() <= Shown ? text : "..." + text.substr(text.size() - Shown);
}

// Polls until condition holds; false once limit has passed.
bool Within(std::chrono::seconds limit, const std::function<bool()>& condition)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Whether POV-Ray has written the scene's image and ended, within a minute.
bool ImageRendered(const std::string& folder)
{
    std::string image = folder + "/scenecaster-demo.png";
    return Within(std::chrono::seconds(60), [&] {
        int width = 0, height = 0;
        return testing_support::PngSize(image, &width, &height)
            && testing_support::ProcessesIn("/usr/bin/povray", folder).empty();
    });
}

// Whether a protocol log (WAYLAND_DEBUG=1) shows the window titled so, and
// drawn and on the screen: the compositor's first configure acknowledged, a
// frame asked for after it, and that frame's callback answered by the
// compositor. The title may come before or after.
bool ShownIn(const std::string& log, const std::string& title)
{
    if (log.find(".set_title(\"" + title + "\")") == std::string::npos)
        return false;
    size_t configured = log.find(".ack_configure(");
    if (configured == std::string::npos)
        return false;
    const std::string frameRequest = ".frame(new id wl_callback@";
    size_t frame = log.find(frameRequest, configured);
    if (frame == std::string::npos)
        return false;
    size_t id = frame + frameRequest.size();
    std::string callback = "wl_callback@" + log.substr(id, log.find(')', id) - id) + ".done(";
    return log.find(callback, id) != std::string::npos;
}

// Whether the program, whose Wayland requests it writes out
// (WAYLAND_DEBUG=1), shows its window on Wayland itself with that title
// within half a minute.
// NOTE: a person closes a window they have seen. Qt 6.4's Wayland platform
// sometimes dies of a SIGTERM that comes while it brings up its first
// window, or hangs as it ends then (measured under load, with the program
// as it was before too); the tests wait for the window to be on the screen.
bool ShownOnWayland(ChildProcess& program, const std::string& title)
{
    return Within(std::chrono::seconds(30), [&] { return ShownIn(program.Errors(), title); });
}

}

TEST(Wayland, WithXwaylandThereTheWindowOpensOnItWhereItWasLeftAndRenders)
{
    Watchdog watchdog("program through Xwayland", std::chrono::seconds(120));
    WestonDesktop desktop;
    REQUIRE_WAYLAND_DESKTOP(desktop);
    SettingsFolder settings;
    StoreFrame(settings, FrameOf(200, 150, 400, 300));
    std::string folder = SceneFolder(settings);

    // The user chose no platform: Qt, which would take Wayland itself, is
    // steered to the X server.
    ChildProcess program({ "/usr/bin/env", "-u", "QT_QPA_PLATFORM", SCENECASTER_PROGRAM, folder + "/" + SceneName },
        SessionEnvironment(desktop, { NoSessionBus }));
    ASSERT_TRUE(program.Started());
    watchdog.Stage("the window on Xwayland");
    std::string id = desktop.WaitForXWindow("^Scenecaster : scenecaster-demo.pov$");
    ASSERT_FALSE(id.empty()) << Tail(program.Errors());
    std::string info = desktop.Run("xwininfo -id " + id);
    EXPECT_NE(info.find("Width: 401\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Height: 301\n"), std::string::npos) << info;

    // The desktop has no seat: the key goes to the window itself.
    watchdog.Stage("Enter, then the image");
    desktop.Run("xdotool key --window " + id + " Return");
    ASSERT_TRUE(ImageRendered(folder)) << Tail(program.Errors());
    desktop.Screenshot(testing_support::ArtifactFolder() + "/wayland-through-xwayland.png");

    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(std::chrono::seconds(30)), 0) << Tail(program.Errors());
    EXPECT_NE(program.Output().find("[RDWin::MessageReceived] ZV_RENDER\n"), std::string::npos);
    EXPECT_EQ(StoredFrame(settings), FrameOf(200, 150, 400, 300));
}

TEST(Wayland, OnWaylandItselfTheWindowRendersAndItsStoredPlaceIsKept)
{
    Watchdog watchdog("program on Wayland", std::chrono::seconds(120));
    WestonDesktop desktop;
    REQUIRE_WAYLAND_DESKTOP(desktop);
    SessionBus bus;
    ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon did not start";
    SettingsFolder settings;
    // Narrower than the window may be: it opens, and is stored, as wide as
    // it must be, at the place stored.
    StoreFrame(settings, FrameOf(200, 150, 250, 300));
    std::string folder = SceneFolder(settings);

    // With the X server there too, the user's variable decides.
    ChildProcess program({ SCENECASTER_PROGRAM, folder + "/" + SceneName },
        SessionEnvironment(desktop,
            { "QT_QPA_PLATFORM=wayland", "WAYLAND_DEBUG=1", bus.Variable(), "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1" }));
    ASSERT_TRUE(program.Started());
    watchdog.Stage("the window on Wayland");
    ASSERT_TRUE(ShownOnWayland(program, "Scenecaster : scenecaster-demo.pov")) << Tail(program.Errors());

    // Without a seat, Render is pressed as assistive tools press it.
    watchdog.Stage("Render pressed over AT-SPI, then the image");
    ChildProcess presser({ "/usr/bin/python3", std::string(SCENECASTER_SOURCE_DIR) + "/tests/wayland/press-button.py",
                             "scenecaster", "Render", "60" },
        { bus.Variable() });
    ASSERT_EQ(presser.Wait(std::chrono::seconds(90)), 0) << presser.Output() << presser.Errors();
    ASSERT_TRUE(ImageRendered(folder)) << Tail(program.Errors());
    desktop.Screenshot(testing_support::ArtifactFolder() + "/wayland-native.png");

    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(std::chrono::seconds(30)), 0) << Tail(program.Errors());
    EXPECT_NE(program.Output().find("[RDWin::MessageReceived] ZV_RENDER\n"), std::string::npos);
    EXPECT_EQ(StoredFrame(settings), FrameOf(200, 150, 300, 300));
}

TEST(Wayland, APlatformNamedOnTheCommandLineIsQtsAndNoFileToOpen)
{
    Watchdog watchdog("program given -platform", std::chrono::seconds(120));
    WestonDesktop desktop;
    REQUIRE_WAYLAND_DESKTOP(desktop);
    SettingsFolder settings;
    StoreFrame(settings, FrameOf(200, 150, 400, 300));
    std::string folder = SceneFolder(settings);
    // A file that the platform's name also names, where the program starts.
    testing_support::WriteFile(folder + "/wayland", "");

    ChildProcess program({ "/usr/bin/env", "-u", "QT_QPA_PLATFORM", "-C", folder, SCENECASTER_PROGRAM, "-platform",
                             "wayland", SceneName },
        SessionEnvironment(desktop, { NoSessionBus, "WAYLAND_DEBUG=1" }));
    ASSERT_TRUE(program.Started());
    watchdog.Stage("the window on Wayland");
    ASSERT_TRUE(ShownOnWayland(program, "Scenecaster : " + SceneName)) << Tail(program.Errors());

    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(std::chrono::seconds(30)), 0) << Tail(program.Errors());
    EXPECT_EQ(program.Errors().find("Scenecaster : wayland"), std::string::npos);
    EXPECT_EQ(TextOf(settings.Attribute("prev0")), testing_support::RealPath(folder) + "/" + SceneName);
    EXPECT_EQ(settings.Attribute("prev1"), std::nullopt);
    EXPECT_EQ(StoredFrame(settings), FrameOf(200, 150, 400, 300));
}
