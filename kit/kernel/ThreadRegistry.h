#pragma once

// Book-keeping behind thread_id and team_id: one record per thread the kit
// knows of, whether it runs in this process or is the main thread of a child
// process. Internal to the kit.
//
// Every thread sleeps only on its own record's condition. A thread waiting
// for another one puts itself on that record's list of waiters and is woken
// through its own condition when the other ends; kill_thread wakes it the
// same way. So one lock and one condition per record are all it takes to
// make every blocking point of the kit interruptible, without cancelling
// threads behind the back of the C library.

#include "kit/kernel/OS.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace kit {

enum class ThreadKind {
    Spawned,  // made by spawn_thread
    Adopted,  // a thread the kit did not make (main, display, a test's)
    Team,     // the main thread of a child process
};

enum class RunState { Suspended, Running, Ended };

// One output stream of a team: the descriptor the team gets in its place
// and, when a listener hears it, the read end of the pipe that descriptor
// writes into and the thread that empties it into the listener.
struct TeamStream {
    int descriptor = -1;  // owned; -1: the team keeps this process's stream
    int listenerPipe = -1;  // owned
    output_listener listener;
    std::thread reader;

    TeamStream() = default;
    TeamStream(const TeamStream&) = delete;
    TeamStream& operator=(const TeamStream&) = delete;
    ~TeamStream();
    // After the spawn: only the team holds the write end now, so the pipe
    // ends with it; the reader passes on what comes until then.
    void HandOver();
};

// What a team needs to start: copies, since the caller's vector may go away.
struct TeamLaunch {
    std::string path;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    std::string workingDirectory;
    bool hasWorkingDirectory = false;
    TeamStream standardOutput;
    TeamStream standardError;
};

struct ThreadRecord {
    thread_id id = -1;
    team_id team = -1;
    ThreadKind kind = ThreadKind::Spawned;
    std::string name;
    int32 priority = B_NORMAL_PRIORITY;

    std::mutex lock;
    std::condition_variable changed;  // this thread's own wake-up call
    // Guarded by lock.
    RunState state = RunState::Suspended;
    bool killed = false;
    bool exitValueSet = false;
    status_t exitValue = B_OK;
    std::vector<ThreadRecord*> waiters;  // threads waiting for this one to end
    // Mirrors state == Ended, for waiters that look without this lock.
    std::atomic<bool> ended { false };

    // Spawned threads.
    thread_func function = nullptr;
    void* data = nullptr;

    // Teams.
    std::unique_ptr<TeamLaunch> launch;
    pid_t pid = -1;
    team_usage usage {};  // guarded by lock; set when the process is reaped
};

using ThreadRef = std::shared_ptr<ThreadRecord>;

class ThreadRegistry {
public:
    static ThreadRegistry& Get();

    ThreadRef Create(ThreadKind kind, const char* name, int32 priority);
    ThreadRef Find(thread_id id);
    ThreadRef FindTeam(team_id team);
    ThreadRef FindByName(const char* name);  // among threads still running
    team_id OwnTeam() const { return m_ownTeam; }

    // A thread that ended stays findable for wait_for_thread a while: the
    // newest RetainedCount ended threads are kept, older ones are forgotten.
    void Retire(const ThreadRef& record);
    void Forget(thread_id id);

    static constexpr size_t RetainedCount = 1024;

private:
    ThreadRegistry();

    std::mutex m_mutex;
    int32 m_nextId = 1;
    team_id m_ownTeam;
    std::unordered_map<thread_id, ThreadRef> m_live;
    std::unordered_map<team_id, ThreadRef> m_teams;
    std::deque<ThreadRef> m_retired;
};

// Thrown out of a blocking point of a thread that kill_thread ended, and
// out of exit_thread; caught where the kit started the thread. On the way
// out every destructor of the thread's frames runs.
struct ThreadEnding {
    status_t value;
};

// Marks the record ended with its exit value (or value when none was set)
// and wakes every waiter; the first with the record's lock held, the second
// takes it.
void EndRecordLocked(const ThreadRef& record, status_t value);
void FinishRecord(const ThreadRef& record, status_t value);

// Team side of the thread calls, in Team.cpp.
status_t StartTeam(const ThreadRef& record);  // lock held by caller
status_t KillTeamRecord(const ThreadRef& record);

}
