#include "kit/kernel/OS.h"

#include "kit/kernel/System.h"
#include "kit/kernel/ThreadRegistry.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace kit {

namespace {

std::string JoinPath(const std::string& folder, const std::string& leaf)
{
    if (folder.empty() || folder.back() == '/')
        return folder + leaf;
    return folder + "/" + leaf;
}

// The reasons a path cannot be started, found before anything is started.
status_t CheckExecutable(const std::string& path)
{
    auto info = sys::stat(path.c_str());
    if (!info.Ok())
        return info.Status();
    if (!S_ISREG(info.value.st_mode))
        return B_PERMISSION_DENIED;
    return sys::faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS).Status();
}

bigtime_t Microseconds(const timeval& time)
{
    return static_cast<bigtime_t>(time.tv_sec) * 1000000 + time.tv_usec;
}

team_usage UsageOf(const struct rusage& usage)
{
    return { Microseconds(usage.ru_utime), Microseconds(usage.ru_stime) };
}

status_t ExitValueOf(const siginfo_t& info)
{
    if (info.si_code == CLD_EXITED)
        return info.si_status;
    return 128 + info.si_status;
}

// Passes the team's standard error on to the listener until the pipe ends,
// which is when the team and everything it started have closed it.
void ReadForListener(int pipe, const output_listener& listener)
{
    char chunk[16384];
    for (;;) {
        auto count = sys::read(pipe, chunk, sizeof chunk);
        if (!count.Ok() || count.value == 0)
            break;
        listener(chunk, static_cast<size_t>(count.value));
    }
}

// Gives the stream a pipe whose write end the team gets and whose read end
// the listener's thread will empty.
status_t PipeToListener(TeamStream& stream, const output_listener& listener)
{
    int ends[2];
    auto made = sys::pipe2(ends, 0);
    if (!made.Ok())
        return made.Status();
    stream.listenerPipe = ends[0];
    stream.descriptor = ends[1];
    stream.listener = listener;
    return B_OK;
}

// One of these runs per started team. It waits for the process without
// reaping it first, so that a kill_team racing with the exit can never
// signal a process id that the system has already handed to someone else;
// only after the record says Ended is the process reaped. Before the record
// says so, the team's output has all been delivered, and what the team used
// noted.
void* ReapTeam(void* argument)
{
    std::unique_ptr<ThreadRef> handoff(static_cast<ThreadRef*>(argument));
    ThreadRef record = *handoff;
    struct rusage usage {};
    auto waited = sys::waitid_nowait(record->pid, &usage);
    status_t value = waited.Ok() ? ExitValueOf(waited.value) : waited.Status();
    if (waited.Ok()) {
        std::lock_guard guard(record->lock);
        record->usage = UsageOf(usage);
    }
    for (TeamStream* stream : { &record->launch->standardOutput, &record->launch->standardError }) {
        if (stream->reader.joinable())
            stream->reader.join();
    }
    pid_t pid = record->pid;
    FinishRecord(record, value);
    sys::waitpid(pid, 0);
    // An ended team may stay findable for a while; what it needed to start
    // goes now, so it holds no descriptor or thread meanwhile.
    std::lock_guard guard(record->lock);
    record->launch.reset();
    return nullptr;
}

}

TeamStream::~TeamStream()
{
    if (descriptor >= 0)
        sys::close(descriptor);
    if (reader.joinable())
        reader.join();
    if (listenerPipe >= 0)
        sys::close(listenerPipe);
}

void TeamStream::HandOver()
{
    if (descriptor >= 0) {
        sys::close(descriptor);
        descriptor = -1;
    }
    if (listenerPipe < 0)
        return;
    int pipe = listenerPipe;
    listenerPipe = -1;
    // Started even when the spawn failed: it sees the end of the pipe at
    // once and closes its read end.
    reader = std::thread([pipe, heard = listener] {
        ReadForListener(pipe, heard);
        sys::close(pipe);
    });
}

