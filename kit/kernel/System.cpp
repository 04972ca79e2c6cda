/*
 * Wraps system and library calls so that failure comes back as a value: a wrapper makes the call,
 * then Fail packs the call's name with its error number, or Done packs the result. Retrying sits
 * around calls that a signal may interrupt and that can be repeated. Calls that return their error
 * directly, such as the posix_spawn and pthread families, pass that number to Fail instead of
 * relying on errno. For child processes, posix_spawn starts one, waitid_nowait learns of its end
 * while its process id stays reserved, and waitpid reaps it.
 */
#include "kit/kernel/System.h"

#include "kit/kernel/MemoryInfo.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace kit::sys {

namespace {

// The default for code reads errno at the place of the call, so Fail must come before anything
// that could change errno. Where other work lies between, the saved code is passed instead.
template <typename T>
Result<T> Fail(const char* call, int code = errno)
{
    Result<T> result;
    result.error = { call, code };
    return result;
}

template <typename T>
Result<T> Done(T value)
{
    Result<T> result;
    result.value = value;
    return result;
}

// Runs a call again while it reports EINTR.
template <typename Call>
auto Retrying(Call call)
{
    // Takes the call's own result type, so a 64-bit byte count is not cut down to int. Only a
    // negative result is retried.
    decltype(call()) value;
    do
        value = call();
    while (value < 0 && errno == EINTR);
    return value;
}

// The first of several calls that report their error as their result.
struct FirstFailure {
    const char* call = nullptr;
    int code = 0;

    // Keeps the name's pointer, not a copy, so callers pass string literals. Later failures leave
    // the first one in place.
    void Note(const char* name, int result)
    {
        if (call == nullptr && result != 0) {
            call = name;
            code = result;
        }
    }
};

// Releases posix_spawn's attribute and file-action objects on every path.
class SpawnSetup {
public:
    // Each init is remembered by itself, so when only one succeeds the destructor destroys just
    // that one.
    SpawnSetup()
    {
        m_actionsReady = posix_spawn_file_actions_init(&actions) == 0;
        m_attributesReady = posix_spawnattr_init(&attributes) == 0;
    }
    ~SpawnSetup()
    {
        if (m_actionsReady)
            posix_spawn_file_actions_destroy(&actions);
        if (m_attributesReady)
            posix_spawnattr_destroy(&attributes);
    }
    // A copy would destroy the same two objects a second time.
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    bool Ready() const { return m_actionsReady && m_attributesReady; }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;

private:
    bool m_actionsReady = false;
    bool m_attributesReady = false;
};

}

std::string Error::Describe() const
{
    std::string text = call ? call : "system call";
    text += ": ";
    text += status_text(Status());
    return text;
}

Result<int> open(const char* path, int flags, mode_t mode)
{
    // The flag is set as part of the open itself; setting it afterwards would leave a moment in
    // which another thread's spawn could pass the descriptor on.
    int fd = Retrying([&] { return ::open(path, flags | O_CLOEXEC, mode); });
    return fd < 0 ? Fail<int>("open") : Done(fd);
}

Status close(int fd)
{
    // Linux releases the descriptor even when close reports EINTR, so it is
    // never retried: a retry could close a descriptor another thread just got.
    return ::close(fd) < 0 && errno != EINTR ? Fail<int>("close") : Done(0);
}

// A count of 0 is a success and means the end of the file or pipe. Fewer bytes than asked for is
// also a success, so a caller that needs them all must loop.
Result<ssize_t> read(int fd, void* buffer, size_t length)
{
    ssize_t count = Retrying([&] { return ::read(fd, buffer, length); });
    return count < 0 ? Fail<ssize_t>("read") : Done(count);
}

// May write only part of the buffer and still succeed; the caller compares the count with length.
Result<ssize_t> write(int fd, const void* buffer, size_t length)
{
    ssize_t count = Retrying([&] { return ::write(fd, buffer, length); });
    return count < 0 ? Fail<ssize_t>("write") : Done(count);
}

Result<ssize_t> pread(int fd, void* buffer, size_t length, off_t offset)
{
    ssize_t count = Retrying([&] { return ::pread(fd, buffer, length, offset); });
    return count < 0 ? Fail<ssize_t>("pread") : Done(count);
}

