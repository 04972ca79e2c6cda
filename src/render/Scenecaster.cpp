#include "render/Scenecaster.h"

#include "render/ClusterJob.h"
#include "render/ClusterPlan.h"
#include "render/GarbledNames.h"
#include "render/JobRecord.h"
#include "render/PovRayConsole.h"
#include "render/PovRayErrorPlace.h"
#include "render/PovRayFatalText.h"
#include "render/PovRayLinks.h"
#include "render/PovRayOptions.h"
#include "render/PovRayReach.h"
#include "render/PovRayText.h"
#include "render/RenderedImage.h"
#include "render/RunLeftovers.h"
#include "render/Trimmed.h"

#include "povray/PovRayIni.h"
#include "povray/PovRayStartingIni.h"

#include "base/Locations.h"
#include "base/Messages.h"
#include "kit/app/Application.h"
#include "kit/app/Message.h"
#include "kit/storage/Entry.h"
#include "kit/storage/File.h"
#include "kit/storage/Path.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <string_view>
#include <unistd.h>

// How the three threads keep apart. The setters replace entries under
// entriesLock; the summoner takes a copy of the entries under it and
// launches from the copy, so no setter ever frees a string the summoner
// reads. Stop may kill the summoner at any moment, but the kit ends a killed
// thread only at its blocking points (wait_for_thread, snooze, its start),
// and the summoner never reaches one while it holds entriesLock: a killed
// summoner cannot leave it held.
//
// A stop must leave no POV-Ray behind, whenever it comes. Stop marks the run
// stopped and reads povRayThread under entriesLock; the summoner publishes
// povRayThread under it right after load_image, or kills the new team itself
// when the run is already marked. Whichever comes first, one of them sees
// the other's write. A team that was killed before anyone waited for it is
// never started at all.
//
// A summoner knows its run from Start, not from startedRun: one that was
// stopped before it got going may reach the lock only after the next Start,
// and must then still see that its own run was stopped.
//
// Stop kills POV-Ray but leaves the summoner to end by itself: its wait ends
// with POV-Ray, and it then takes away what that run left beside the scene.
//
// A run on a cluster has no POV-Ray team here: its summoner drives the job
// and waits between its looks on stopChanged, never in the kit, so it cannot
// be killed there. Stop wakes it, and it cancels the job itself (which may
// take seconds, none of them on the caller's thread); the destructor wakes
// it to leave the job running, as quitting leaves POV-Ray running.
//
// Everything a run reads back or removes afterwards is named when its
// summoner gets going, never looked up again at the end: by then the user
// may have picked another scene, and another run, of this copy of the
// program or of another, may be rendering in the same folder.

namespace {

constexpr const char* SummonerName = "POV-Ray summoner";

// What POV-Ray 3.7 exits with when its render was cancelled: its display
// closed, or an interrupt or termination signal.
constexpr status_t CancelledStatus = 2;

// Numbers the runs of this process, whichever runner makes them: a part of
// each run's fatal-error file name.
std::atomic<uint32> runsOfThisProcess { 0 };

// A file of that name in the folder.
std::string InFolder(const std::string& folder, const std::string& leaf)
{
    return folder + (folder == "/" ? "" : "/") + leaf;
}

// Enough of a file's state to tell whether it was written meanwhile.
struct FileState {
    bool exists = false;
    dev_t device = 0;
    ino_t node = 0;
    off_t size = 0;
    timespec modified {};

