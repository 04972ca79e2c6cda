// One round of the settings store as the application makes it, once at
// start and once at exit: a fresh store reads a full settings file (ten
// scenes, five sizes), then writes it back. Time per round in microseconds;
// the goal is under 1 ms.
#include "settings/RDPrefs.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A settings folder of the benchmark's own, so the user's settings are never
// read or written.
class ScratchSettings {
public:
    ScratchSettings()
    {
        const char* temporary = std::getenv("TMPDIR");
        std::string pattern = std::string(temporary ? temporary : "/tmp") + "/scenecaster-bench-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) != nullptr)
            root = buffer.data();
        setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
        setenv("HOME", root.c_str(), 1);
    }
    ~ScratchSettings()
    {
        std::string command = "rm -rf '" + root + "'";
        if (!root.empty() && std::system(command.c_str()) != 0)
            std::fprintf(stderr, "could not remove %s\n", root.c_str());
    }
    bool Ok() const { return !root.empty(); }

private:
    std::string root;
};

void FillFullStore()
{
    RDPrefs prefs;
    prefs.Read();
    prefs.windowFrame = BRect(120, 80, 760, 560);
    prefs.SetOpenDirectory("/home/someone/projects/raytracing/scenes/architecture");
    for (int i = 0; i < 10; ++i)
        prefs.SetPovFile(
            ("/home/someone/projects/raytracing/scenes/architecture/cathedral-" + std::to_string(i) + ".pov").c_str());
    for (int i = 0; i < 5; ++i)
        prefs.SetSize(640 + 160 * i, 480 + 120 * i);
    prefs.Write();
    // The store's trace of the calls above ends without a line end.
    std::printf("\n");
    std::fflush(stdout);
}

void BM_ReadThenWriteFullStore(benchmark::State& state)
{
    ScratchSettings settings;
    if (!settings.Ok()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    FillFullStore();
    for (auto _ : state) {
        RDPrefs prefs;
        prefs.Read();
        prefs.Write();
        benchmark::DoNotOptimize(prefs.GetPovFile(9));
    }
}

}

BENCHMARK(BM_ReadThenWriteFullStore)->Unit(benchmark::kMicrosecond);

namespace {

// Keeps the time of a round for the summary line.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.iterations > 0 && !run.error_occurred)
                microseconds = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double microseconds = 0;
};

}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("settings Read then Write of a full store: %.0f us per round (goal < 1000 us: %s)\n",
        reporter.microseconds, reporter.microseconds > 0 && reporter.microseconds < 1000 ? "met" : "missed");
    benchmark::Shutdown();
    return 0;
}
