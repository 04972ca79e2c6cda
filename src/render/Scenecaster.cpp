#include "render/Scenecaster.h"

#include "povray/PovRayConsole.h"
#include "povray/PovRayIni.h"
#include "povray/PovRayStartingIni.h"
#include "povray/PovRayReach.h"
#include "povray/PovRayText.h"
#include "povray/PovRayWords.h"
#include "render/FileState.h"
#include "render/GarbledNames.h"
#include "render/InFolder.h"
#include "render/PovRayLinks.h"
#include "render/PovRayTeam.h"
#include "render/RenderedImage.h"
#include "render/RunLeftovers.h"
#include "render/ThisComputer.h"
#include "render/WriteFolder.h"

#include "base/Locations.h"
#include "base/Messages.h"
#include "kit/app/Application.h"
#include "kit/app/Message.h"
#include "kit/storage/Entry.h"
#include "kit/storage/Path.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdarg>
#include <cstdio>

// How the three threads keep apart. The setters replace entries under
// m_entriesLock; the summoner takes a copy of the entries under it and
// launches from the copy, so no setter ever frees a string the summoner
// reads. The destructor may kill the summoner at any moment, but the kit
// ends a killed thread only at its blocking points (wait_for_thread, snooze,
// its start), and the summoner never reaches one while it holds
// m_entriesLock: a killed summoner cannot leave it held.
//
// A stop must leave no POV-Ray behind, whenever it comes. Stop marks the run
// stopped and takes povRayThread and what the run's engine asked to be done
// on Stop! under m_entriesLock; the engine tells them under it (EngineRun:
// Launched, OnStop), or learns that the run is marked and ends the render
// itself. Whichever comes first, one of them sees the other's write.
//
// A summoner knows its run from Start, not from m_startedRun: one that was
// stopped before it got going may reach the lock only after the next Start,
// and must then still see that its own run was stopped.
//
// Stop ends POV-Ray but leaves the summoner to end by itself: its engine's
// wait ends with POV-Ray, and it then takes away what that run left beside
// the scene. An engine that waits in the runner's own way (a cluster's job,
// looked at once a second) waits on m_stopChanged, never in the kit, and
// Stop and the destructor wake it.
//
// Quitting leaves a render running. The destructor kills a summoner that
// waits for a single POV-Ray, which goes on by itself, and has any other do
// what its engine asked (EngineRun::OnQuit: a pool starts the frames left, a
// cluster's job goes on) and waits for it.
//
// Everything a run reads back or removes afterwards is named when its
// summoner gets going, never looked up again at the end: by then the user
// may have picked another scene, and another run, of this copy of the
// program or of another, may be rendering in the same folder.

namespace {

constexpr const char* SummonerName = "POV-Ray summoner";

// Numbers the runs of this process, whichever runner makes them: a part of
// each run's fatal-error file name.
std::atomic<uint32> runsOfThisProcess { 0 };

// The image a run that ended with status wrote: there, and changed since
// the run began (before); empty when the run failed or left it as it was.
std::string WrittenImage(const std::string& image, const FileState& before, status_t status)
{
    return status == B_OK && before.WrittenSince(image) ? image : std::string();
}

// The path as POV-Ray's option text. A path POV-Ray cannot be given is kept
// in refused, and goes into its entry as it is only to keep the entries
// whole: no run is launched with it.
std::string OptionText(const std::string& path, std::string& refused)
{
    std::optional<std::string> text = PovRayPathText(path);
    refused = text ? std::string() : path;
    return text.value_or(path);
}

}

Scenecaster::Scenecaster()
    : BInvoker(new BMessage(ZV_RENDER_DONE), be_app)
{
    SetPovRayPath(Locations::PovRayExecutable().c_str());
    SetHeight(16);
    SetWidth(16);
    SetQuality(9);
    SetAntiAlias(0.3f);
    SetPause(false);
    SetDisplay(false);
    SetBuffer(8);
    SetOutputFormat(0);
    SetFatalStreamFile(Locations::FatalErrorFile);
    for (int32 entry = 0; entry < FurtherEntries; ++entry)
        m_defaultEntries.push_back(args[entry].value_or(""));
    m_engines[static_cast<size_t>(RenderOn::ThisComputer)] = std::make_shared<ThisComputer>();
}

