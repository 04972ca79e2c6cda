#include "render/FramePoolPlan.h"

#include "povray/PovRayCommandLine.h"
#include "povray/PovRayFrames.h"
#include "povray/PovRayNeeds.h"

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
    PovRaySettings settings = ReadPovRayCommandLine(arguments);
    PovRayFrames frames = FramesOf(settings);
    return frames.animation && frames.Count() >= 2 && !settings.display.value_or(true) && !settings.subsetStartFrame
        && !settings.subsetEndFrame && settings.frameStep.value_or(1) == 1 && settings.refused.empty()
        && !settings.Unforeseeable();
}

FramePoolPlan::FramePoolPlan(const std::vector<std::string>& arguments, const FramePoolMachine& machine,
    int64 needEach)
    : m_givenNeed(needEach)
{
    PovRaySettings settings = ReadPovRayCommandLine(arguments);
    PovRayFrames given = FramesOf(settings);
    m_width = settings.width.value_or(m_width);
    m_height = settings.height.value_or(m_height);
    m_threadsGiven = std::max(settings.threads.value_or(0), 0);
    if (given.animation && given.last >= given.first) {
        m_firstFrame = given.first;
        m_lastFrame = given.last;
    }
    int64 frames = int64(m_lastFrame) - m_firstFrame + 1;
    int32 cores = std::max(machine.cores, 1);
    // The Threads choice is the threads of the whole render, never more;
    // all cores when it is left to POV-Ray, where an eighth more processes
    // may run when that gives each fewer frames: a POV-Ray idles in its
    // start-up and between frames.
    int32 budget = m_threadsGiven > 0 ? m_threadsGiven : cores;
    int64 most = m_threadsGiven > 0 ? std::min<int64>({ frames, budget, cores })
                                       : std::min<int64>(frames, cores + cores / 8);

    // From the most processes down, until they fit into memory; one always
    // runs, whatever it needs.
    int64 memory = MemoryForThePool(machine.availableMemory);
    for (int64 candidate = most; candidate >= 1; --candidate) {
        int64 length = CeilingOf(frames, candidate);
        int64 processes = CeilingOf(frames, length);
        // A Threads choice is kept to; all cores are shared out rounding up.
        int32 threads = static_cast<int32>(m_threadsGiven > 0 ? std::max<int64>(1, budget / processes)
                                                                 : CeilingOf(budget, processes));
        int64 need = NeedOf(threads);
        bool fits = machine.availableMemory <= 0 || processes * need <= memory;
        if (fits || candidate == 1) {
            m_processes = static_cast<int32>(processes);
            m_threads = threads;
            m_needEach = need;
            int64 rounds = processes == 1 ? 1 : CeilingOf(length, LongestRun);
            int64 runs = std::min<int64>(frames, processes * rounds);
            m_runs = FramePlan::EvenRuns(m_firstFrame, m_lastFrame,
                static_cast<int32>(std::min<int64>(runs, INT32_MAX)));
            return;
        }
    }
}

int64 FramePoolPlan::NeedOf(int32 threads) const
{
    return m_givenNeed > 0 ? m_givenNeed : static_cast<int64>(PovRayNeeds::MemoryBytes(m_width, m_height, threads));
}
