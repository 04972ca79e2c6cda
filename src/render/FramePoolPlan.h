#pragma once

#include "render/FramePlan.h"

#include "kit/support/SupportDefs.h"

#include <string>
#include <vector>

// What the pool may use of the machine it runs on.
struct FramePoolMachine {
    int32 cores = 1;            // processors POV-Ray may run on
    int64 availableMemory = 0;  // bytes the system can give; 0: unknown

    // This computer, now.
    static FramePoolMachine ThisComputer();
};

// How a pool of POV-Ray processes renders an animation on this computer:
// how many run at once, with how many threads each, and the runs of frames
// they take one after another.
//
// POV-Ray 3.7 spends some 0.45 s of every run in its start-up and some
// 0.2 s of every frame in its own loop waiting, whatever the image, with
// one core busy at most (measured with Debian's camera2.pov). So the frames
// go to as many processes as there are cores (an eighth more with all
// cores: 16 frames on 15 cores run one a process), each with the fewest
// frames that cover the animation, the runs made as even as possible so no
// process is left alone at the end; the cores are shared out evenly,
// rounding up, since a process with a thread fewer than the rest would be
// the last to finish: the threads add up to the cores, or to fewer than one
// more per process. A Threads choice is the most threads the pool runs. A long animation is taken in runs of at most
// LongestRun frames, an equal number of runs for every process, so that
// the processes that get the quicker frames go on to further runs.
//
// No more processes run than the available memory holds, at POV-Ray's
// measured need for the image size; a pool of one process renders the
// whole animation in one run, as POV-Ray's own loop does.
class FramePoolPlan {
public:
    // Whether the pool can render a launch with these arguments (the
    // program first) at all, as POV-Ray reads them (PovRayCommandLine.h):
    // an animation of two frames or more with POV-Ray's display off (which
    // Debian's povray.ini turns on), and nothing that picks frames itself
    // (+SF/+EF, a frame step) or that might (an INI file, a command POV-Ray
    // runs), nor an option POV-Ray refuses. Otherwise one POV-Ray renders
    // it, as it always did.
    static bool CanSplit(const std::vector<std::string>& arguments);

    // The plan for the launch on the machine. needEach is the memory one
    // process needs, in bytes; 0 for POV-Ray's measured need at the image's
    // size (PovRayNeeds.h).
    FramePoolPlan(const std::vector<std::string>& arguments, const FramePoolMachine& machine, int64 needEach = 0);

    // How many POV-Rays run at once, at least 1.
    int32 Processes() const { return m_processes; }
    // The +WT of each.
    int32 ThreadsEach() const { return m_threads; }
    // The runs, in the order the processes take them; they cover the
    // animation's frames, each once.
    const std::vector<FrameRun>& Runs() const { return m_runs; }
    int32 FirstFrame() const { return m_firstFrame; }
    int32 LastFrame() const { return m_lastFrame; }
    int32 Frames() const { return m_lastFrame - m_firstFrame + 1; }
    // The memory one process is taken to need, in bytes.
    int64 NeedEach() const { return m_needEach; }
    // Whether one run renders the whole animation: the command line then
    // needs no +SF/+EF.
    bool OneRun() const { return m_runs.size() == 1; }

    static constexpr int32 LongestRun = 8;

private:
    int64 NeedOf(int32 threads) const;

    // The image's size (Debian's povray.ini gives 800 by 600 when the
    // command line says nothing), the frames, and +WT (0: not given, for
    // POV-Ray's own choice, every processor).
    int32 m_width = 800;
    int32 m_height = 600;
    int32 m_firstFrame = 1;
    int32 m_lastFrame = 1;
    int32 m_threadsGiven = 0;
    int64 m_givenNeed = 0;
    int32 m_processes = 1;
    int32 m_threads = 1;
    int64 m_needEach = 0;
    std::vector<FrameRun> m_runs;
};
