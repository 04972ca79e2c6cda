#pragma once

// Threads and teams.
//
// A thread made by spawn_thread is a real thread of this process that waits,
// suspended, until resume_thread or wait_for_thread lets it run. A team is a
// real child process; load_image gives back its main thread, also suspended:
// the process is started only when that thread is resumed or waited for.
//
// Killing a thread of ours takes effect at the kit's blocking points:
// kill_thread marks the thread, and it ends the moment it blocks in
// wait_for_thread, snooze or its own start, or at once when it is already
// blocked there. Everywhere else the thread cannot be interrupted, so a killed
// thread never leaves a lock held or a stream half-written; its stack is
// unwound, so its destructors run on the way out.
//
// NOTE: the unwinding is done by an exception of the kit's. A killed thread
// must not block in the kit inside a destructor or a noexcept function, and
// code between the blocking point and the thread's start must not swallow
// every exception with catch (...).

#include "kit/support/SupportDefs.h"

#include <functional>

using thread_id = int32;
using team_id = int32;

using thread_func = status_t (*)(void*);

enum {
    B_LOW_PRIORITY = 5,
    B_NORMAL_PRIORITY = 10,
    B_DISPLAY_PRIORITY = 15,
    B_REAL_TIME_PRIORITY = 120,
};

inline constexpr int32 B_OS_NAME_LENGTH = 32;

enum thread_state {
    B_THREAD_RUNNING = 1,
    B_THREAD_READY,
    B_THREAD_RECEIVING,
    B_THREAD_ASLEEP,
    B_THREAD_SUSPENDED,
    B_THREAD_WAITING,
};

struct thread_info {
    thread_id thread;
    team_id team;
    char name[B_OS_NAME_LENGTH];
    thread_state state;
    int32 priority;
};

// Threads. Negative results are status codes.
thread_id spawn_thread(thread_func function, const char* name, int32 priority, void* data);
status_t resume_thread(thread_id thread);
status_t wait_for_thread(thread_id thread, status_t* exitValue);
status_t kill_thread(thread_id thread);
status_t get_thread_info(thread_id thread, thread_info* info);
thread_id find_thread(const char* name);  // null: the calling thread
status_t snooze(bigtime_t microseconds);
[[noreturn]] void exit_thread(status_t status);

// Teams. argv[0] is the path of the executable; the arguments reach the new
// process exactly as given, one entry each, and never pass through a shell.
// A path that cannot be executed fails at once. wait_for_thread on a team's
// main thread gives the process's exit status, or 128 plus the number of the
// signal that ended it.
thread_id load_image(int32 argc, const char* const* argv, const char* const* envp);

// Receives what a team writes to one of its output streams, chunk by
// chunk, in order, on a thread of the kit's.
using output_listener = std::function<void(const char* data, size_t length)>;

// How a team is started, beyond its arguments and environment.
struct team_launch {
    const char* working_directory = nullptr;  // null: this process's
    int standard_error = -1;                   // a descriptor, -1: this process's
    // When set (and standard_error is not), the team's standard error goes
    // through a pipe to the listener, as it comes, until the team and
    // everything it started have closed it. wait_for_thread on the team
    // returns only after the listener's last call. The team keeps this
    // process's handling of SIGPIPE, so where it is ignored (the application
    // ignores it), a team that outlives the listener runs on.
    output_listener standard_error_listener;
    // The same for the team's standard output, which otherwise is this
    // process's. Each stream has its pipe and its thread, so a team that
    // fills one while nobody reads the other cannot stall.
    output_listener standard_output_listener;
};
thread_id load_image(int32 argc, const char* const* argv, const char* const* envp,
    const team_launch& launch);

// Ends every process of the team at once.
status_t kill_team(team_id team);

// What a team used, over its whole life.
// NOTE: no peak of its memory: Linux counts in a started program's peak the
// memory of the program that started it, whose pages it shares until it
// runs its own executable.
struct team_usage {
    bigtime_t user_time;    // processor time in its own code, in microseconds
    bigtime_t kernel_time;  // processor time the system spent for it
};
// wait_for_thread on a team's main thread, which also gives what the team
// used (all zero for a team that never started).
status_t wait_for_team(thread_id team, status_t* exitValue, team_usage* usage);

// The team the calling program runs in.
team_id current_team();
// The system's own number for the calling program's process. Team ids are
// the kit's and count within one program; this one tells the program apart
// from every other program running on the machine at the same time.
int32 current_process_id();
// Whether a process of the machine with that system number is there now,
// this user's or another's (or one that has ended and not yet been
// waited for).
bool process_exists(int32 processId);

// What the machine is. Memory is counted in pages of B_PAGE_SIZE bytes;
// used_pages are those programs cannot have without pushing others out
// (what the system counts as neither free nor to be given back at once);
// both are 0 where the system does not tell.
constexpr uint64 B_PAGE_SIZE = 4096;
struct system_info {
    int32 cpu_count;  // processors online, at least 1
    // The processors this program, and every team it starts, may run on: as
    // many as cpu_count unless it was confined to fewer (taskset, a
    // container's CPU set). At least 1.
    int32 usable_cpu_count;
    uint64 max_pages;
    uint64 used_pages;
};
status_t get_system_info(system_info* info);
// The memory the system can give to new programs now without swapping, in
// bytes (free memory and the caches it would drop for them); 0 where the
// system does not tell.
inline uint64 available_memory(const system_info& info)
{
    return info.max_pages > info.used_pages ? (info.max_pages - info.used_pages) * B_PAGE_SIZE : 0;
}

extern "C" char** environ;