Result<ssize_t> pwrite(int fd, const void* buffer, size_t length, off_t offset)
{
    ssize_t count = Retrying([&] { return ::pwrite(fd, buffer, length, offset); });
    return count < 0 ? Fail<ssize_t>("pwrite") : Done(count);
}

Status fsync(int fd)
{
    return Retrying([&] { return ::fsync(fd); }) < 0 ? Fail<int>("fsync") : Done(0);
}

Result<off_t> lseek(int fd, off_t offset, int whence)
{
    off_t position = ::lseek(fd, offset, whence);
    return position < 0 ? Fail<off_t>("lseek") : Done(position);
}

Status ftruncate(int fd, off_t length)
{
    return Retrying([&] { return ::ftruncate(fd, length); }) < 0 ? Fail<int>("ftruncate") : Done(0);
}

Result<struct stat> fstat(int fd)
{
    struct stat info {};
    return ::fstat(fd, &info) < 0 ? Fail<struct stat>("fstat") : Done(info);
}

Result<struct stat> stat(const char* path)
{
    struct stat info {};
    return ::stat(path, &info) < 0 ? Fail<struct stat>("stat") : Done(info);
}

Result<struct stat> lstat(const char* path)
{
    struct stat info {};
    return ::lstat(path, &info) < 0 ? Fail<struct stat>("lstat") : Done(info);
}

Status mkdir(const char* path, mode_t mode)
{
    return ::mkdir(path, mode) < 0 ? Fail<int>("mkdir") : Done(0);
}

Status rename(const char* from, const char* to)
{
    return ::rename(from, to) < 0 ? Fail<int>("rename") : Done(0);
}

Status rename_noreplace(const char* from, const char* to)
{
    // The kernel checks for the target and renames in one step, so no other process can create the
    // target in between.
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) < 0 ? Fail<int>("renameat2") : Done(0);
}

Status unlink(const char* path)
{
    return ::unlink(path) < 0 ? Fail<int>("unlink") : Done(0);
}

Status rmdir(const char* path)
{
    return ::rmdir(path) < 0 ? Fail<int>("rmdir") : Done(0);
}

Status chmod(const char* path, mode_t mode)
{
    return ::chmod(path, mode) < 0 ? Fail<int>("chmod") : Done(0);
}

Status flock(int fd, int operation)
{
    // A signal does not end the wait for a lock. With LOCK_NB, a lock held elsewhere comes back as
    // the error EWOULDBLOCK at once.
    return Retrying([&] { return ::flock(fd, operation); }) < 0 ? Fail<int>("flock") : Done(0);
}

Status fcntl_setlease(int fd, int lease)
{
    return ::fcntl(fd, F_SETLEASE, lease) < 0 ? Fail<int>("fcntl") : Done(0);
}

Status faccessat(int dirfd, const char* path, int mode, int flags)
{
    return ::faccessat(dirfd, path, mode, flags) < 0 ? Fail<int>("faccessat") : Done(0);
}

Result<std::string> realpath(const char* path)
{
    // Given no buffer, the library allocates one of the right size, which has to be freed here
    // once its text is copied.
    char* resolved = ::realpath(path, nullptr);
    if (resolved == nullptr)
        return Fail<std::string>("realpath");
    std::string text = resolved;
    std::free(resolved);
    return Done(std::move(text));
}

// Takes the pattern by value because the library writes the chosen letters over the X's in place.
Result<std::string> mkdtemp(std::string pattern)
{
    if (::mkdtemp(pattern.data()) == nullptr)
        return Fail<std::string>("mkdtemp");
    return Done(std::move(pattern));
}

Result<VolumeRoom> statvfs(const char* path)
{
    struct ::statvfs room;
    if (Retrying([&] { return ::statvfs(path, &room); }) != 0)
        return Fail<VolumeRoom>("statvfs");
    Result<struct stat> info = stat(path);
    if (!info.Ok())
        return Fail<VolumeRoom>("stat", info.error.code);
    VolumeRoom volume;
    volume.device = info.value.st_dev;
    // Both block counts are in units of f_frsize, and are widened before multiplying: 1000 blocks
    // of 4096 bytes make 4096000. f_bavail leaves out the blocks reserved for the superuser.
    volume.capacity = static_cast<uint64>(room.f_blocks) * room.f_frsize;
    volume.available = static_cast<uint64>(room.f_bavail) * room.f_frsize;
    return Done(volume);
}

