// The whole program's start: from spawning build/scenecaster to its main
// window being mapped by the X server (a private Xvfb, without a window
// manager, so the window is mapped the moment the program asks), against a
// plain Qt program that shows the same window; and the peak memory of both.
// Then the same start with the settings of a user who left the More panel
// open (the window 200 taller, the panel built and shown), against the
// start with it closed; or, when SCENECASTER_EARLIER names a build of the
// program from before the panel, against that program's start.
#include "TestFiles.h"
#include "XvfbServer.h"

#include <benchmark/benchmark.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <vector>

namespace {

testing_support::XvfbServer* server = nullptr;
testing_support::TemporaryFolder* home = nullptr;

struct Run {
    double seconds = 0;
    double paintedSeconds = 0;  // to the window's first pixels drawn, when asked for
    long peakKilobytes = 0;
};

// Watches the server for top-level windows being mapped.
class MapWatcher {
public:
    explicit MapWatcher(const std::string& display)
        : connection(xcb_connect(display.c_str(), nullptr))
    {
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection);
    }
    ~MapWatcher() { xcb_disconnect(connection); }

    // Blocks until a window that is not a pop-up is mapped; its id.
    xcb_window_t WaitForMap()
    {
        while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
            auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
            bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY && !map->override_redirect;
            xcb_window_t window = map->window;
            std::free(event);
            if (mapped)
                return window;
        }
        return XCB_NONE;
    }

    // Blocks until the window shows more than one colour: the program has
    // put its first paint on the screen. Looked at over and over, as fast
    // as the server answers, in a strip along its top (the first menu's
    // row), the same for a tall window as a short one: the whole window
    // comes to the screen at once.
    void WaitForPaint(xcb_window_t window)
    {
        for (;;) {
            xcb_get_geometry_reply_t* geometry
                = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
            if (geometry == nullptr)
                return;
            uint16_t width = geometry->width;
            uint16_t height = std::min<uint16_t>(geometry->height, 32);
            std::free(geometry);
            xcb_get_image_reply_t* image = xcb_get_image_reply(connection,
                xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, width, height, ~0u), nullptr);
            if (image == nullptr)
                return;
            const uint8_t* data = xcb_get_image_data(image);
            int length = xcb_get_image_data_length(image);
            bool painted = false;
            for (int at = 4; at + 3 < length && !painted; at += 4)
                painted = data[at] != data[0] || data[at + 1] != data[1] || data[at + 2] != data[2];
            std::free(image);
            if (painted)
                return;
        }
    }

private:
    xcb_connection_t* connection;
};

Run StartToMapped(const std::string& program, const std::string& config = "config", bool untilPainted = false)
{
    MapWatcher watcher(server->Display());
    testing_support::SpawnEnvironment environment({ "DISPLAY=" + server->Display(), "QT_QPA_PLATFORM=xcb",
        "HOME=" + home->Path(), "XDG_CONFIG_HOME=" + (*home / config), "XDG_RUNTIME_DIR=" + home->Path() });
    char* argv[] = { const_cast<char*>(program.c_str()), nullptr };

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environment.Envp());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return {};
    xcb_window_t window = watcher.WaitForMap();
    auto mapped = std::chrono::steady_clock::now();
    auto painted = mapped;
    if (untilPainted) {
        watcher.WaitForPaint(window);
        painted = std::chrono::steady_clock::now();
    }
    kill(pid, SIGTERM);
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    return { std::chrono::duration<double>(mapped - start).count(),
        std::chrono::duration<double>(painted - start).count(), usage.ru_maxrss };
}

std::map<std::string, std::vector<Run>> runs;

void Measure(benchmark::State& state, const std::string& name, const std::string& program,
    const std::string& config = "config", bool untilPainted = false)
{
    for (auto _ : state) {
        Run run = StartToMapped(program, config, untilPainted);
        if (run.seconds == 0) {
            state.SkipWithError(("cannot start " + program).c_str());
            return;
        }
        state.SetIterationTime(run.seconds);
        runs[name].push_back(run);
    }
    long peak = 0;
    for (const Run& run : runs[name])
        peak = std::max(peak, run.peakKilobytes);
    state.counters["peak_rss_kB"] = static_cast<double>(peak);
}

void ScenecasterStartToWindow(benchmark::State& state)
{
    Measure(state, "scenecaster", SCENECASTER_PROGRAM);
}

void BareQtStartToWindow(benchmark::State& state)
{
    Measure(state, "bare Qt", BARE_QT_PROGRAM);
}