    bool operator==(const FileState& other) const
    {
        return exists == other.exists && device == other.device && node == other.node && size == other.size
            && modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
    }
};

FileState StateOf(const std::string& path)
{
    struct stat info;
    BEntry entry(path.c_str());
    if (path.empty() || entry.GetStat(&info) != B_OK)
        return {};
    return { true, info.st_dev, info.st_ino, info.st_size, info.st_mtim };
}

// The image a run that ended with status wrote: there, and changed since
// the run began (before); empty when the run failed or left it as it was.
std::string WrittenImage(const std::string& image, const FileState& before, status_t status)
{
    if (status != B_OK)
        return {};
    FileState after = StateOf(image);
    return after.exists && !(after == before) ? image : std::string();
}

// Where the user can send the image instead of the folder (named to the
// user as what).
std::string WayOut(const char* what)
{
    if (std::string_view(what) == "The image's folder")
        return " The options in More... \xE2\x86\x92 Options, or the INI file, send the image there.";
    return std::string_view(what) == "The output folder" ? " Choose another folder with More... \xE2\x86\x92 Folder."
                                                        : " To render it elsewhere, choose a folder with More... "
                                                          "\xE2\x86\x92 Folder.";
}

// Why POV-Ray could not write its files into the folder (named to the user
// as what), as the sentence the user is shown, and the status to report;
// empty when it can.
std::string FolderProblem(const std::string& folder, const char* what, status_t* status)
{
    BEntry entry(folder.c_str(), true);
    *status = entry.InitCheck();
    if (*status == B_OK && !entry.Exists())
        *status = B_ENTRY_NOT_FOUND;
    if (*status == B_OK && !entry.IsDirectory())
        *status = B_NOT_A_DIRECTORY;
    if (*status == B_ENTRY_NOT_FOUND || *status == B_NOT_A_DIRECTORY)
        return std::string(what) + " " + folder + " does not exist."
            + (std::string_view(what) != "The scene's folder" ? WayOut(what) : std::string());
    if (*status == B_OK)
        *status = entry.CheckWriteAccess();
    if (*status == B_OK)
        return {};
    return std::string(what) + " " + folder + " cannot be written to, so POV-Ray cannot save the image there."
        + WayOut(what);
}

// The same when POV-Ray failed at the end of its render, for a folder that
// could no longer be written then; empty when it still can be.
std::string FolderProblemAfter(const std::string& folder, const char* what, status_t* status)
{
    if (FolderProblem(folder, what, status).empty())
        return {};
    BEntry entry(folder.c_str(), true);
    if (!entry.Exists() || !entry.IsDirectory())
        return std::string(what) + " " + folder + " was gone when POV-Ray came to save the image.";
    return std::string(what) + " " + folder + " could not be written to when POV-Ray came to save the image."
        + WayOut(what);
}

// Removes a file the run made, also from a folder made read-only during the
// run: where that folder is this user's, its owner may write to it again
// for the removal alone, and it keeps the permissions it was given. A run
// leaves nothing of its own behind, such as a render state as large as the
// image would have been.
status_t RemoveRunsFile(const std::string& path, bool unlessOpenForWriting)
{
    BEntry file(path.c_str());
    status_t removed = unlessOpenForWriting ? file.RemoveUnlessOpenForWriting() : file.Remove();
    BPath parent(path.c_str(), nullptr, false);
    if (removed != B_PERMISSION_DENIED || parent.GetParent(&parent) != B_OK)
        return removed;
    BEntry folder(parent.Path(), true);
    struct stat info;
    if (folder.GetStat(&info) != B_OK || (info.st_mode & S_IWUSR) != 0)
        return removed;
    mode_t permissions = info.st_mode & 07777;
    // Refused unless the folder is this user's.
    if (folder.SetPermissions(permissions | S_IWUSR) != B_OK)
        return removed;
    removed = unlessOpenForWriting ? file.RemoveUnlessOpenForWriting() : file.Remove();
    folder.SetPermissions(permissions);
    return removed;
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
    // A cluster job's gathering step, where it is installed beside this
    // program. (The notes of the jobs sent go beside the settings, a
    // folder looked up only when a job is sent.)
    if (std::string gatherer = Locations::GathererBesideProgram(); access(gatherer.c_str(), X_OK) == 0)
        m_gatherer = gatherer;
}

Scenecaster::~Scenecaster()
{
    // A summoner writes into this object until it ends, so none may outlive
    // it. Killing one that waits for POV-Ray ends it at once and leaves
    // POV-Ray running: quitting the application does not stop a render.
    // NOTE: this waits in the kit, so the runner must not be freed on a
    // thread that can itself be killed; the application frees it on its own.
    std::vector<Summoner> alive;
    uint32 stopped;
    thread_id earlier;
    {
        std::lock_guard guard(m_entriesLock);
        alive = m_summoners;
        stopped = m_stoppedRun;
        m_quitting = true;
        earlier = m_earlierJobsThread;
    }
    m_stopChanged.notify_all();
    if (m_sweeper >= 0)
        wait_for_thread(m_sweeper, nullptr);
    for (const Summoner& summoner : alive) {
        // The summoner of a stopped run ends by itself as soon as its
        // POV-Ray has gone, and is let finish clearing up after it. One that
        // drives a cluster job is never killed, which could leave a job that
        // nobody knows: it sees the quit at once, even inside a Slurm
        // command, and leaves the job running (or, cancelling it, gives up
        // within ClusterJob::QuitGrace).
        if (summoner.run > stopped && !summoner.cluster)
            kill_thread(summoner.thread);
        wait_for_thread(summoner.thread, nullptr);
    }
    if (earlier >= 0)
        wait_for_thread(earlier, nullptr);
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
    // each task asks Slurm for, which this computer's cores say nothing of.
    if (count > (m_onCluster ? ClusterPlan::MaxThreads : machine.cpu_count))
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

void Scenecaster::SetRenderOnCluster(bool on)
{
    system_info machine;
    std::lock_guard guard(m_entriesLock);
    m_onCluster = on;
    // More threads than this computer has were the cluster's choice.
    if (!on && get_system_info(&machine) == B_OK && m_threads > machine.cpu_count) {
        m_threads = 0;
        SetFurtherEntriesLocked();
    }
}

void Scenecaster::SetClusterGatherer(const char* path)
{
    std::lock_guard guard(m_entriesLock);
    m_gatherer = path ? path : "";
}

void Scenecaster::SetClusterRecords(const char* folder)
{
    std::lock_guard guard(m_entriesLock);
    m_recordFolder = folder ? folder : "";
}

std::string Scenecaster::RecordFolderLocked() const
{
    return m_recordFolder ? *m_recordFolder : Locations::ClusterJobsFolder();
}

void Scenecaster::SetClusterPartition(const char* partition)
{
    std::string text = Trimmed(partition ? partition : "");
    std::lock_guard guard(m_entriesLock);
    m_partition = std::move(text);
}

void Scenecaster::SetClusterTasks(int32 tasks)
{
    if (tasks < 0 || tasks > ClusterPlan::MaxTasks)
        return;
    std::lock_guard guard(m_entriesLock);
    m_clusterTasks = tasks;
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
    static_assert(int32(InputEntry) == int32(LaunchChoices::InputEntry)
        && int32(FatalStreamEntry) == int32(LaunchChoices::FatalStreamEntry)
        && int32(LibraryEntry) == int32(LaunchChoices::LibraryEntry)
        && FurtherEntries == int32(LaunchChoices::FurtherEntries));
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
    choices.onCluster = m_onCluster;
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
    if (m_onCluster) {
        ClusterRun::Launch& job = launch.cluster.emplace();
        job.antiAliased = antiAlias != 0.0f;
        job.tasks = m_clusterTasks;
        job.partition = m_partition;
        job.gatherer = m_gatherer;
        job.recordFolder = m_recordFolder ? *m_recordFolder : Locations::ClusterJobsFolder();
    }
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
    launch.planRefusal = !plan.refusal.empty() || !launch.cluster ? plan.refusal : plan.clusterRefusal;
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
    launch.stateFiles = plan.stateFiles;
    if (launch.writeFolder.empty()) {
        BPath here(launch.fatalLeaf.c_str());
        launch.fatalFile = here.Path() ? here.Path() : launch.fatalLeaf;
    } else {
        launch.fatalFile = InFolder(launch.writeFolder, launch.fatalLeaf);
    }

    if (launch.cluster) {
        ClusterRun::Launch& job = *launch.cluster;
        job.arguments = plan.arguments;
        job.folder = plan.folder;
        job.writeFolder = plan.imageFolder;
        job.imageFile = plan.imageFile;
        job.outputName = plan.outputName;
        job.type = plan.type;
        job.animation = plan.frames.animation;
        job.firstFrame = plan.frames.first;
        job.lastFrame = plan.frames.last;
        // The animation's own range, as the options give it; a cyclic one
        // counts one frame on.
        job.initialFrame = plan.frames.initialFrame;
        job.finalFrame = plan.frames.finalFrame - (plan.settings.cyclicAnimation.value_or(false) ? 1 : 0);
        job.width = plan.width;
        job.height = plan.height;
        if (plan.area.top != 1 || plan.area.bottom != plan.height)
            job.rows = RowBand { plan.area.top, plan.area.bottom };
        job.threads = std::clamp(plan.settings.threads.value_or(0), 0, ClusterPlan::MaxThreads);
        job.scene = !plan.renderedScene.empty() ? plan.renderedScene : choices.scene;
    }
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
    m_summoners.push_back({ summoner, m_startedRun, m_onCluster });
    // Running from here on, not only once the summoner gets going, so that
    // a stop that comes before it does is still honoured.
    running = true;
    resume_thread(summoner);
    return 0;
}

void Scenecaster::Stop()
{
    thread_id team;
    {
        std::lock_guard guard(m_entriesLock);
        if (!running)
            return;
        m_stoppedRun = m_startedRun;
        running = false;
        team = povRayThread;
    }
    m_stopChanged.notify_all();
    // The summoner is not killed: its wait ends with POV-Ray, and it then
    // clears up after the run and ends without a report.
    KillTeamOf(team);
}

int32 Scenecaster::ThreadMain(void* data)
{
    return static_cast<Scenecaster*>(data)->Summon();
}

status_t Scenecaster::Summon()
{
    uint32 run;
    Launch launch;
    uint32 number = ++runsOfThisProcess;
    // POV-Ray's progress goes where the end of the render goes.
    auto runConsole = std::make_shared<PovRayConsole>(Messenger());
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
    }
    runConsole->SetFrameStep(FollowPlan(launch).frames.step);

    if (!launch.refused.empty()) {
        std::fputs("Scenecaster::ThreadMain() : path not given to POV-Ray\n", stderr);
        return EndUnlaunched(run, B_BAD_VALUE,
            "POV-Ray cannot be given " + launch.refused + ": its command line takes no path that holds both ' and \"",
            runConsole);
    }
    // An option that would not render what was asked, or that a cluster's
    // job could not follow, is said before anything starts.
    if (!launch.planRefusal.empty()) {
        std::fputs("Scenecaster::ThreadMain() : options refused\n", stderr);
        return EndUnlaunched(run, B_BAD_VALUE, launch.planRefusal, runConsole);
    }
    // POV-Ray started where it cannot write would fail over its own error
    // file, naming that instead of the folder. (It never makes the folder.)
    if (!launch.writeFolder.empty()) {
        status_t unusable = B_OK;
        std::string problem = FolderProblem(launch.writeFolder, launch.writeFolderName, &unusable);
        if (!problem.empty()) {
            std::fputs(launch.writeFolder == launch.sceneFolder ? "Scenecaster::ThreadMain() : scene folder not writable\n"
                                                                : "Scenecaster::ThreadMain() : output folder not writable\n",
                stderr);
            return EndUnlaunched(run, unusable, problem, runConsole);
        }
    }

    // Every path in POV-Ray's words, as POV-Ray can read it; links to the
    // folders it cannot reach otherwise live as long as this run.
    PovRayLinks links;
    if (std::string unreachable = Reach(launch, launch.cluster ? nullptr : &links); !unreachable.empty()) {
        std::fputs("Scenecaster::ThreadMain() : path not given to POV-Ray\n", stderr);
        return EndUnlaunched(run, B_BAD_VALUE, unreachable, runConsole);
    }
    if (launch.cluster)
        launch.cluster->arguments = launch.arguments;

    argCount = 0;
    for (const std::string& argument : launch.arguments) {
        std::printf("argv[%d] = \"%s\"\n", argCount.load(), argument.c_str());
        ++argCount;
    }
    std::printf("argc = %d\n", argCount.load());

    if (launch.cluster)
        return SummonOnCluster(run, launch, runConsole);

    // A file of this run's name can only be a leftover of an earlier process
    // that had this one's id: its text is not this run's. Those of runs that
    // ended without their program go too.
    BEntry(launch.fatalFile.c_str()).Remove();
    if (BPath fatal(launch.fatalFile.c_str(), nullptr, false); fatal.Path() != nullptr) {
        BPath folder;
        if (fatal.GetParent(&folder) == B_OK)
            RunLeftovers::RemoveEnded(folder.Path(), launch.givenFatalLeaf);
    }
    std::vector<FileState> statesBefore;
    for (const std::string& state : launch.stateFiles)
        statesBefore.push_back(StateOf(state));
    // The image counts as this run's only if the run wrote it.
    FileState imageBefore = StateOf(launch.imageFile);

    // Its console may name the run's fatal-error file, which is the
    // program's own business; such lines are not shown.
    if (BPath fatal(launch.fatalFile.c_str(), nullptr, false); fatal.Leaf() != nullptr)
        runConsole->LeaveOut(fatal.Leaf());
    // A stop that came while the folder was looked through starts no POV-Ray
    // at all, rather than one that is killed at once beside the next run's.
    if (m_stoppedRun >= run)
        return B_INTERRUPTED;
    thread_id team = LaunchPovRay(launch, runConsole);
    if (team < 0) {
        std::fputs("Scenecaster::ThreadMain() : load_image() error\n", stderr);
        std::string executable = launch.arguments.empty() ? std::string() : launch.arguments[0];
        return EndUnlaunched(run, team, "POV-Ray could not be started: " + executable + ": " + status_text(team),
            runConsole);
    }

    {
        std::lock_guard guard(m_entriesLock);
        // A stopped run's team is not published: a later run's may be there.
        if (m_stoppedRun >= run)
            KillTeamOf(team);
        else
            povRayThread = team;
    }
    // Waiting starts POV-Ray. When the wait itself fails, its status stands
    // in for POV-Ray's: it is not 0, so the run is not taken for a success.
    status_t status = B_OK;
    if (status_t waited = wait_for_thread(team, &status); waited != B_OK)
        status = waited;

    // POV-Ray has gone. Its fatal-error file is read, and goes, as does the
    // render state it left for a continue the program never asks for, if
    // this run wrote it and no other POV-Ray is writing it now.
    bool stopped = m_stoppedRun >= run;
    std::string error = stopped || status == B_OK ? std::string() : PovRayFatalText::Read(launch.fatalFile);
    // Its words name the folders it reached through links by their own
    // paths, the place on one line so that no path is broken.
    if (links.Made())
        error = links.InRealPaths(PovRayErrorPlace::WithPlaceUnbroken(error));
    RemoveRunsFile(launch.fatalFile, false);
    for (size_t index = 0; index < launch.stateFiles.size(); ++index) {
        FileState stateAfter = StateOf(launch.stateFiles[index]);
        if (stateAfter.exists && !(stateAfter == statesBefore[index]))
            RemoveRunsFile(launch.stateFiles[index], true);
    }
    if (stopped)
        return status;
    // Closing POV-Ray's display cancels the render; POV-Ray says no more
    // than that it was cancelled "by user". A scene that went away since it
    // was chosen is one POV-Ray "cannot open", and it names no file. A
    // folder that went away during the render, or could no longer be
    // written, leaves POV-Ray no file to say it in: its console ends in
    // pages of statistics and "Cannot open file.".
    bool own = false;
    if (status != B_OK && !(status == CancelledStatus && launch.display) && !launch.scene.empty()
        && !BEntry(launch.scene.c_str(), true).IsFile()) {
        error = "The scene " + launch.scene + " was no longer there: it was moved or deleted after it was chosen.";
        own = true;
    } else if (error.empty() && status != B_OK) {
        status_t unusable = B_OK;
        std::string folderProblem = launch.writeFolder.empty()
            ? std::string()
            : FolderProblemAfter(launch.writeFolder, launch.writeFolderName, &unusable);
        if (status == CancelledStatus && launch.display)
            error = "The render was cancelled in POV-Ray's display.";
        else if (!folderProblem.empty())
            error = folderProblem;
        own = !error.empty();
    }
    // Looked at before the lock, which the window's setters take.
    std::string image = WrittenImage(launch.imageFile, imageBefore, status);

    {
        std::lock_guard guard(m_entriesLock);
        if (m_stoppedRun >= run)
            return status;
        m_lastError = std::move(error);
        m_lastErrorIsOwn = own;
        m_lastTask.clear();
        m_lastOnCluster = false;
        m_lastFolder = launch.folder;
        m_lastImage = std::move(image);
        m_lastAskedForImage = !launch.imageFile.empty();
        m_console = runConsole;
        exitStatus = status;
        running = false;
    }
    Invoke();
    return status;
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

// The render as a Slurm job, reported as a run here is, and not at all when
// it was stopped.
status_t Scenecaster::SummonOnCluster(uint32 run, const Launch& launch, const std::shared_ptr<PovRayConsole>& console)
{
    FileState imageBefore = StateOf(launch.imageFile);
    ClusterJob::Interruptions interruptions;
    interruptions.stopped = [this, run] {
        std::lock_guard guard(m_entriesLock);
        return m_stoppedRun >= run || m_quitting;
    };
    interruptions.quitting = [this] {
        std::lock_guard guard(m_entriesLock);
        return m_quitting;
    };
    ClusterRun::Result result = ClusterRun::Drive(*launch.cluster, Messenger(),
        [this, run](bigtime_t timeout) { return WaitForStop(run, timeout); }, interruptions);
    if (result.stopped) {
        // A cancel Slurm did not confirm is said, with the job's id and the
        // command that ends it: the user believes the job gone.
        if (!result.notice.empty()) {
            BMessage notice(ZV_CLUSTER_NOTICE);
            notice.AddString(ZV_FIELD_TEXT, result.notice.c_str());
            Messenger().Send(notice);
        }
        return result.status;
    }
    std::string image = WrittenImage(launch.imageFile, imageBefore, result.status);
    {
        std::lock_guard guard(m_entriesLock);
        if (m_stoppedRun >= run)
            return result.status;
        m_lastError = std::move(result.error);
        m_lastErrorIsOwn = !result.errorIsPovRays;
        m_lastTask = std::move(result.task);
        m_lastOnCluster = true;
        // POV-Ray ran in the scene's folder on the nodes, from where the
        // file names in its words are found, as they are here.
        m_lastFolder = launch.folder;
        m_lastImage = std::move(image);
        m_lastAskedForImage = !launch.imageFile.empty();
        m_console = console;
        exitStatus = result.status;
        running = false;
    }
    Invoke();
    return result.status;
}

void Scenecaster::LookAtEarlierJobs()
{
    std::lock_guard guard(m_entriesLock);
    // Most starts find no note at all, and need no thread.
    if (m_earlierJobsThread >= 0 || JobRecord::List(RecordFolderLocked()).empty())
        return;
    thread_id thread = spawn_thread(EarlierJobsMain, "earlier cluster jobs", B_LOW_PRIORITY, this);
    if (thread < 0)
        return;
    m_earlierJobsThread = thread;
    resume_thread(thread);
}

int32 Scenecaster::EarlierJobsMain(void* data)
{
    static_cast<Scenecaster*>(data)->FollowEarlierJobs();
    return B_OK;
}

// The jobs that earlier runs sent and no running copy of the program holds:
// each is looked at until it is over, and told about once. Their gathering
// steps land the images without the program; it only tells.
void Scenecaster::FollowEarlierJobs()
{
    std::string folder;
    {
        std::lock_guard guard(m_entriesLock);
        folder = RecordFolderLocked();
    }
    auto quitting = [this] {
        std::lock_guard guard(m_entriesLock);
        return m_quitting;
    };
    std::vector<std::unique_ptr<ClusterJob>> jobs;
    for (const std::string& path : JobRecord::List(folder)) {
        std::unique_ptr<JobRecord> record = JobRecord::Adopt(path);
        if (!record)
            continue;
        std::unique_ptr<ClusterJob> job = ClusterJob::Resume(std::move(record), SlurmTools::FromPath());
        job->SetInterruptions({ quitting, quitting });
        jobs.push_back(std::move(job));
    }
    bool toldRunning = false;
    while (!jobs.empty() && !quitting()) {
        for (auto job = jobs.begin(); job != jobs.end();) {
            (*job)->Poll();
            if (!(*job)->Finished()) {
                ++job;
                continue;
            }
            ClusterOutcome outcome = (*job)->Outcome();
            if (outcome.status != B_OK && outcome.status != B_INTERRUPTED) {
                std::string text = "The cluster job " + (*job)->JobId() + " that Scenecaster sent before it was last "
                    "closed has ended, and failed:\n"
                    + (outcome.message.empty() ? outcome.text : outcome.message);
                BMessage notice(ZV_CLUSTER_NOTICE);
                notice.AddString(ZV_FIELD_TEXT, text.c_str());
                Messenger().Send(notice);
            } else if (outcome.status == B_OK) {
                BMessage news(ZV_EARLIER_JOB);
                news.AddString(ZV_FIELD_TEXT, "Earlier job landed");
                Messenger().Send(news);
            }
            job = jobs.erase(job);
        }
        if (jobs.empty())
            break;
        if (!toldRunning) {
            BMessage news(ZV_EARLIER_JOB);
            news.AddString(ZV_FIELD_TEXT, "Earlier job runs");
            Messenger().Send(news);
            toldRunning = true;
        }
        std::unique_lock lock(m_entriesLock);
        m_stopChanged.wait_for(lock, EarlierJobsInterval, [this] { return m_quitting; });
    }
}

ClusterRun::Wake Scenecaster::WaitForStop(uint32 run, bigtime_t timeout)
{
    std::unique_lock lock(m_entriesLock);
    auto woken = [this, run] { return m_stoppedRun >= run || m_quitting; };
    m_stopChanged.wait_for(lock, std::chrono::microseconds(timeout), woken);
    // A stop the user asked for cancels the job, also when quitting.
    if (m_stoppedRun >= run)
        return ClusterRun::Wake::Stopped;
    return m_quitting ? ClusterRun::Wake::Quitting : ClusterRun::Wake::TimeUp;
}

// A run that ends before POV-Ray runs is reported like any other, with the
// reason in place of POV-Ray's error text; unless it was stopped.
status_t Scenecaster::EndUnlaunched(uint32 run, status_t status, std::string reason,
    const std::shared_ptr<PovRayConsole>& console)
{
    {
        std::lock_guard guard(m_entriesLock);
        if (m_stoppedRun >= run)
            return status;
        m_lastError = std::move(reason);
        m_lastErrorIsOwn = true;
        m_lastTask.clear();
        m_lastOnCluster = false;
        m_lastFolder.clear();
        m_lastImage.clear();
        m_lastAskedForImage = true;
        m_console = console;
        exitStatus = status;
        running = false;
    }
    Invoke();
    return status;
}

// The one place POV-Ray is started. It runs in the scene's folder, as it
// does when run by hand: the image and the fatal-error file land there, and
// scene-relative files and a povray.ini beside the scene are found.
thread_id Scenecaster::LaunchPovRay(const Launch& launch, const std::shared_ptr<PovRayConsole>& console)
{
    std::vector<const char*> argv;
    for (const std::string& argument : launch.arguments)
        argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    team_launch settings;
    if (!launch.folder.empty())
        settings.working_directory = launch.folder.c_str();
    // POV-Ray writes all its console text to standard error.
    settings.standard_error_listener = [console](const char* data, size_t length) { console->Feed(data, length); };
    return load_image(static_cast<int32>(launch.arguments.size()), argv.data(), environ, settings);
}

void Scenecaster::KillTeamOf(thread_id thread)
{
    thread_info info;
    if (get_thread_info(thread, &info) == B_OK)
        kill_team(info.team);
}

Scenecaster::RenderPlan Scenecaster::GetRenderPlan()
{
    RenderPlan plan;
    Launch launch;
    {
        std::lock_guard guard(m_entriesLock);
        plan.antiAliased = antiAlias != 0.0f;
        plan.onCluster = m_onCluster;
        plan.width = width;
        plan.height = height;
        if (!fileName)
            return plan;
        launch = TakeLaunchLocked(0);
    }
    // The size and the folder the options leave in force.
    LaunchPlan planned = FollowPlan(launch);
    plan.width = planned.width;
    plan.height = planned.height;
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

bool Scenecaster::LastRunWasOnCluster()
{
    std::lock_guard guard(m_entriesLock);
    return m_lastOnCluster;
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
