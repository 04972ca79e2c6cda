#pragma once

#include "base/RenderOn.h"
#include "image/OutputFormat.h"
#include "povray/PovRayWords.h"
#include "render/LaunchPlan.h"
#include "render/RenderEngine.h"
#include "render/RenderLaunch.h"

#include "kit/app/Invoker.h"
#include "kit/kernel/OS.h"
#include "kit/support/SupportDefs.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The render runner: keeps POV-Ray's command line assembled from the chosen
// options, runs POV-Ray as a team of its own from the "POV-Ray summoner"
// thread, and sends ZV_RENDER_DONE to its target when POV-Ray has ended.
//
// Every setter rebuilds the one argument it owns at once, so a start only
// takes the entries as they stand and launches. The setters run on the main
// window's thread, Start and Stop on the application's, the launch and the
// wait on the summoner; m_entriesLock keeps them apart (see Scenecaster.cpp).
//
// Where POV-Ray runs is an engine's business (RenderEngine.h): the runner
// hands the launch, its paths made ones POV-Ray reads, to the engine of the
// place chosen, this computer's own or one the application handed over,
// and reports the end the engine gives back.
class PovRayConsole;
class PovRayLinks;

class Scenecaster : public BInvoker {
public:
    Scenecaster();
    ~Scenecaster() override;

    Scenecaster(const Scenecaster&) = delete;
    Scenecaster& operator=(const Scenecaster&) = delete;

    // Option setters. A value out of range is ignored: the option and its
    // argument stay as they were.
    void SetPovRayPath(const char* path);
    void SetFilename(const char* name);
    void SetWidth(int32 width);
    void SetHeight(int32 height);
    void SetQuality(int32 quality);
    void SetAntiAlias(float threshold);
    void SetPause(bool on);
    void SetDisplay(bool on);
    void SetBuffer(int32 size);
    void SetLibraryPath(const char* folder);
    // POV-Ray names the image after the scene, beside it; there is no
    // output name to pass, so this does nothing.
    void SetOutputFilename(const char* name);
    void SetOutputFormat(int32 format);
    void SetFatalStreamFile(const char* path);

    // Further options, beyond the twelve arguments above. Each is passed
    // only once it is set, after the twelve, in the order of these setters;
    // by default none is.
    //
    // The image type, the argument of SetOutputFormat: any type POV-Ray 3.7
    // writes, a PNG with 16 bits a channel too (+FN16). sixteenBits is for
    // PNG alone.
    void SetOutputType(OutputFormat type, bool sixteenBits = false);
    // A transparent background where the scene has none: +UA. Off passes
    // nothing.
    void SetAlpha(bool on);
    // The folder POV-Ray writes the image into, and with it its fatal-error
    // file and its render state: +O<folder>/, quoted as paths are. Null or
    // empty: beside the scene, which passes nothing.
    void SetOutputFolder(const char* folder);
    // How many threads POV-Ray renders with: 1 to the machine's processors
    // (+WT<count>), or 0 for POV-Ray's own choice, all of them, which
    // passes nothing. (POV-Ray renders nothing at all with +WT0.)
    void SetThreads(int32 count);
    // An animation of the frames from first to last (+KFI<first>
    // +KFF<last>), 0 <= first <= last; or a still, which passes nothing.
    void SetAnimation(int32 firstFrame, int32 lastFrame);
    void SetStillImage();
    // Options of the user's own, after every other argument: the words of
    // the text, each one argument as POV-Ray reads it back. What they say
    // of the image, its frames and its rows is followed, as is an INI
    // scene's (LaunchPlan); a word POV-Ray would refuse, or that would make
    // it do other than render, is said before anything starts.
    void SetExtraOptions(const char* text);

    // Where the render runs: on this computer (the default), or with the
    // engine handed over for the place (a Slurm cluster: the same options,
    // an animation's frames split into runs, a still's rows into bands that
    // are joined into the image this computer would write). A render for a
    // place without an engine ends at once and says so.
    void SetRenderOn(RenderOn where);
    // The engine of a place other than this computer, handed over once, at
    // the program's start, before any render.
    void SetEngine(RenderOn where, std::shared_ptr<RenderEngine> engine);
    // Has every engine follow, on a thread of its own, the renders earlier
    // runs of the program left going, and tell the target of them (a
    // cluster's jobs: ZV_EARLIER_JOB, ZV_CLUSTER_NOTICE); once, at the
    // program's start.
    void LookAtEarlierJobs();

