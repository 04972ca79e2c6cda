// The join of a 4000x3000 16-bit PNG still from 24 bands, as a cluster job
// of that many tasks leaves them: its time and the peak memory of the
// process that joins. Each join runs in a child process of its own, so its
// peak is the join's and nothing else's; with --against, another build of
// this benchmark (an earlier version of the program) joins the same bands
// by turns with this one, and the two are compared.
//
//   bench_join_bands [--rounds N] [--against OTHER-BENCH_JOIN_BANDS]
#if __has_include("image/JoinBands.h")
#include "image/JoinBands.h"
#else
#include "render/JoinBands.h"
#endif
#include "cluster/BandPlan.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Width = 4000;
constexpr int Height = 3000;
constexpr int Tasks = 24;

std::string BandLeaf(const RowBand& rows)
{
    return "band-" + std::to_string(rows.first) + "-" + std::to_string(rows.last) + ".png";
}

// The bands of the demonstration scene, rendered by POV-Ray as a cluster's
// tasks render them: the whole image's size, black outside the band.
bool RenderBands(const std::filesystem::path& folder)
{
    std::filesystem::copy_file(SCENECASTER_SOURCE_DIR "/resources/scenes/scenecaster-demo.pov", folder / "demo.pov");
    std::vector<pid_t> children;
    for (const RowBand& rows : BandPlan(Height, Tasks).Bands()) {
        std::string command = "cd '" + folder.string() + "' && /usr/bin/povray +Idemo.pov +W" + std::to_string(Width)
            + " +H" + std::to_string(Height) + " +FN16 -D -GA +WT1 " + rows.StartOption() + " " + rows.EndOption()
            + " +O" + BandLeaf(rows) + " > /dev/null 2>&1";
        pid_t child = fork();
        if (child == 0) {
            execl("/bin/sh", "sh", "-c", command.c_str(), nullptr);
            _exit(127);
        }
        children.push_back(child);
    }
    bool rendered = true;
    for (pid_t child : children) {
        int status = 0;
        rendered &= waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return rendered;
}

int JoinOnce(const std::string& folder, const std::string& image)
{
    std::vector<BandFile> bands;
    for (const RowBand& rows : BandPlan(Height, Tasks).Bands())
        bands.push_back({ folder + "/" + BandLeaf(rows), rows });
    JoinResult joined = JoinBands(OutputFormat::Png, bands, image);
    if (joined.status != 0) {
        std::fprintf(stderr, "%s\n", joined.reason.c_str());
        return 1;
    }
    return 0;
}

struct Run {
    double seconds = 0;
    long peakKilobytes = 0;
    bool ok = false;
};

// One join by the given build of this benchmark, in a child of its own.
Run JoinIn(const std::string& program, const std::string& folder, const std::string& image)
{
    std::filesystem::remove(image);
    Run run;
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        execl(program.c_str(), program.c_str(), "--join-once", folder.c_str(), image.c_str(), nullptr);
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(child, &status, 0, &usage) != child)
        return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakKilobytes = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct Figures {
    std::vector<double> seconds;
    long peakKilobytes = 0;
    bool ok = true;

    void Add(const Run& run)
    {
        seconds.push_back(run.seconds);
        peakKilobytes = std::max(peakKilobytes, run.peakKilobytes);
        ok &= run.ok;
    }
};

}

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--join-once") == 0)
        return JoinOnce(argv[2], argv[3]);
    int rounds = 5;
    std::string against;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--against") == 0)
            against = argv[i + 1];
    }
    char folderTemplate[] = "/tmp/bench-join-XXXXXX";
    if (mkdtemp(folderTemplate) == nullptr)
        return 1;
    std::filesystem::path folder(folderTemplate);
    if (!RenderBands(folder)) {
        std::fprintf(stderr, "POV-Ray did not render the bands\n");
        std::filesystem::remove_all(folder);
        return 1;
    }
    std::string self = std::filesystem::canonical("/proc/self/exe").string();
    std::string image = (folder / "joined.png").string();
    Figures here;
    Figures other;
    // By turns, so that what else the machine does weighs on both alike.
    for (int round = 0; round < rounds; round++) {
        here.Add(JoinIn(self, folder.string(), image));
        if (!against.empty())
            other.Add(JoinIn(against, folder.string(), image));
    }
    std::uintmax_t size = std::filesystem::exists(image) ? std::filesystem::file_size(image) : 0;
    std::printf("join of a %dx%d 16-bit PNG from %d bands (%ju bytes joined), median of %d: %.0f ms, peak RSS %ld kB%s\n",
        Width, Height, Tasks, size, rounds, Median(here.seconds) * 1000, here.peakKilobytes, here.ok ? "" : " (FAILED)");
    if (!against.empty()) {
        double ratio = Median(here.seconds) / std::max(1e-9, Median(other.seconds));
        std::printf("  against %s: %.0f ms, peak RSS %ld kB%s\n", against.c_str(), Median(other.seconds) * 1000,
            other.peakKilobytes, other.ok ? "" : " (FAILED)");
        std::printf("join of bands against the earlier build: %.2fx the time (goal <= 1.05x: %s), %ld kB against %ld kB "
                    "at the peak (goal: as flat: %s)\n",
            ratio, ratio <= 1.05 ? "met" : "missed", here.peakKilobytes, other.peakKilobytes,
            here.peakKilobytes <= other.peakKilobytes + 2048 ? "met" : "missed");
    } else {
        std::printf("join of bands: peak RSS %ld kB (goal <= 8192 kB: %s)\n", here.peakKilobytes,
            here.peakKilobytes <= 8192 ? "met" : "missed");
    }
    std::filesystem::remove_all(folder);
    return here.ok && other.ok ? 0 : 1;
}