Scenecaster::~Scenecaster()
{
    // A summoner writes into this object until it ends, so none may outlive
    // it. Quitting the application does not stop a render: a summoner that
    // waits for a single POV-Ray is killed, which ends it at once and leaves
    // POV-Ray running; any other is told by its engine what to do
    // (EngineRun::OnQuit) and ends by itself.
    // NOTE: this waits in the kit, so the runner must not be freed on a
    // thread that can itself be killed; the application frees it on its own.
    std::vector<Summoner> alive;
    uint32 stopped;
    {
        std::lock_guard guard(m_entriesLock);
        alive = m_summoners;
        stopped = m_stoppedRun;
        m_quitting = true;
    }
    m_stopChanged.notify_all();
    if (m_sweeper >= 0)
        wait_for_thread(m_sweeper, nullptr);
    for (const Summoner& summoner : alive) {
        // The summoner of a stopped run ends by itself as soon as its
        // POV-Ray has gone, and is let finish clearing up after it. One whose
        // engine said what to do is never killed: a cluster's, killed, could
        // leave a job that nobody knows; it sees the quit at once, even
        // inside a Slurm command, and leaves the job running (or, cancelling
        // it, gives up within a few seconds).
        if (summoner.onQuit)
            summoner.onQuit();
        else if (summoner.run > stopped)
            kill_thread(summoner.thread);
        wait_for_thread(summoner.thread, nullptr);
    }
    for (const std::shared_ptr<RenderEngine>& engine : m_engines) {
        if (engine)
            engine->Quit();
    }
}

void Scenecaster::SetPovRayPath(const char* path)
{
    if (path == nullptr)
        return;
    std::lock_guard guard(m_entriesLock);
    povRayPath = path;
    SetEntry(PovRayEntry, "%s", povRayPath.c_str());
}

void Scenecaster::SetFilename(const char* name)
{
    if (name == nullptr)
        return;
    // POV-Ray runs in the scene's folder, where a relative path would name
    // another file: it is taken from the program's current folder, as the
    // one who wrote it meant.
    std::string path = name;
    if (!path.empty() && path.front() != '/') {
        BPath absolute(name, nullptr, false);
        if (absolute.Path() != nullptr)
            path = absolute.Path();
    }
    std::lock_guard guard(m_entriesLock);
    fileName = path;
    std::string input = OptionText(*fileName, m_refusedInput);
    SetEntry(InputEntry, "+I%s", input.c_str());
    // A path without a parent (the root, an empty text) leaves the library
    // entry, and with it the folder POV-Ray runs in, as it was.
    BPath folder(fileName->c_str(), nullptr, false);
    if (folder.GetParent(&folder) == B_OK)
        SetLibraryPathLocked(folder.Path());
}

void Scenecaster::SetWidth(int32 newWidth)
{
    if (newWidth <= 0)
        return;
    std::lock_guard guard(m_entriesLock);
    width = newWidth;
    SetEntry(WidthEntry, "+W%d", width);
}

void Scenecaster::SetHeight(int32 newHeight)
{
    if (newHeight <= 0)
        return;
    std::lock_guard guard(m_entriesLock);
    height = newHeight;
    SetEntry(HeightEntry, "+H%d", height);
}

void Scenecaster::SetQuality(int32 newQuality)
{
    if (newQuality < 0 || newQuality > 11)
        return;
    std::lock_guard guard(m_entriesLock);
    quality = newQuality;
    SetEntry(QualityEntry, "+Q%d", quality);
}

void Scenecaster::SetAntiAlias(float threshold)
{
    // Written so that not-a-number fails the test too.
    if (!(threshold >= 0.0f && threshold <= 11.0f))
        return;
    std::lock_guard guard(m_entriesLock);
    antiAlias = threshold;
    if (antiAlias == 0.0f) {
        SetEntry(AntiAliasEntry, "-A");
        return;
    }
    // POV-Ray reads the threshold with a decimal point whatever the user's
    // locale, and "%f" would follow LC_NUMERIC: format it without the locale.
    char number[32];
    auto written = std::to_chars(number, number + sizeof number - 1, antiAlias, std::chars_format::fixed, 6);
    *written.ptr = '\0';
    SetEntry(AntiAliasEntry, "+A%s", number);
}

void Scenecaster::SetPause(bool on)
{
    std::lock_guard guard(m_entriesLock);
    pause = on;
    SetEntry(PauseEntry, pause ? "+P" : "-P");
}

void Scenecaster::SetDisplay(bool on)
{
    std::lock_guard guard(m_entriesLock);
    display = on;
    SetEntry(DisplayEntry, display ? "+D" : "-D");
}

void Scenecaster::SetBuffer(int32 size)
{
    if (size < 0)
        return;
    std::lock_guard guard(m_entriesLock);
    buffer = size;
    // POV-Ray 3.7 refuses a size after +B ("Problem with option setting");
    // it takes the output buffer only as on or off.
    SetEntry(BufferEntry, buffer == 0 ? "-B" : "+B");
}

void Scenecaster::SetLibraryPath(const char* folder)
{
    if (folder == nullptr)
        return;
    std::lock_guard guard(m_entriesLock);
    SetLibraryPathLocked(folder);
}

void Scenecaster::SetLibraryPathLocked(const char* folder)
{
    m_libraryFolder = folder;
    std::string text = OptionText(m_libraryFolder, m_refusedLibrary);
    SetEntry(LibraryEntry, "+L%s", text.c_str());
}

