#include "render/FramePoolPlan.h"

#include "kit/kernel/OS.h"

#include <algorithm>

namespace {

int64 CeilingOf(int64 count, int64 share)
{
    return (count + share - 1) / share;
}

// The part of the available memory the pool may take: the rest is left to
// the desktop and to the programs the user starts meanwhile.
int64 MemoryForThePool(int64 available)
{
    return available - available / 8;
}

}

FramePoolMachine FramePoolMachine::ThisComputer()
{
    FramePoolMachine machine;
    system_info info {};
    if (get_system_info(&info) == B_OK) {
        machine.cores = info.usable_cpu_count;
        machine.availableMemory = static_cast<int64>(available_memory(info));
    }
    return machine;
}

bool FramePoolPlan::CanSplit(const std::vector<std::string>& arguments)
{
    FrameOptions options = ReadFrameOptionsCrudely(arguments);
    return options.animation && options.lastFrame > options.firstFrame && !options.display && !options.subset
        && !options.iniWords;
}

FramePoolPlan::FramePoolPlan(const std::vector<std::string>& arguments, const FramePoolMachine& machine,
    int64 needEach)
    : m_options(ReadFrameOptionsCrudely(arguments))
    , m_givenNeed(needEach)
{
    if (!m_options.animation || m_options.lastFrame < m_options.firstFrame)
        m_options.firstFrame = m_options.lastFrame = 1;
    int64 frames = int64(m_options.lastFrame) - m_options.firstFrame + 1;
    int32 cores = std::max(machine.cores, 1);
    // The Threads choice is the threads of the whole render, never more;
    // all cores when it is left to POV-Ray, where an eighth more processes
    // may run when that gives each fewer frames: a POV-Ray idles in its
    // start-up and between frames.
    int32 budget = m_options.threads > 0 ? m_options.threads : cores;
    int64 most = m_options.threads > 0 ? std::min<int64>({ frames, budget, cores })
                                       : std::min<int64>(frames, cores + cores / 8);

    // From the most processes down, until they fit into memory; one always
    // runs, whatever it needs.
    int64 memory = MemoryForThePool(machine.availableMemory);
    for (int64 candidate = most; candidate >= 1; --candidate) {
        int64 length = CeilingOf(frames, candidate);
        int64 processes = CeilingOf(frames, length);
        // A Threads choice is kept to; all cores are shared out rounding up.
        int32 threads = static_cast<int32>(m_options.threads > 0 ? std::max<int64>(1, budget / processes)
                                                                 : CeilingOf(budget, processes));
        int64 need = NeedOf(threads);
        bool fits = machine.availableMemory <= 0 || processes * need <= memory;
        if (fits || candidate == 1) {
            m_processes = static_cast<int32>(processes);
            m_threads = threads;
            m_needEach = need;
            int64 rounds = processes == 1 ? 1 : CeilingOf(length, LongestRun);
            int64 runs = std::min<int64>(frames, processes * rounds);
            m_runs = FramePlan::EvenRuns(m_options.firstFrame, m_options.lastFrame,
                static_cast<int32>(std::min<int64>(runs, INT32_MAX)));
            return;
        }
    }
}

int64 FramePoolPlan::NeedOf(int32 threads) const
{
    return m_givenNeed > 0 ? m_givenNeed : PovRayBytesForFrame(m_options.width, m_options.height, threads);
}

int64 FramePoolPlan::PovRayBytesForFrame(int32 width, int32 height, int32 threads)
{
    // Measured peaks: 16 MB at 320x240 with one thread, 39 MB at 1280x960,
    // 111 MB at 2560x1920; each thread adds 1 to 3.5 MB. From 3500x2625 on
    // POV-Ray keeps the image in a file, and less is resident than this.
    constexpr int64 Base = 16 << 20;
    constexpr int64 PerPixel = 24;
    constexpr int64 PerThread = 3 << 20;
    return Base + PerPixel * int64(std::max(width, 0)) * std::max(height, 0) + PerThread * std::max(threads, 1);
}