    // Takes away, on a thread of its own, the fatal-error files that runs
    // of programs no longer there left in the folders (RunLeftovers.h), the
    // folders renders wrote into before; once, at the program's start.
    void SweepLeftovers(std::vector<std::string> folders);
    // 0 when the summoner was started; -1 without a scene or a thread.
    int32 Start();
    // Ends the running render, if any, leaving no POV-Ray process behind,
    // and nothing of the run beside the scene once POV-Ray has gone. A
    // stopped render is not reported: the user asked for its end.
    void Stop();
    // The summoner thread's body; data is the runner.
    static int32 ThreadMain(void* data);

    // Why the last run that was reported failed: the runner's own sentence
    // when it ended without POV-Ray having its say (POV-Ray not started, a
    // scene path it cannot be given, a scene folder it cannot write to, a
    // render cancelled in POV-Ray's display), else the text POV-Ray left in
    // that run's fatal-error file, or the empty text.
    std::string GetLastErrorMsg();
    // Whether that text, or the console's when it is empty, is POV-Ray's
    // own words rather than the runner's sentence.
    bool LastErrorIsPovRays();
    // Whether POV-Ray could show its own display in the last reported run,
    // if SetDisplay asked for it: not on a cluster's nodes, nor in a pool
    // of POV-Rays, which renders only with the display off.
    bool LastRunCouldShowDisplay();
    // The part of the render that failed, when that run was split so (a
    // cluster job's task) and its POV-Ray failed: the error text starts
    // with it and ": ", then POV-Ray's words. Empty otherwise.
    std::string GetLastFailedTask();
    // The folder that run's POV-Ray ran in, from which the file names in its
    // words are found; empty when POV-Ray did not run.
    std::string GetLastRunFolder();
    // The last lines POV-Ray wrote to its console in that run, after its
    // banner: its reason where it left no fatal-error file.
    std::string GetConsoleTail();
    // The image the last reported run wrote, when it ended with status 0:
    // found from the scene, the output folder and type and the user's
    // options (an INI scene's too), for an animation its last frame, and
    // written by that run. Empty when that run wrote nothing there.
    std::string GetLastImage();
    // Whether that run was to write an image at all: not when the options
    // turned the image file off (-F, Output_To_File=off, +O-).
    bool LastRunAskedForAnImage();

    // What the next render is to be, as the options stand: its size, whether
    // it is anti-aliased, the threads each POV-Ray renders with (the Threads
    // choice, or all the processors of this computer), the folder POV-Ray
    // writes into (the output folder, the one the user's options name, or
    // the scene's; empty without a scene), and whether it runs on this
    // computer, whose memory and disk bound it. Reads an INI scene.
    struct RenderPlan {
        int32 width = 0;
        int32 height = 0;
        bool antiAliased = false;
        int32 threads = 0;
        std::string writeFolder;
        bool onThisComputer = true;
    };
    RenderPlan GetRenderPlan();

    static constexpr int32 MaxArguments = 32;

    // The scene's path, null until one is set. Written only by SetFilename,
    // under m_entriesLock; the application reads it to open the scene on the
    // thread that sets it, the main window's.
    std::optional<std::string> fileName;
    // Whether POV-Ray shows its own display; read by the main window when a
    // render has ended.
    bool display = false;
    // The exit status of the last run that ended, or the status of a launch
    // that failed; stored before ZV_RENDER_DONE is sent, so the target reads
    // the status of the run it is told about.
    std::atomic<status_t> exitStatus { B_OK };

private:
    // What one launch needs, copied out of the entries under m_entriesLock
    // when its summoner gets going, and kept by that run to its end.
    // What the runner adds for itself: what the run is planned from, taken
    // under m_entriesLock, and why the plan refuses it.
    struct Launch : RenderLaunch {
        LaunchChoices choices;
        std::string planRefusal;
    };
    class SummonerRun;

    // The places of the twelve arguments, which the launch's planner knows
    // by the same names; FurtherEntries is the first after them, where the
    // further options start.
    using enum LaunchChoices::Entry;