void Scenecaster::SetOutputFilename(const char*)
{
}

void Scenecaster::SetOutputFormat(int32 format)
{
    // +FN writes PNG, +FC compressed Targa, +FT uncompressed Targa, +FP PPM.
    static constexpr char Letters[] = { 'N', 'C', 'T', 'P' };
    std::lock_guard guard(m_entriesLock);
    outputFormat = format;
    bool known = outputFormat >= 0 && outputFormat < static_cast<int32>(sizeof Letters);
    m_outputType = known ? static_cast<OutputFormat>(outputFormat) : OutputFormat::Png;
    SetEntry(OutputFormatEntry, "+F%c", known ? Letters[outputFormat] : 'N');
}

void Scenecaster::SetOutputType(OutputFormat type, bool sixteenBits)
{
    const char* option = nullptr;
    switch (type) {
    case OutputFormat::Png: option = sixteenBits ? "+FN16" : "+FN"; break;
    case OutputFormat::TargaRle: option = "+FC"; break;
    case OutputFormat::Targa: option = "+FT"; break;
    case OutputFormat::Ppm: option = "+FP"; break;
    case OutputFormat::Jpeg: option = "+FJ"; break;
    case OutputFormat::OpenExr: option = "+FE"; break;
    case OutputFormat::RadianceHdr: option = "+FH"; break;
    case OutputFormat::Bmp: option = "+FB"; break;
    }
    if (option == nullptr || (sixteenBits && type != OutputFormat::Png))
        return;
    std::lock_guard guard(m_entriesLock);
    // The first four keep the numbers of SetOutputFormat's table.
    outputFormat = static_cast<int32>(type);
    m_outputType = type;
    SetEntry(OutputFormatEntry, "%s", option);
}

void Scenecaster::SetAlpha(bool on)
{
    std::lock_guard guard(m_entriesLock);
    m_alpha = on;
    SetFurtherEntriesLocked();
}

void Scenecaster::SetOutputFolder(const char* folder)
{
    std::string path = folder ? folder : "";
    // Taken from the program's current folder, as a scene path is.
    if (!path.empty() && path.front() != '/') {
        BPath absolute(path.c_str(), nullptr, false);
        if (absolute.Path() != nullptr)
            path = absolute.Path();
    }
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    std::lock_guard guard(m_entriesLock);
    m_outputFolder = path;
    SetFurtherEntriesLocked();
}

void Scenecaster::SetThreads(int32 count)
{
    system_info machine;
    if (count < 0 || get_system_info(&machine) != B_OK)
        return;
    std::lock_guard guard(m_entriesLock);
    // A cluster's nodes are not this computer: there the count is the CPUs
    // each task asks for, which this computer's cores say nothing of.
    std::shared_ptr<RenderEngine> engine = EngineLocked();
    if (count > (engine ? engine->MostThreads() : machine.cpu_count))
        return;
    m_threads = count;
    SetFurtherEntriesLocked();
}

void Scenecaster::SetAnimation(int32 firstFrame, int32 lastFrame)
{
    if (firstFrame < 0 || lastFrame < firstFrame)
        return;
    std::lock_guard guard(m_entriesLock);
    m_firstFrame = firstFrame;
    m_lastFrame = lastFrame;
    SetFurtherEntriesLocked();
}

void Scenecaster::SetStillImage()
{
    std::lock_guard guard(m_entriesLock);
    m_firstFrame = -1;
    m_lastFrame = -1;
    SetFurtherEntriesLocked();
}

void Scenecaster::SetExtraOptions(const char* text)
{
    std::vector<PovRayWord> words = SplitPovRayWords(text ? text : "");
    std::lock_guard guard(m_entriesLock);
    m_extraWords = std::move(words);
}

void Scenecaster::SetRenderOn(RenderOn where)
{
    if (static_cast<int32>(where) < 0 || static_cast<int32>(where) >= RenderOnCount)
        return;
    std::lock_guard guard(m_entriesLock);
    m_renderOn = where;
    // More threads than this place gives were another place's choice.
    std::shared_ptr<RenderEngine> engine = EngineLocked();
    if (engine && m_threads > engine->MostThreads()) {
        m_threads = 0;
        SetFurtherEntriesLocked();
    }
}

void Scenecaster::SetEngine(RenderOn where, std::shared_ptr<RenderEngine> engine)
{
    if (where == RenderOn::ThisComputer || static_cast<int32>(where) < 0 || static_cast<int32>(where) >= RenderOnCount)
        return;
    std::lock_guard guard(m_entriesLock);
    m_engines[static_cast<size_t>(where)] = std::move(engine);
}

std::shared_ptr<RenderEngine> Scenecaster::EngineLocked() const
{
    return m_engines[static_cast<size_t>(m_renderOn)];
}