Result<std::string> getcwd()
{
    char* folder = ::getcwd(nullptr, 0);
    if (folder == nullptr)
        return Fail<std::string>("getcwd");
    std::string text = folder;
    std::free(folder);
    return Done(std::move(text));
}

Result<int> dup(int fd)
{
    // Unlike plain dup, this sets close-on-exec on the copy in the same step. The 0 is the lowest
    // descriptor number it may pick.
    int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    return copy < 0 ? Fail<int>("dup") : Done(copy);
}

Status pipe2(int fds[2], int flags)
{
    return ::pipe2(fds, flags | O_CLOEXEC) < 0 ? Fail<int>("pipe2") : Done(0);
}

Result<ssize_t> fgetxattr(int fd, const char* name, void* buffer, size_t length)
{
    ssize_t count = Retrying([&] { return ::fgetxattr(fd, name, buffer, length); });
    return count < 0 ? Fail<ssize_t>("fgetxattr") : Done(count);
}

Status fsetxattr(int fd, const char* name, const void* buffer, size_t length, int flags)
{
    int result = Retrying([&] { return ::fsetxattr(fd, name, buffer, length, flags); });
    return result < 0 ? Fail<int>("fsetxattr") : Done(0);
}

Status fremovexattr(int fd, const char* name)
{
    return ::fremovexattr(fd, name) < 0 ? Fail<int>("fremovexattr") : Done(0);
}

