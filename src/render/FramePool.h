#pragma once

#include "render/FramePoolPlan.h"
#include "povray/PovRayConsole.h"

#include "kit/app/Messenger.h"
#include "kit/support/SupportDefs.h"

#include <memory>
#include <string>
#include <vector>

// An animation rendered on this computer by a pool of POV-Ray processes:
// each takes the next run of frames of the plan, renders it with +SF/+EF
// inside the animation's own +KFI/+KFF (so the clock values and the file
// names are those of POV-Ray's own loop) and its own +WT, and the next
// process starts as one ends, until every run is done.
//
// Every process is started as the runner starts POV-Ray, in the same
// folder, with its standard error read by a console of its own, and gets a
// fatal-error file of its own beside the image. The progress of them all
// goes to the target as one render's (FramePoolProgress).
//
// The first run that fails ends the pool: no further run starts, the
// processes still rendering finish theirs, and the result gives POV-Ray's
// words of the failed frame; the frames written are kept.
//
// Run blocks its thread, the runner's summoner; Stop and HandOver may come
// from any thread at any time.
class FramePool {
public:
    // What one POV-Ray would be started with.
    struct Launch {
        // The command line, the program first. Each process gets it with
        // its own fatal-error file in place of fatalFile's, and its +WT and
        // run after it.
        std::vector<std::string> arguments;
        std::string folder;     // where POV-Ray runs; empty for this program's folder
        std::string fatalFile;  // the render's fatal-error file, a full path
        // The scene, as the arguments name it (+I). Where POV-Ray runs in
        // its folder, each process is given the scene by its name alone:
        // POV-Ray 3.7 cannot open a path with a byte beyond ASCII in it,
        // as "/home/u/Mes Scènes/a.pov", but finds "a.pov" there.
        std::string scene;
    };

    struct Result {
        // 0 when every frame was written; else the exit status of the
        // first frame that failed, or why no POV-Ray could be started.
        status_t status = B_OK;
        bool stopped = false;
        // False when the failure was a POV-Ray that could not be started.
        bool launched = true;
        // The frame that failed, and POV-Ray's words of it: its fatal-error
        // text without the banners of appending (PovRayFatalText.h), and its
        // console, whose tail says why when the text is empty. The console
        // is the last process's when nothing failed.
        int32 failedFrame = 0;
        std::string fatalText;
        std::shared_ptr<PovRayConsole> console;
        int32 framesDone = 0;
        // The processes' processor time together, in microseconds.
        bigtime_t processorTime = 0;
    };

    // progress: where ZV_RENDER_PROGRESS goes; it may have gone meanwhile.
    FramePool(FramePoolPlan plan, Launch launch, kit::Messenger progress);
    // Does not wait: processes still running go on by themselves, as a
    // POV-Ray does when the program quits during a render.
    ~FramePool();

    FramePool(const FramePool&) = delete;
    FramePool& operator=(const FramePool&) = delete;

    // Renders the animation; returns once every process has ended.
    Result Run();
    // Ends every POV-Ray of the pool at once; no run starts after it. Also
    // before Run, which then starts nothing. Run removes their fatal-error
    // files before it returns.
    void Stop();
    // The program quits and leaves the render running: the POV-Rays
    // rendering go on by themselves, the runs not yet started are started
    // at once, as POV-Rays of their own that need nothing of the program
    // (as many as the plan's processes, as the memory holds them, over the
    // frames left), and Run returns as stopped without waiting for any of
    // them. Their fatal-error files stay, as those of a render kept running
    // do, until the program's next start takes them away.
    void HandOver();

    // The fatal-error file of the pool's process number (from 1), from the
    // render's: ".povrayfatal-<process>-<run>.txt" becomes
    // ".povrayfatal-<process>-<run>-<number>.txt".
    static std::string ProcessFatalLeaf(const std::string& leaf, int32 number);
    // The command line of a process of the plan that renders the run: with
    // +SF/+EF unless the run is the whole animation.
    static std::vector<std::string> ProcessArguments(const FramePoolPlan& plan, const Launch& launch,
        const FrameRun& run, const std::string& fatalLeaf);

private:
    struct Shared;
    struct SlotStart;

    static status_t SlotMain(void* data);
    static void RenderRun(const std::shared_ptr<Shared>& pool, int32 slot, const FrameRun& run, int32 number);
    static bool MemoryAllowsAnother(const Shared& pool);
    static int32 ProcessesTheMemoryHolds(const Shared& pool, int32 most);
    static void StartOnItsOwn(const Shared& pool, const FrameRun& run, int32 number);

    std::shared_ptr<Shared> m_shared;
};