void Scenecaster::LookAtEarlierJobs()
{
    std::array<std::shared_ptr<RenderEngine>, RenderOnCount> engines;
    {
        std::lock_guard guard(m_entriesLock);
        engines = m_engines;
    }
    for (const std::shared_ptr<RenderEngine>& engine : engines) {
        if (engine)
            engine->FollowEarlierRuns(Messenger());
    }
}

// The entries after the twelve hold the further options that are set, one
// after another with no gap: the argument vector ends at the first empty
// entry.
void Scenecaster::SetFurtherEntriesLocked()
{
    for (int32 index = FurtherEntries; index < MaxArguments; ++index)
        args[index].reset();
    int32 next = FurtherEntries;
    if (m_alpha)
        SetEntry(next++, "+UA");
    m_outputFolderEntry = -1;
    if (!m_outputFolder.empty()) {
        m_outputFolderEntry = next;
        // POV-Ray takes a folder only with its slash; without it the name
        // is the image's.
        std::string folder = m_outputFolder == "/" ? "/" : m_outputFolder + "/";
        std::string text = OptionText(folder, m_refusedOutputFolder);
        if (!m_refusedOutputFolder.empty())
            m_refusedOutputFolder = m_outputFolder;
        SetEntry(next++, "+O%s", text.c_str());
    } else {
        m_refusedOutputFolder.clear();
    }
    if (m_threads > 0)
        SetEntry(next++, "+WT%d", m_threads);
    if (m_firstFrame >= 0) {
        SetEntry(next++, "+KFI%d", m_firstFrame);
        SetEntry(next++, "+KFF%d", m_lastFrame);
    }
}

void Scenecaster::SetFatalStreamFile(const char* path)
{
    if (path == nullptr)
        return;
    std::lock_guard guard(m_entriesLock);
    fatalStreamFile = path;
    // POV-Ray 3.7 refuses a stream file with a folder ("Stream output files
    // must reside in same directory as image output file."): it takes a bare
    // name and writes the file beside the image, in the scene's folder.
    BPath stream(fatalStreamFile.c_str());
    SetEntry(FatalStreamEntry, "+GF%s", stream.Path() ? stream.Leaf() : fatalStreamFile.c_str());
}

void Scenecaster::SetEntry(int32 entry, const char* format, ...)
{
    va_list values;
    va_start(values, format);
    va_list again;
    va_copy(again, values);
    int length = std::vsnprintf(scratch, sizeof scratch, format, values);
    va_end(values);
    if (length >= 0 && static_cast<size_t>(length) < sizeof scratch) {
        args[entry] = std::string(scratch, static_cast<size_t>(length));
    } else if (length >= 0) {
        // Too long for scratch (a deep scene path): build the whole text in
        // a buffer of its own size rather than cut it short.
        std::string text(static_cast<size_t>(length), '\0');
        std::vsnprintf(text.data(), text.size() + 1, format, again);
        args[entry] = std::move(text);
    }
    va_end(again);
}

std::string Scenecaster::SceneFolderLocked() const
{
    return args[LibraryEntry] ? m_libraryFolder : std::string();
}

Scenecaster::Launch Scenecaster::TakeLaunchLocked(uint32 number) const
{
    Launch launch;
    LaunchChoices& choices = launch.choices;
    int32 entries = 0;
    for (; entries < MaxArguments && args[entries]; ++entries)
        choices.arguments.push_back(*args[entries]);
    choices.defaults = m_defaultEntries;
    // The user's own words come last, so that they have the last say; but
    // only after a whole command line, as the further options do.
    if (entries > OutputFormatEntry)
        choices.words = m_extraWords;
    launch.refused = !m_refusedInput.empty() ? m_refusedInput : m_refusedLibrary;
    // A further option counts only where the command line reaches it: after
    // the twelve, with no empty entry before it.
    bool folderPassed = !m_outputFolder.empty() && entries > FurtherEntries;
    if (launch.refused.empty() && folderPassed)
        launch.refused = m_refusedOutputFolder;
    launch.scene = *fileName;
    choices.scene = *fileName;
    choices.folder = SceneFolderLocked();
    if (entries > LibraryEntry)
        launch.libraryFolder = m_libraryFolder;
    if (folderPassed) {
        launch.outputFolder = m_outputFolder;
        choices.outputFolder = m_outputFolder;
        choices.outputFolderArgument = m_outputFolderEntry;
    }
    choices.onCluster = m_renderOn != RenderOn::ThisComputer;
    BPath scene(fileName->c_str(), nullptr, false);
    BPath sceneFolder;
    if (scene.GetParent(&sceneFolder) == B_OK)
        launch.sceneFolder = sceneFolder.Path();

    // This run's fatal-error file: the given name made its own.
    BPath stream(fatalStreamFile.c_str());
    launch.givenFatalLeaf = stream.Path() ? stream.Leaf() : fatalStreamFile;
    launch.fatalLeaf = RunLeftovers::FatalLeafOfRun(launch.givenFatalLeaf, number);
    if (choices.arguments.size() > FatalStreamEntry)
        choices.arguments[FatalStreamEntry] = "+GF" + launch.fatalLeaf;
    launch.antiAliased = antiAlias != 0.0f;
    return launch;
}