status_t StartTeam(const ThreadRef& record)
{
    TeamLaunch& launch = *record->launch;
    sys::SpawnRequest request;
    request.path = launch.path.c_str();
    for (const std::string& argument : launch.arguments)
        request.argv.push_back(argument.c_str());
    request.argv.push_back(nullptr);
    for (const std::string& variable : launch.environment)
        request.envp.push_back(variable.c_str());
    request.envp.push_back(nullptr);
    if (launch.hasWorkingDirectory)
        request.workingDirectory = launch.workingDirectory.c_str();
    request.standardOutput = launch.standardOutput.descriptor;
    request.standardError = launch.standardError.descriptor;
    request.keepBrokenPipeHandling = launch.standardOutput.listenerPipe >= 0 || launch.standardError.listenerPipe >= 0;

    auto spawned = sys::posix_spawn(request);
    launch.standardOutput.HandOver();
    launch.standardError.HandOver();
    if (!spawned.Ok()) {
        EndRecordLocked(record, spawned.Status());
        record->launch.reset();
        return spawned.Status();
    }
    record->pid = spawned.value;
    record->state = RunState::Running;

    auto handoff = std::make_unique<ThreadRef>(record);
    pthread_t reaper;
    if (!sys::pthread_create(&reaper, ReapTeam, handoff.get()).Ok()) {
        // Without a reaper nobody would collect the process: do not let it run.
        sys::kill(-record->pid, SIGKILL);
        sys::waitpid(record->pid, 0);
        EndRecordLocked(record, B_NO_MEMORY);
        return B_NO_MEMORY;
    }
    handoff.release();
    return B_OK;
}

status_t KillTeamRecord(const ThreadRef& record)
{
    bool endsHere = false;
    {
        std::lock_guard guard(record->lock);
        switch (record->state) {
        case RunState::Ended:
            return B_BAD_TEAM_ID;
        case RunState::Suspended:
            // Never started: it simply never will be, and what it would have
            // started with goes at once.
            record->killed = true;
            record->launch.reset();
            endsHere = true;
            break;
        case RunState::Running:
            record->killed = true;
            sys::kill(-record->pid, SIGKILL);
            sys::kill(record->pid, SIGKILL);  // in case it left its group
            break;
        }
    }
    if (endsHere)
        FinishRecord(record, 128 + SIGKILL);
    return B_OK;
}

}

using namespace kit;

thread_id load_image(int32 argc, const char* const* argv, const char* const* envp)
{
    return load_image(argc, argv, envp, team_launch {});
}

thread_id load_image(int32 argc, const char* const* argv, const char* const* envp, const team_launch& settings)
{
    if (argc < 1 || argv == nullptr || argv[0] == nullptr)
        return B_BAD_VALUE;

    auto launch = std::make_unique<TeamLaunch>();
    for (int32 i = 0; i < argc; ++i)
        launch->arguments.emplace_back(argv[i] ? argv[i] : "");
    for (const char* const* variable = envp; variable && *variable; ++variable)
        launch->environment.emplace_back(*variable);
    launch->path = argv[0];
    if (settings.working_directory) {
        launch->workingDirectory = settings.working_directory;
        launch->hasWorkingDirectory = true;
        auto folder = sys::stat(settings.working_directory);
        if (!folder.Ok())
            return folder.Status();
        if (!S_ISDIR(folder.value.st_mode))
            return B_NOT_A_DIRECTORY;
    }

    // The process starts in the working folder, so a relative path to the
    // executable is found from there.
    std::string checked = launch->path;
    if (checked.front() != '/' && launch->hasWorkingDirectory)
        checked = JoinPath(launch->workingDirectory, checked);
    if (status_t usable = CheckExecutable(checked); usable != B_OK)
        return usable;

    if (settings.standard_error >= 0) {
        auto copy = sys::dup(settings.standard_error);
        if (!copy.Ok())
            return copy.Status();
        launch->standardError.descriptor = copy.value;
    } else if (settings.standard_error_listener) {
        if (status_t piped = PipeToListener(launch->standardError, settings.standard_error_listener); piped != B_OK)
            return piped;
    }
    if (settings.standard_output_listener) {
        if (status_t piped = PipeToListener(launch->standardOutput, settings.standard_output_listener); piped != B_OK)
            return piped;
    }

    ThreadRef record = ThreadRegistry::Get().Create(ThreadKind::Team, launch->path.c_str(), B_NORMAL_PRIORITY);
    record->launch = std::move(launch);
    return record->id;
}

status_t kill_team(team_id team)
{
    if (team == current_team())
        return B_NOT_ALLOWED;
    ThreadRef record = ThreadRegistry::Get().FindTeam(team);
    if (!record)
        return B_BAD_TEAM_ID;
    return KillTeamRecord(record);
}