// A settings folder whose file says the panel was left open, in a window
// of the default frame made 200 taller, or closed, in the default frame,
// as the program saves it.
void LeavePanel(const std::string& config, bool open)
{
    mkdir(config.c_str(), 0700);
    std::string file = config + "/RaydockPrefs";
    std::FILE* created = std::fopen(file.c_str(), "w");
    if (created)
        std::fclose(created);
    auto number = [&](const char* name, int32_t value) {
        unsigned char bytes[4] = { static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
            static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24) };
        setxattr(file.c_str(), (std::string("user.") + name).c_str(), bytes, sizeof bytes, 0);
    };
    number("width", 300);
    number("height", open ? 375 : 175);
    number("moreshown", open ? 1 : 0);
}

// The start with the panel left open and without it, by turns, so that
// what else the machine does weighs on both alike.
void ScenecasterStartPanelOpenAndClosedByTurns(benchmark::State& state)
{
    // Without the panel: this program's settings with it closed, or the
    // program from before the panel.
    const char* earlier = std::getenv("SCENECASTER_EARLIER");
    std::string closedProgram = earlier && earlier[0] ? earlier : SCENECASTER_PROGRAM;
    for (auto _ : state) {
        Run open = StartToMapped(SCENECASTER_PROGRAM, "config-panel-open", true);
        Run closed = StartToMapped(closedProgram, "config-panel-closed", true);
        if (open.seconds == 0 || closed.seconds == 0) {
            state.SkipWithError("cannot start the program");
            return;
        }
        runs["panel open"].push_back(open);
        runs["panel closed"].push_back(closed);
        state.SetIterationTime(open.paintedSeconds);
    }
}

double MedianSeconds(const std::vector<Run>& measured, bool painted = false)
{
    std::vector<double> seconds;
    for (const Run& run : measured)
        seconds.push_back(painted ? run.paintedSeconds : run.seconds);
    if (seconds.empty())
        return 0;
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}

long PeakKilobytes(const std::vector<Run>& measured)
{
    long peak = 0;
    for (const Run& run : measured)
        peak = std::max(peak, run.peakKilobytes);
    return peak;
}

}

BENCHMARK(ScenecasterStartToWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BareQtStartToWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(ScenecasterStartPanelOpenAndClosedByTurns)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    testing_support::XvfbServer xvfb(false);
    if (!xvfb.Running()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    testing_support::TemporaryFolder folder;
    server = &xvfb;
    home = &folder;
    LeavePanel(folder / "config-panel-open", true);
    LeavePanel(folder / "config-panel-closed", false);
    benchmark::RunSpecifiedBenchmarks();
    double program = MedianSeconds(runs["scenecaster"]);
    double bare = MedianSeconds(runs["bare Qt"]);
    long programPeak = PeakKilobytes(runs["scenecaster"]);
    long barePeak = PeakKilobytes(runs["bare Qt"]);
    std::printf("start to window mapped, median: scenecaster %.1f ms, bare Qt %.1f ms: %.2fx (goal <= 1.15)\n",
        program * 1000, bare * 1000, bare > 0 ? program / bare : 0);
    std::printf("peak RSS: scenecaster %ld kB, bare Qt %ld kB: %.2fx (goal <= 1.1)\n", programPeak, barePeak,
        barePeak > 0 ? static_cast<double>(programPeak) / static_cast<double>(barePeak) : 0);
    double open = MedianSeconds(runs["panel open"]);
    double closed = MedianSeconds(runs["panel closed"]);
    const char* earlier = std::getenv("SCENECASTER_EARLIER");
    std::printf("start to window mapped, median: More panel restored open %.1f ms, %s %.1f ms: %.2fx (goal <= 1.05)\n",
        open * 1000, earlier && earlier[0] ? "the program before the panel" : "closed", closed * 1000,
        closed > 0 ? open / closed : 0);
    double openPainted = MedianSeconds(runs["panel open"], true);
    double closedPainted = MedianSeconds(runs["panel closed"], true);
    std::printf("start to first paint on screen, median: More panel restored open %.1f ms, %s %.1f ms: %.2fx "
                "(goal <= 1.05)\n",
        openPainted * 1000, earlier && earlier[0] ? "the program before the panel" : "closed", closedPainted * 1000,
        closedPainted > 0 ? openPainted / closedPainted : 0);
    benchmark::Shutdown();
    return 0;
}