// What the run renders and where, from what was taken under the lock: the
// INI scene, and the INI POV-Ray starts from, are read here, outside it.
LaunchPlan Scenecaster::FollowPlan(Launch& launch)
{
    LaunchChoices& choices = launch.choices;
    if (IsIniScene(choices.scene))
        choices.ini = ReadPovRayIni(choices.scene);
    if (std::string starting = PovRayStartingIni(choices.folder); !starting.empty())
        choices.starting = ReadPovRayIni(starting).settings;
    LaunchPlan plan = PlanLaunch(choices);

    launch.arguments = plan.arguments;
    launch.folder = plan.folder;
    launch.inputArgument = plan.inputArgument;
    launch.libraryArgument = plan.libraryArgument;
    launch.outputFolderArgument = plan.outputFolderArgument;
    launch.garbled = plan.garbled;
    launch.display = plan.display;
    launch.planRefusal = !plan.refusal.empty() || !choices.onCluster ? plan.refusal : plan.clusterRefusal;
    // POV-Ray writes the image, its stream files and its render state into
    // the folder of the image the options name, else into the scene's,
    // whatever folder it runs in.
    launch.writeFolder = plan.imageFolder;
    switch (plan.imageFolderKind) {
    case ImageFolderKind::SceneFolder: launch.writeFolderName = "The scene's folder"; break;
    case ImageFolderKind::ChosenFolder: launch.writeFolderName = "The output folder"; break;
    case ImageFolderKind::NamedFolder: launch.writeFolderName = "The image's folder"; break;
    }
    launch.imageFile = plan.imageFile;
    launch.outputName = plan.outputName;
    launch.stateFiles = plan.stateFiles;
    if (launch.writeFolder.empty()) {
        BPath here(launch.fatalLeaf.c_str());
        launch.fatalFile = here.Path() ? here.Path() : launch.fatalLeaf;
    } else {
        launch.fatalFile = InFolder(launch.writeFolder, launch.fatalLeaf);
    }

    // What the render is, for an engine that splits it.
    launch.type = plan.type;
    launch.animation = plan.frames.animation;
    launch.firstFrame = plan.frames.first;
    launch.lastFrame = plan.frames.last;
    // The animation's own range, as the options give it; a cyclic one
    // counts one frame on.
    launch.initialFrame = plan.frames.initialFrame;
    launch.finalFrame = plan.frames.finalFrame - (plan.settings.cyclicAnimation.value_or(false) ? 1 : 0);
    launch.frameStep = plan.frames.step;
    launch.width = plan.width;
    launch.height = plan.height;
    if (plan.area.top != 1 || plan.area.bottom != plan.height)
        launch.rows = RowBand { plan.area.top, plan.area.bottom };
    launch.threads = std::max(plan.settings.threads.value_or(0), 0);
    launch.renderedScene = !plan.renderedScene.empty() ? plan.renderedScene : choices.scene;
    return plan;
}

void Scenecaster::SweepLeftovers(std::vector<std::string> folders)
{
    std::lock_guard guard(m_entriesLock);
    if (m_sweeper >= 0)
        return;
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    m_sweepFolders = std::move(folders);
    BPath stream(fatalStreamFile.c_str());
    m_sweepLeaf = stream.Path() ? stream.Leaf() : fatalStreamFile;
    thread_id sweeper = spawn_thread(
        [](void* data) -> int32 {
            auto* runner = static_cast<Scenecaster*>(data);
            for (const std::string& folder : runner->m_sweepFolders)
                RunLeftovers::RemoveEnded(folder, runner->m_sweepLeaf);
            return 0;
        },
        "leftover sweeper", B_LOW_PRIORITY, this);
    if (sweeper >= 0 && resume_thread(sweeper) == B_OK)
        m_sweeper = sweeper;
}

int32 Scenecaster::Start()
{
    std::lock_guard guard(m_entriesLock);
    if (!fileName)
        return -1;
    std::erase_if(m_summoners, [](const Summoner& summoner) {
        thread_info info;
        return get_thread_info(summoner.thread, &info) != B_OK;
    });
    thread_id summoner = spawn_thread(ThreadMain, SummonerName, B_NORMAL_PRIORITY, this);
    if (summoner < 0)
        return -1;
    ++m_startedRun;
    povRayThread = -1;
    summonerThread = summoner;
    m_summoners.push_back({ summoner, m_startedRun, {}, {} });
    // Running from here on, not only once the summoner gets going, so that
    // a stop that comes before it does is still honoured.
    running = true;
    resume_thread(summoner);
    return 0;
}

