#pragma once

// The kit's only doorway to the operating system. Each call is wrapped once
// here; the wrapper retries interrupted calls where that is safe and hands
// back the errno together with the name of the call that failed. The errno
// travels on inside the kit's status codes (B_FROM_POSIX_ERROR), so the
// reason reaches whoever reports the failure.
//
// Internal to the kit: programs use the platform API above it.

#include "kit/support/SupportDefs.h"

#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

namespace kit::sys {

struct Error {
    const char* call = nullptr;
    int code = 0;  // errno, 0 for success

    status_t Status() const { return code == 0 ? B_OK : B_FROM_POSIX_ERROR(code); }
    // "call: reason", for a failure the kit itself has to report.
    std::string Describe() const;
};

template <typename T>
struct Result {
    T value {};
    Error error;

    bool Ok() const { return error.code == 0; }
    status_t Status() const { return error.Status(); }
};

using Status = Result<int>;

// Files and descriptors. Every descriptor the kit opens is close-on-exec,
// so no child process inherits one by accident.
Result<int> open(const char* path, int flags, mode_t mode = 0644);
Status close(int fd);
Result<ssize_t> read(int fd, void* buffer, size_t length);
Result<ssize_t> write(int fd, const void* buffer, size_t length);
Result<ssize_t> pread(int fd, void* buffer, size_t length, off_t offset);
Result<ssize_t> pwrite(int fd, const void* buffer, size_t length, off_t offset);
Result<off_t> lseek(int fd, off_t offset, int whence);
Status ftruncate(int fd, off_t length);
Status fsync(int fd);
Result<struct stat> fstat(int fd);
Result<struct stat> stat(const char* path);
Result<struct stat> lstat(const char* path);
Status mkdir(const char* path, mode_t mode);
Status rename(const char* from, const char* to);
// rename that fails with EEXIST instead of replacing an existing entry.
Status rename_noreplace(const char* from, const char* to);
Status unlink(const char* path);
Status rmdir(const char* path);
Status chmod(const char* path, mode_t mode);
Status flock(int fd, int operation);
// fcntl F_SETLEASE: F_RDLCK, F_WRLCK or F_UNLCK.
Status fcntl_setlease(int fd, int lease);
Status faccessat(int dirfd, const char* path, int mode, int flags);
Result<std::string> realpath(const char* path);
// The folder made from the template, its last six X replaced (mode 0700).
Result<std::string> mkdtemp(std::string pattern);
// The room of the file system that holds path: its bytes, and those an
// ordinary program may still fill.
struct VolumeRoom {
    dev_t device = 0;
    uint64 capacity = 0;
    uint64 available = 0;
};
Result<VolumeRoom> statvfs(const char* path);
Result<std::string> getcwd();
Result<int> dup(int fd);
Status pipe2(int fds[2], int flags);

// Extended attributes, by descriptor.
Result<ssize_t> fgetxattr(int fd, const char* name, void* buffer, size_t length);
Status fsetxattr(int fd, const char* name, const void* buffer, size_t length, int flags);
Status fremovexattr(int fd, const char* name);

// Processes.
struct SpawnRequest {
    const char* path = nullptr;
    std::vector<const char*> argv;  // null-terminated
    std::vector<const char*> envp;  // null-terminated
    const char* workingDirectory = nullptr;
    int standardOutput = -1;  // -1: inherited
    int standardError = -1;  // -1: inherited
    bool keepBrokenPipeHandling = false;  // SIGPIPE as in this process
};
// Starts the executable in a process group of its own, with default signal
// handling and an empty signal mask.
Result<pid_t> posix_spawn(const SpawnRequest& request);
// Waits for the child to end, but leaves it to reap; usage, when given,
// gets what the child used (the raw waitid, which glibc's does not pass).
Result<siginfo_t> waitid_nowait(pid_t pid, struct rusage* usage = nullptr);
Result<int> waitpid(pid_t pid, int options);
pid_t getpid();  // cannot fail
// Processors online now; at least 1.
int32 online_processors();
// Processors this process may run on (sched_getaffinity); at least 1.
int32 usable_processors();
// The machine's memory, from /proc/meminfo: all of it, and what programs
// can still have without pushing others out to swap (MemAvailable).
struct MemoryFigures {
    uint64 total = 0;
    uint64 available = 0;
};
Result<MemoryFigures> memory_figures();
Status kill(pid_t pid, int signal);

// Threads (pthread calls return their error instead of setting errno).
Status pthread_create(pthread_t* thread, void* (*function)(void*), void* argument);

}