    void SetEntry(int32 entry, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void SetFurtherEntriesLocked();
    void SetLibraryPathLocked(const char* folder);
    std::string SceneFolderLocked() const;
    Launch TakeLaunchLocked(uint32 number) const;
    static LaunchPlan FollowPlan(Launch& launch);
    status_t Summon();
    static std::string Reach(Launch& launch, PovRayLinks* links);
    std::shared_ptr<RenderEngine> EngineLocked() const;
    status_t EndUnlaunched(uint32 run, status_t status, std::string reason);
    status_t Report(uint32 run, const Launch& launch, RenderEnd end, std::string image);

    // The argument entries; an empty optional is an empty entry, which ends
    // the argument vector.
    std::array<std::optional<std::string>, MaxArguments> args;
    std::atomic<int32> argCount { 0 };
    std::atomic<bool> running { false };
    std::atomic<thread_id> summonerThread { -1 };
    std::atomic<thread_id> povRayThread { -1 };
    std::string povRayPath;
    int32 width = 0;
    int32 height = 0;
    int32 quality = 0;
    float antiAlias = 0;
    bool pause = false;
    int32 buffer = 0;
    int32 outputFormat = 0;
    std::string fatalStreamFile;
    char scratch[256];

    mutable std::mutex m_entriesLock;
    // Guarded by m_entriesLock. Each Start begins a new run; a Stop marks the
    // runs so far stopped, so a summoner can tell whether its own was.
    uint32 m_startedRun = 0;
    // Written under m_entriesLock; a summoner whose POV-Ray has gone reads it
    // without, since a run once stopped stays stopped.
    std::atomic<uint32> m_stoppedRun { 0 };
    // The folder of the library entry, and the paths of the input and the
    // library entries that POV-Ray cannot be given (empty when it can).
    std::string m_libraryFolder;
    std::string m_refusedInput;
    std::string m_refusedLibrary;
    // The further options, and the arguments they make.
    OutputFormat m_outputType = OutputFormat::Png;
    bool m_alpha = false;
    std::string m_outputFolder;  // empty: beside the scene
    std::string m_refusedOutputFolder;
    int32 m_outputFolderEntry = -1;  // the entry of +O, -1 when none
    int32 m_threads = 0;
    int32 m_firstFrame = -1;  // -1: a still
    int32 m_lastFrame = -1;
    std::vector<PovRayWord> m_extraWords;
    // The twelve arguments as the constructor leaves them.
    std::vector<std::string> m_defaultEntries;
    // Where the render runs, and the engine of each place: this computer's
    // from the start, the others' as they are handed over.
    RenderOn m_renderOn = RenderOn::ThisComputer;
    std::array<std::shared_ptr<RenderEngine>, RenderOnCount> m_engines;
    // A summoner whose engine waits (EngineRun::Wait) waits on this; Stop
    // and the destructor wake it. Guarded by m_entriesLock.
    std::condition_variable m_stopChanged;
    bool m_quitting = false;
    // What the last reported run left for its target, published with its
    // exit status: its error text, whether that is the runner's own
    // sentence, and its console. A run's console lives as long as POV-Ray
    // writes to it, which may be longer than this object when the
    // application quits during a render.
    std::string m_lastError;
    bool m_lastErrorIsOwn = false;
    std::string m_lastFolder;
    std::string m_lastTask;
    bool m_lastCouldShowDisplay = false;
    std::string m_lastImage;
    bool m_lastAskedForImage = true;
    std::shared_ptr<PovRayConsole> m_console;
    // Summoners that may still be alive, each with the run it was started
    // for: a summoner may get going only after later starts, and must not
    // take their run for its own. What its engine asked to be done on Stop!
    // and on quitting (EngineRun). The destructor waits for them.
    struct Summoner {
        thread_id thread;
        uint32 run;
        std::function<void()> onStop;
        std::function<void()> onQuit;
    };
    std::vector<Summoner> m_summoners;
    // The thread of SweepLeftovers, and what it sweeps; set once, before it
    // starts.
    thread_id m_sweeper = -1;
    std::vector<std::string> m_sweepFolders;
    std::string m_sweepLeaf;
};