void Scenecaster::Stop()
{
    thread_id team;
    std::vector<std::function<void()>> stops;
    {
        std::lock_guard guard(m_entriesLock);
        if (!running)
            return;
        for (Summoner& summoner : m_summoners) {
            if (summoner.run > m_stoppedRun && summoner.onStop)
                stops.push_back(std::move(summoner.onStop));
            summoner.onStop = nullptr;
        }
        m_stoppedRun = m_startedRun;
        running = false;
        team = povRayThread;
    }
    m_stopChanged.notify_all();
    // The summoner is not killed: its wait ends with POV-Ray, and it then
    // clears up after the run and ends without a report.
    KillTeamOf(team);
    for (const std::function<void()>& stop : stops)
        stop();
}

int32 Scenecaster::ThreadMain(void* data)
{
    return static_cast<Scenecaster*>(data)->Summon();
}

// The run as its engine sees it: the runner's marks, read and written under
// m_entriesLock.
class Scenecaster::SummonerRun : public EngineRun {
public:
    SummonerRun(Scenecaster& runner, uint32 run)
        : m_runner(runner)
        , m_run(run)
    {
    }

    kit::Messenger Target() const override { return m_runner.Messenger(); }

    bool Stopped() const override { return m_runner.m_stoppedRun >= m_run; }

    bool Quitting() const override
    {
        std::lock_guard guard(m_runner.m_entriesLock);
        return m_runner.m_quitting;
    }

    Wake Wait(bigtime_t timeout) override
    {
        std::unique_lock lock(m_runner.m_entriesLock);
        auto woken = [this] { return m_runner.m_stoppedRun >= m_run || m_runner.m_quitting; };
        m_runner.m_stopChanged.wait_for(lock, std::chrono::microseconds(timeout), woken);
        // A stop the user asked for ends the render, also when quitting.
        if (m_runner.m_stoppedRun >= m_run)
            return Wake::Stopped;
        return m_runner.m_quitting ? Wake::Quitting : Wake::TimeUp;
    }

    bool Launched(thread_id team) override
    {
        std::lock_guard guard(m_runner.m_entriesLock);
        if (m_runner.m_stoppedRun >= m_run)
            return false;
        m_runner.povRayThread = team;
        return true;
    }

    bool OnStop(std::function<void()> stop) override
    {
        std::lock_guard guard(m_runner.m_entriesLock);
        Summoner* own = OwnLocked();
        if (own == nullptr || m_runner.m_stoppedRun >= m_run)
            return false;
        own->onStop = std::move(stop);
        return true;
    }

    bool OnQuit(std::function<void()> quit) override
    {
        std::lock_guard guard(m_runner.m_entriesLock);
        Summoner* own = OwnLocked();
        if (own == nullptr || m_runner.m_quitting)
            return false;
        own->onQuit = std::move(quit);
        return true;
    }

private:
    Summoner* OwnLocked()
    {
        for (Summoner& summoner : m_runner.m_summoners) {
            if (summoner.run == m_run)
                return &summoner;
        }
        return nullptr;
    }

    Scenecaster& m_runner;
    const uint32 m_run;
};

