#pragma once

#include "render/RenderLaunch.h"

#include "kit/app/Messenger.h"
#include "kit/kernel/OS.h"
#include "kit/support/SupportDefs.h"

#include <functional>
#include <memory>
#include <string>

class PovRayConsole;

// How a render ended, as its engine hands it back to the runner, which
// tells it to the window.
struct RenderEnd {
    // 0 when the image (or every frame) was written; else POV-Ray's exit
    // status, or why it could not run.
    status_t status = B_OK;
    // Stopped, or the program quits: nothing is reported.
    bool stopped = false;
    // The alert's text: POV-Ray's words, or the engine's own sentence;
    // empty when POV-Ray left none (its console's tail then says why).
    std::string error;
    bool errorIsPovRays = true;
    // The part of the render that failed, which error starts with and
    // ": " before POV-Ray's words ("Task 2 (frames 5 to 6)"); empty when
    // the render was not split so, or did not fail there.
    std::string task;
    // Whether POV-Ray could show its own display, if asked to: only a single
    // POV-Ray on this computer.
    bool displayPossible = false;
    // The console of the POV-Ray whose words those are, or of the last one.
    std::shared_ptr<PovRayConsole> console;
};

// What a run's engine sees of it: whether the user stopped it or the
// program quits, a wait for either, where its progress goes, and what ends
// the render at once when either comes. Each is safe from the engine's
// thread, the run's summoner.
class EngineRun {
public:
    virtual ~EngineRun() = default;

    // Where ZV_RENDER_PROGRESS and the engine's notices go.
    virtual kit::Messenger Target() const = 0;
    virtual bool Stopped() const = 0;
    virtual bool Quitting() const = 0;

    // What a wait saw: the time went by, the user pressed Stop!, or the
    // program quits.
    enum class Wake { TimeUp, Stopped, Quitting };
    // Waits at most timeout for a stop or a quit.
    virtual Wake Wait(bigtime_t timeout) = 0;

    // The render is one POV-Ray, whose team Stop! kills. False when the run
    // was stopped already: the engine then kills the team itself.
    virtual bool Launched(thread_id team) = 0;
    // What ends the render at once on Stop!, called on the thread that
    // stops it; false when the run was stopped already.
    virtual bool OnStop(std::function<void()> stop) = 0;
    // What keeps the render going when the program quits, called on the
    // quitting thread before the program waits for the summoner to end;
    // false when the program quits already. Without one the summoner is
    // ended where it waits, and what it started runs on by itself.
    virtual bool OnQuit(std::function<void()> quit) = 0;
};

// Where the runner's renders run: this computer, or a cluster's scheduler.
// The runner makes POV-Ray's command line and hands each render to the
// engine chosen, from the render's summoner thread.
class RenderEngine {
public:
    virtual ~RenderEngine() = default;

    // Whether POV-Ray runs on this computer: its paths may go through links
    // of this computer's (PovRayLinks), its display may show, and the
    // machine's memory and disk bound a render.
    virtual bool RunsHere() const = 0;
    // The most threads the Threads choice may ask each POV-Ray for.
    virtual int32 MostThreads() const = 0;
    // Renders the launch; returns once it has ended, was stopped, or the
    // program quits.
    virtual RenderEnd Render(const RenderLaunch& launch, EngineRun& run) = 0;

    // Follows, on a thread of the engine's own, the renders an earlier
    // run of the program left going, and tells target of them; once, at
    // the program's start. Nothing by default.
    virtual void FollowEarlierRuns(const kit::Messenger& target) { (void)target; }
    // The program quits: the engine's own threads end (soon, and without
    // ending a render that goes on by itself).
    virtual void Quit() {}
};
