#pragma once

#include "render/ClusterRun.h"
#include "render/LaunchPlan.h"
#include "image/OutputFormat.h"
#include "povray/PovRayWords.h"

#include "kit/app/Invoker.h"
#include "kit/kernel/OS.h"
#include "kit/support/SupportDefs.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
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
// wait on the summoner; entriesLock keeps them apart (see Scenecaster.cpp).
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

    // Where the render runs: on this computer (the default), or as one
    // Slurm array job from this computer's Slurm commands, with the same
    // options: an animation's frames split into runs, a still's rows into
    // bands that are joined into the image this computer would write.
    void SetRenderOnCluster(bool on);
    // The partition the job goes to; null or blank for the cluster's
    // default. Leading and trailing blanks go.
    void SetClusterPartition(const char* partition);
    // The job's tasks, 1 to ClusterPlan::MaxTasks, or 0 for one task for
    // every four frames (for a still: every four blocks of 32 rows).
    void SetClusterTasks(int32 tasks);
    // The job's gathering program, which Slurm runs on a node once the
    // tasks have ended (by default scenecaster-gather beside this program);
    // empty: the runner gathers itself, while it watches.
    void SetClusterGatherer(const char* path);
    // The folder of the notes of the jobs sent (by default beside the
    // settings file); empty: none are kept.
    void SetClusterRecords(const char* folder);
    // Looks, on a thread of its own, at the jobs earlier runs sent and left
    // running: one still running is said to the target (ZV_EARLIER_JOB) and
    // followed; one that failed is told once (ZV_CLUSTER_NOTICE); one whose
    // images landed goes without a word but the status line's.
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
    // Whether the last reported run was a job on a cluster, where POV-Ray
    // shows no display of its own whatever SetDisplay says.
    bool LastRunWasOnCluster();
    // The task of a cluster job that failed, when that run was one and its
    // POV-Ray failed: the error text starts with it and ": ", then POV-Ray's
    // words. Empty otherwise.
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
    // it is anti-aliased, the folder POV-Ray writes into (the output folder,
    // the one the user's options name, or the scene's; empty without a
    // scene), and whether it goes to a cluster. Reads an INI scene.
    struct RenderPlan {
        int32 width = 0;
        int32 height = 0;
        bool antiAliased = false;
        std::string writeFolder;
        bool onCluster = false;
    };
    RenderPlan GetRenderPlan();

    static constexpr int32 MaxArguments = 32;

    // The scene's path, null until one is set. Written only by SetFilename,
    // under entriesLock; the application reads it to open the scene on the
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
    // What one launch needs, copied out of the entries under entriesLock
    // when its summoner gets going, and kept by that run to its end.
    struct Launch {
        std::vector<std::string> arguments;
        std::string folder;  // where POV-Ray runs, empty when unknown
        std::string refused;  // a path POV-Ray cannot be given, if any
        // The paths the arguments name, and where in them the library
        // folder and the output folder stand (-1: not passed).
        std::string scene;
        std::string libraryFolder;
        std::string outputFolder;
        int32 inputArgument = -1;
        int32 libraryArgument = -1;
        int32 outputFolderArgument = -1;
        // The user's names (and an INI's) that POV-Ray would garble.
        std::vector<GarbledName> garbled;
        // The scene's folder, where POV-Ray writes the image, its stream
        // files and its render state; empty when unknown.
        std::string sceneFolder;
        // This run's own fatal-error file, and the render state POV-Ray
        // keeps for the scene while it renders.
        std::string fatalFile;
        std::string givenFatalLeaf;  // the name the run's is made from
        std::string fatalLeaf;
        std::vector<std::string> stateFiles;
        // The folder POV-Ray writes into: the chosen output folder, or the
        // scene's; what it is called in a sentence to the user.
        std::string writeFolder;
        const char* writeFolderName = "The scene's folder";
        // The image of the still, or of the animation's last frame.
        std::string imageFile;
        bool display = false;
        // Set when the render goes to the cluster, with all it needs there.
        std::optional<ClusterRun::Launch> cluster;
        // What the run is planned from, taken under entriesLock, and why
        // the plan refuses it.
        LaunchChoices choices;
        std::string planRefusal;
    };

    enum Entry {
        PovRayEntry = 0,
        InputEntry = 1,
        WidthEntry = 2,
        HeightEntry = 3,
        QualityEntry = 4,
        AntiAliasEntry = 5,
        PauseEntry = 6,
        DisplayEntry = 7,
        BufferEntry = 8,
        FatalStreamEntry = 9,
        LibraryEntry = 10,
        OutputFormatEntry = 11,
    };

    // The first entry after the twelve, where the further options start.
    static constexpr int32 FurtherEntries = OutputFormatEntry + 1;

    void SetEntry(int32 entry, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void SetFurtherEntriesLocked();
    void SetLibraryPathLocked(const char* folder);
    std::string SceneFolderLocked() const;
    Launch TakeLaunchLocked(uint32 number) const;
    static LaunchPlan FollowPlan(Launch& launch);
    status_t Summon();
    static std::string Reach(Launch& launch, PovRayLinks* links);
    status_t SummonOnCluster(uint32 run, const Launch& launch, const std::shared_ptr<PovRayConsole>& console);
    ClusterRun::Wake WaitForStop(uint32 run, bigtime_t timeout);
    static int32 EarlierJobsMain(void* data);
    void FollowEarlierJobs();
    std::string RecordFolderLocked() const;
    status_t EndUnlaunched(uint32 run, status_t status, std::string reason,
        const std::shared_ptr<PovRayConsole>& console);
    static thread_id LaunchPovRay(const Launch& launch, const std::shared_ptr<PovRayConsole>& console);
    static void KillTeamOf(thread_id thread);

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
    // Guarded by entriesLock. Each Start begins a new run; a Stop marks the
    // runs so far stopped, so a summoner can tell whether its own was.
    uint32 m_startedRun = 0;
    // Written under entriesLock; a summoner whose POV-Ray has gone reads it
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
    // Where the render runs, and the cluster job's own choices.
    bool m_onCluster = false;
    std::string m_partition;
    int32 m_clusterTasks = 0;
    std::string m_gatherer;
    std::optional<std::string> m_recordFolder;  // none set: beside the settings
    thread_id m_earlierJobsThread = -1;
    // How often the jobs of earlier runs are looked at.
    static constexpr std::chrono::seconds EarlierJobsInterval { 5 };
    // A cluster run's summoner waits on this between its looks at the job;
    // Stop and the destructor wake it. Guarded by entriesLock.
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
    bool m_lastOnCluster = false;
    std::string m_lastImage;
    bool m_lastAskedForImage = true;
    std::shared_ptr<PovRayConsole> m_console;
    // Summoners that may still be alive, each with the run it was started
    // for: a summoner may get going only after later starts, and must not
    // take their run for its own. The destructor waits for them.
    struct Summoner {
        thread_id thread;
        uint32 run;
        bool cluster;  // drives a cluster job, and is never killed
    };
    std::vector<Summoner> m_summoners;
    // The thread of SweepLeftovers, and what it sweeps; set once, before it
    // starts.
    thread_id m_sweeper = -1;
    std::vector<std::string> m_sweepFolders;
    std::string m_sweepLeaf;
};