status_t Scenecaster::Summon()
{
    uint32 run;
    Launch launch;
    std::shared_ptr<RenderEngine> engine;
    uint32 number = ++runsOfThisProcess;
    {
        std::lock_guard guard(m_entriesLock);
        thread_id self = find_thread(nullptr);
        auto own = std::find_if(m_summoners.begin(), m_summoners.end(),
            [self](const Summoner& summoner) { return summoner.thread == self; });
        if (own == m_summoners.end())
            return B_INTERRUPTED;
        run = own->run;
        if (m_stoppedRun >= run)
            return B_INTERRUPTED;
        launch = TakeLaunchLocked(number);
        engine = EngineLocked();
    }
    FollowPlan(launch);

    if (!engine) {
        std::fputs("Scenecaster::ThreadMain() : no engine for the place chosen\n", stderr);
        return EndUnlaunched(run, B_NOT_SUPPORTED, "Renders cannot run where More... \xE2\x86\x92 Render on says: "
                                                   "this copy of Scenecaster has no way to get them there.");
    }
    if (!launch.refused.empty()) {
        std::fputs("Scenecaster::ThreadMain() : path not given to POV-Ray\n", stderr);
        return EndUnlaunched(run, B_BAD_VALUE,
            "POV-Ray cannot be given " + launch.refused + ": its command line takes no path that holds both ' and \"");
    }
    // An option that would not render what was asked, or that a cluster's
    // job could not follow, is said before anything starts.
    if (!launch.planRefusal.empty()) {
        std::fputs("Scenecaster::ThreadMain() : options refused\n", stderr);
        return EndUnlaunched(run, B_BAD_VALUE, launch.planRefusal);
    }
    // POV-Ray started where it cannot write would fail over its own error
    // file, naming that instead of the folder. (It never makes the folder.)
    if (!launch.writeFolder.empty()) {
        status_t unusable = B_OK;
        std::string problem = WriteFolderProblem(launch.writeFolder, launch.writeFolderName, &unusable);
        if (!problem.empty()) {
            std::fputs(launch.writeFolder == launch.sceneFolder ? "Scenecaster::ThreadMain() : scene folder not writable\n"
                                                                : "Scenecaster::ThreadMain() : output folder not writable\n",
                stderr);
            return EndUnlaunched(run, unusable, problem);
        }
    }

    // Every path in POV-Ray's words, as POV-Ray can read it; links to the
    // folders it cannot reach otherwise live as long as this run, and past
    // it when the program quits and leaves the render running, which still
    // needs them.
    PovRayLinks links;
    struct KeptWhenQuitting {
        Scenecaster& runner;
        PovRayLinks& links;
        uint32 run;
        ~KeptWhenQuitting()
        {
            std::lock_guard guard(runner.m_entriesLock);
            if (runner.m_quitting && runner.m_stoppedRun < run)
                links.Leave();
        }
    } kept { *this, links, run };
    if (std::string unreachable = Reach(launch, engine->RunsHere() ? &links : nullptr); !unreachable.empty()) {
        std::fputs("Scenecaster::ThreadMain() : path not given to POV-Ray\n", stderr);
        return EndUnlaunched(run, B_BAD_VALUE, unreachable);
    }
    launch.links = &links;

    argCount = 0;
    for (const std::string& argument : launch.arguments) {
        std::printf("argv[%d] = \"%s\"\n", argCount.load(), argument.c_str());
        ++argCount;
    }
    std::printf("argc = %d\n", argCount.load());

    // The image counts as this run's only if the run wrote it.
    FileState imageBefore = FileState::Of(launch.imageFile);
    SummonerRun engineRun(*this, run);
    RenderEnd end = engine->Render(launch, engineRun);
    if (end.stopped || m_stoppedRun >= run)
        return end.status;
    // Looked at before the lock, which the window's setters take.
    std::string image = WrittenImage(launch.imageFile, imageBefore, end.status);
    return Report(run, launch, std::move(end), std::move(image));
}

// Makes every path of the command line one POV-Ray reads (PovRayReach.h):
// the way to it from the folder POV-Ray runs in, or else a link, where links
// may be made (a cluster's nodes know nothing of this computer's). Empty
// when every path can be given so; else why the render cannot be.
std::string Scenecaster::Reach(Launch& launch, PovRayLinks* links)
{
    std::vector<std::string>& arguments = launch.arguments;
    if (launch.folder.empty())
        return {};
    const std::string cannot = "POV-Ray 3.7 reads no letter outside ASCII in a path, nor one of more than "
        + std::to_string(PovRayMostPathBytes) + " bytes";
    if (launch.inputArgument >= 0 && static_cast<size_t>(launch.inputArgument) < arguments.size()
        && !PovRayReadsPath(launch.scene)) {
        BPath scene(launch.scene.c_str(), nullptr, false);
        std::string leaf = scene.Leaf() ? scene.Leaf() : launch.scene;
        if (!PovRayReadsName(leaf))
            return "POV-Ray 3.7 cannot open " + leaf + ": it reads no letter outside ASCII in a scene's name, though "
                   "the folder may hold any. Rename the scene to render it.";
        if (!PovRayReadsPath(leaf))
            return "POV-Ray 3.7 cannot open " + leaf + ": it reads no scene's name of more than "
                + std::to_string(PovRayMostPathBytes) + " bytes. Rename the scene to render it.";
        std::optional<std::string> way = PovRayWayTo(launch.scene, launch.folder);
        std::string problem;
        BPath folder;
        if (!way && links && scene.GetParent(&folder) == B_OK) {
            std::string link = links->LinkTo(folder.Path(), &problem);
            if (!link.empty())
                way = link + "/" + leaf;
        }
        if (!way)
            return "POV-Ray cannot be given the scene " + launch.scene + ": " + cannot + ", and "
                + (problem.empty() ? "on a cluster there is no other way to it from " + launch.folder + "." : problem);
        std::optional<std::string> text = PovRayPathText(*way);
        if (!text)
            return "POV-Ray cannot be given " + launch.scene + ": its command line takes no path that holds both ' "
                   "and \"";
        arguments[static_cast<size_t>(launch.inputArgument)] = "+I" + *text;
    }
    // A folder: the way to it, or a link to it; with the slash POV-Ray
    // needs after an output folder.
    std::string problem;
    auto folderText = [&](const std::string& folder, const char* slash) -> std::optional<std::string> {
        std::optional<std::string> way = PovRayWayTo(folder, launch.folder);
        if (!way && links) {
            std::string link = links->LinkTo(folder, &problem);
            if (!link.empty())
                way = link;
        }
        if (!way) {
            problem = "POV-Ray cannot be given " + folder + ": " + cannot + ", and "
                + (problem.empty() ? "on a cluster there is no other way to it from " + launch.folder + "."
                                   : problem);
            return std::nullopt;
        }
        std::optional<std::string> text = PovRayPathText(*way == "/" ? *way : *way + slash);
        if (!text)
            problem = "POV-Ray cannot be given " + folder + ": its command line takes no path that holds both ' and \"";
        return text;
    };
    if (launch.libraryArgument >= 0 && static_cast<size_t>(launch.libraryArgument) < arguments.size()
        && !PovRayReadsPath(launch.libraryFolder)) {
        std::optional<std::string> text = folderText(launch.libraryFolder, "");
        if (!text)
            return problem;
        arguments[static_cast<size_t>(launch.libraryArgument)] = "+L" + *text;
    }
    if (launch.outputFolderArgument >= 0 && static_cast<size_t>(launch.outputFolderArgument) < arguments.size()
        && !PovRayReadsPath(launch.outputFolder + "/")) {
        std::optional<std::string> text = folderText(launch.outputFolder, "/");
        if (!text)
            return problem;
        arguments[launch.outputFolderArgument] = "+O" + *text;
    }
    return GiveGarbledNames(arguments, launch.garbled, launch.folder, links);
}