Result<pid_t> posix_spawn(const SpawnRequest& request)
{
    SpawnSetup setup;
    if (!setup.Ready())
        return Fail<pid_t>("posix_spawn", ENOMEM);

    // Each step of the set-up can fail (out of memory, a bad descriptor);
    // the first that did is what the spawn reports, by its call's name.
    FirstFailure first;
    // Without this the child would inherit the signals blocked in the calling thread.
    sigset_t signals;
    sigemptyset(&signals);
    first.Note("posix_spawnattr_setsigmask", posix_spawnattr_setsigmask(&setup.attributes, &signals));
    // Whatever this process ignores or catches, the child starts with the
    // default action for every signal.
    sigfillset(&signals);
    // The action of these two signals cannot be changed, so they are not asked for.
    sigdelset(&signals, SIGKILL);
    sigdelset(&signals, SIGSTOP);
    // Left out of the set, a SIGPIPE ignored here stays ignored in the child; one with a handler
    // goes back to the default when the new program is loaded.
    if (request.keepBrokenPipeHandling)
        sigdelset(&signals, SIGPIPE);
    first.Note("posix_spawnattr_setsigdefault", posix_spawnattr_setsigdefault(&setup.attributes, &signals));
    // Group 0 means a new group numbered like the child's own process id, which is what lets
    // KillTeamRecord reach the whole group with the negated id.
    first.Note("posix_spawnattr_setpgroup", posix_spawnattr_setpgroup(&setup.attributes, 0));
    // The mask, default actions and group set above take effect only when their flags are given
    // here.
    first.Note("posix_spawnattr_setflags", posix_spawnattr_setflags(&setup.attributes,
        POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
    // File actions run before the executable is loaded, so a relative path is looked up from this
    // folder: "bin/tool" with "/srv/work" starts "/srv/work/bin/tool". load_image checks the path
    // by the same rule.
    if (request.workingDirectory != nullptr)
        first.Note("posix_spawn_file_actions_addchdir_np",
            posix_spawn_file_actions_addchdir_np(&setup.actions, request.workingDirectory));
    // The duplicate on the standard stream does not carry close-on-exec, so it survives into the
    // new program while the original descriptor closes.
    if (request.standardOutput >= 0)
        first.Note("posix_spawn_file_actions_adddup2",
            posix_spawn_file_actions_adddup2(&setup.actions, request.standardOutput, STDOUT_FILENO));
    if (request.standardError >= 0)
        first.Note("posix_spawn_file_actions_adddup2",
            posix_spawn_file_actions_adddup2(&setup.actions, request.standardError, STDERR_FILENO));
    if (first.call != nullptr)
        return Fail<pid_t>(first.call, first.code);

    pid_t pid = -1;
    // The error is the return value, not errno. Both arrays must already end in a null pointer,
    // which StartTeam appends.
    int error = ::posix_spawn(&pid, request.path, &setup.actions, &setup.attributes,
        const_cast<char* const*>(request.argv.data()), const_cast<char* const*>(request.envp.data()));
    return error != 0 ? Fail<pid_t>("posix_spawn", error) : Done(pid);
}

// Blocks until the child ends, since WNOHANG is not given; WNOWAIT then leaves it as a zombie. Its
// process id cannot be reused until waitpid collects it, and ReapTeam relies on that to mark the
// record ended first.
Result<siginfo_t> waitid_nowait(pid_t pid, struct rusage* usage)
{
    siginfo_t info {};
    // Linux fills in the usage of a child it leaves unreaped too.
    long result = Retrying([&] {
        return ::syscall(SYS_waitid, P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT, usage);
    });
    return result < 0 ? Fail<siginfo_t>("waitid") : Done(info);
}

pid_t getpid()
{
    return ::getpid();
}

int32 online_processors()
{
    long count = ::sysconf(_SC_NPROCESSORS_ONLN);
    return count < 1 ? 1 : static_cast<int32>(count);
}

Result<MemoryFigures> memory_figures()
{
    Result<int> file = open("/proc/meminfo", O_RDONLY);
    if (!file.Ok())
        return Fail<MemoryFigures>("open /proc/meminfo", file.error.code);
    std::string text;
    char chunk[4096];
    // Reads to the end rather than trusting a file size, which /proc reports as 0. A read error
    // also ends the loop, and the text gathered so far is judged below.
    for (;;) {
        Result<ssize_t> got = read(file.value, chunk, sizeof chunk);
        if (!got.Ok() || got.value <= 0)
            break;
        text.append(chunk, static_cast<size_t>(got.value));
    }
    close(file.value);
    // Lines such as "MemAvailable:   22912340 kB".
    auto kilobytes = [&text](const char* name) -> uint64 {
        // strtoull skips the spaces and stops at " kB", so the line above gives 22912340, or
        // 23462236160 bytes after the multiplication. A name that is absent gives 0.
        size_t at = text.find(name);
        return at == std::string::npos ? 0 : std::strtoull(text.c_str() + at + std::strlen(name), nullptr, 10);
    };
    MemoryFigures figures;
    figures.total = kilobytes("MemTotal:") * 1024;
    figures.available = kilobytes("MemAvailable:") * 1024;
    // Only a missing total is a failure; without a MemAvailable line the call succeeds with
    // available at 0.
    if (figures.total == 0)
        return Fail<MemoryFigures>("read /proc/meminfo", EIO);
    return Done(figures);
}

// The value is the raw wait status, to be taken apart with WIFEXITED and its kin, not an exit
// code.
Result<int> waitpid(pid_t pid, int options)
{
    int status = 0;
    pid_t result = Retrying([&] { return ::waitpid(pid, &status, options); });
    return result < 0 ? Fail<int>("waitpid") : Done(status);
}

int32 usable_processors()
{
    cpu_set_t processors;
    CPU_ZERO(&processors);
    // Fails when the kernel's CPU mask is larger than cpu_set_t can hold; the count of online
    // processors then stands in.
    if (::sched_getaffinity(0, sizeof processors, &processors) != 0)
        return online_processors();
    int count = CPU_COUNT(&processors);
    return count < 1 ? 1 : static_cast<int32>(count);
}

// A negative pid addresses a whole process group, and signal 0 sends nothing but still checks that
// the target exists.
Status kill(pid_t pid, int signal)
{
    return ::kill(pid, signal) < 0 ? Fail<int>("kill") : Done(0);
}

Status pthread_create(pthread_t* thread, void* (*function)(void*), void* argument)
{
    pthread_attr_t attributes;
    if (int error = pthread_attr_init(&attributes))
        return Fail<int>("pthread_attr_init", error);
    // A detached thread frees its own resources when it ends and must not be joined, so its
    // completion has to be signalled some other way.
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    int error = ::pthread_create(thread, &attributes, function, argument);
    pthread_attr_destroy(&attributes);
    // On failure the function never ran, so the argument still belongs to the caller; StartTeam
    // releases its handoff only after success.
    return error != 0 ? Fail<int>("pthread_create", error) : Done(0);
}

}
