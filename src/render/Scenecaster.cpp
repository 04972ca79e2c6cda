#include "render/Scenecaster.h"

#include "render/PovRayConsole.h"
#include "render/PovRayText.h"

#include "base/Locations.h"
#include "base/Messages.h"
#include "kit/app/Application.h"
#include "kit/app/Message.h"
#include "kit/storage/File.h"
#include "kit/storage/Path.h"

#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstdio>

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

namespace {

constexpr const char* SummonerName = "POV-Ray summoner";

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
}

Scenecaster::~Scenecaster()
{
    // A summoner writes into this object until it ends, so none may outlive
    // it. Killing one that waits for POV-Ray ends it at once and leaves
    // POV-Ray running: quitting the application does not stop a render.
    // NOTE: this waits in the kit, so the runner must not be freed on a
    // thread that can itself be killed; the application frees it on its own.
    std::vector<Summoner> alive;
    {
        std::lock_guard guard(m_entriesLock);
        alive = m_summoners;
    }
    for (const Summoner& summoner : alive) {
        kill_thread(summoner.thread);
        wait_for_thread(summoner.thread, nullptr);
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
    std::lock_guard guard(m_entriesLock);
    fileName = name;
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
    SetEntry(OutputFormatEntry, "+F%c", known ? Letters[outputFormat] : 'N');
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

void Scenecaster::SetEntry(Entry entry, const char* format, ...)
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

Scenecaster::Launch Scenecaster::TakeLaunchLocked() const
{
    Launch launch;
    for (int32 index = 0; index < MaxArguments && args[index]; ++index)
        launch.arguments.push_back(*args[index]);
    launch.folder = SceneFolderLocked();
    launch.refused = !m_refusedInput.empty() ? m_refusedInput : m_refusedLibrary;
    return launch;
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
    m_launchError.clear();
    povRayThread = -1;
    summonerThread = summoner;
    m_summoners.push_back({ summoner, m_startedRun });
    // Running from here on, not only once the summoner gets going, so that
    // a stop that comes before it does is still honoured.
    running = true;
    resume_thread(summoner);
    return 0;
}

void Scenecaster::Stop()
{
    thread_id team;
    thread_id summoner;
    {
        std::lock_guard guard(m_entriesLock);
        if (!running)
            return;
        m_stoppedRun = m_startedRun;
        running = false;
        team = povRayThread;
        summoner = summonerThread;
    }
    KillTeamOf(team);
    kill_thread(summoner);
}

int32 Scenecaster::ThreadMain(void* data)
{
    return static_cast<Scenecaster*>(data)->Summon();
}

status_t Scenecaster::Summon()
{
    uint32 run;
    Launch launch;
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
        launch = TakeLaunchLocked();
        m_console = runConsole;
    }

    if (!launch.refused.empty()) {
        std::fputs("Scenecaster::ThreadMain() : path not given to POV-Ray\n", stderr);
        return EndUnlaunched(run, B_BAD_VALUE,
            "POV-Ray cannot be given " + launch.refused + ": its command line takes no path that holds both ' and \"");
    }

    argCount = 0;
    for (const std::string& argument : launch.arguments) {
        std::printf("argv[%d] = \"%s\"\n", argCount.load(), argument.c_str());
        ++argCount;
    }
    std::printf("argc = %d\n", argCount.load());

    thread_id team = LaunchPovRay(launch, runConsole);
    if (team < 0) {
        std::fputs("Scenecaster::ThreadMain() : load_image() error\n", stderr);
        std::string executable = launch.arguments.empty() ? std::string() : launch.arguments[0];
        return EndUnlaunched(run, team, "POV-Ray could not be started: " + executable + ": " + status_text(team));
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

    {
        std::lock_guard guard(m_entriesLock);
        if (m_stoppedRun >= run)
            return status;
        exitStatus = status;
        running = false;
    }
    Invoke();
    return status;
}

// A run that ends before POV-Ray runs is reported like any other, with the
// reason in place of POV-Ray's error text; unless it was stopped.
status_t Scenecaster::EndUnlaunched(uint32 run, status_t status, std::string reason)
{
    {
        std::lock_guard guard(m_entriesLock);
        if (m_stoppedRun >= run)
            return status;
        m_launchError = std::move(reason);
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
    std::string errorFile;
    {
        std::lock_guard guard(m_entriesLock);
        if (!m_launchError.empty())
            return m_launchError;
        // POV-Ray wrote the file under its bare name in the folder it ran in.
        BPath stream(fatalStreamFile.c_str());
        if (stream.Path() == nullptr)
            return {};
        std::string folder = SceneFolderLocked();
        errorFile = folder.empty() ? std::string(stream.Leaf()) : folder + "/" + stream.Leaf();
    }

    char text[2048] = {};
    BFile file(errorFile.c_str(), B_READ_ONLY);
    if (file.InitCheck() == B_NO_INIT)
        return {};
    // One byte at a time, up to a byte 0xFF or the last byte but one; the
    // last stays zero, so the text always ends.
    for (size_t position = 0; position < sizeof text - 1; ++position) {
        file.Read(&text[position], 1);
        if (static_cast<uint8>(text[position]) == 0xFF)
            break;
    }
    return text;
}