// A run that ends before POV-Ray runs is reported like any other, with the
// reason in place of POV-Ray's error text; unless it was stopped.
status_t Scenecaster::EndUnlaunched(uint32 run, status_t status, std::string reason)
{
    RenderEnd end;
    end.status = status;
    end.error = std::move(reason);
    end.errorIsPovRays = false;
    // As far as the window can tell, POV-Ray's display would have shown it.
    end.displayPossible = true;
    Launch none;
    return Report(run, none, std::move(end), std::string());
}

// Publishes how the run ended for its target, and tells it; nothing of a
// run that was stopped meanwhile.
status_t Scenecaster::Report(uint32 run, const Launch& launch, RenderEnd end, std::string image)
{
    {
        std::lock_guard guard(m_entriesLock);
        if (m_stoppedRun >= run)
            return end.status;
        m_lastError = std::move(end.error);
        m_lastErrorIsOwn = !end.errorIsPovRays;
        m_lastTask = std::move(end.task);
        m_lastCouldShowDisplay = end.displayPossible;
        // POV-Ray ran in the scene's folder (on a cluster's nodes too), from
        // where the file names in its words are found.
        m_lastFolder = launch.folder;
        m_lastImage = std::move(image);
        // A run that ended before it got going asked for the image as usual.
        m_lastAskedForImage = !launch.imageFile.empty() || launch.arguments.empty();
        m_console = std::move(end.console);
        exitStatus = end.status;
        running = false;
    }
    Invoke();
    return end.status;
}

Scenecaster::RenderPlan Scenecaster::GetRenderPlan()
{
    RenderPlan plan;
    Launch launch;
    {
        std::lock_guard guard(m_entriesLock);
        plan.width = width;
        plan.height = height;
        plan.antiAliased = antiAlias != 0.0f;
        std::shared_ptr<RenderEngine> engine = EngineLocked();
        plan.onThisComputer = !engine || engine->RunsHere();
        plan.threads = m_threads > 0 ? m_threads : (engine ? engine->MostThreads() : 0);
        if (!fileName)
            return plan;
        launch = TakeLaunchLocked(0);
    }
    // The size and the folder the options leave in force.
    FollowPlan(launch);
    plan.width = launch.width;
    plan.height = launch.height;
    plan.writeFolder = launch.writeFolder;
    return plan;
}

std::string Scenecaster::GetConsoleTail()
{
    std::shared_ptr<PovRayConsole> last;
    {
        std::lock_guard guard(m_entriesLock);
        last = m_console;
    }
    return last ? last->Tail() : std::string();
}

std::string Scenecaster::GetLastErrorMsg()
{
    std::lock_guard guard(m_entriesLock);
    return m_lastError;
}

bool Scenecaster::LastErrorIsPovRays()
{
    std::lock_guard guard(m_entriesLock);
    return !m_lastErrorIsOwn;
}

bool Scenecaster::LastRunCouldShowDisplay()
{
    std::lock_guard guard(m_entriesLock);
    return m_lastCouldShowDisplay;
}

std::string Scenecaster::GetLastFailedTask()
{
    std::lock_guard guard(m_entriesLock);
    return m_lastTask;
}

std::string Scenecaster::GetLastRunFolder()
{
    std::lock_guard guard(m_entriesLock);
    return m_lastFolder;
}

std::string Scenecaster::GetLastImage()
{
    std::lock_guard guard(m_entriesLock);
    return m_lastImage;
}

bool Scenecaster::LastRunAskedForAnImage()
{
    std::lock_guard guard(m_entriesLock);
    return m_lastAskedForImage;
}
