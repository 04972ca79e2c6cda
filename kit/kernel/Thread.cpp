#include "kit/kernel/OS.h"

#include "kit/kernel/System.h"
#include "kit/kernel/ThreadRegistry.h"

#include <cstring>

namespace kit {

namespace {

// The record of the calling thread. Threads the kit did not make get one on
// first use, and it ends with them.
class CurrentThread {
public:
    ~CurrentThread()
    {
        if (record && record->kind == ThreadKind::Adopted) {
            FinishRecord(record, B_OK);
        }
    }

    ThreadRef record;
};

thread_local CurrentThread currentThread;

ThreadRef Current()
{
    if (!currentThread.record) {
        ThreadRef record = ThreadRegistry::Get().Create(ThreadKind::Adopted, "adopted thread", B_NORMAL_PRIORITY);
        {
            PosixGuard guard(record->lock);
            record->state = RunState::Running;
        }
        record->handle = pthread_self();
        currentThread.record = std::move(record);
    }
    return currentThread.record;
}

// Ends the record on every way out of a spawned thread: a normal return,
// exit_thread, or the unwinding that kill_thread causes.
class ExitRecorder {
public:
    explicit ExitRecorder(ThreadRef record)
        : record(std::move(record))
    {
    }
    ~ExitRecorder() { FinishRecord(record, B_INTERRUPTED); }

private:
    ThreadRef record;
};

void* RunSpawned(void* argument)
{
    // Nothing may cancel this thread except at the kit's blocking points.
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
    std::unique_ptr<ThreadRef> handoff(static_cast<ThreadRef*>(argument));
    ThreadRef record = *handoff;
    handoff.reset();
    currentThread.record = record;
    ExitRecorder recorder(record);

    {
        PosixGuard guard(record->lock);
        CancellationPoint point;
        while (record->state == RunState::Suspended && !record->killed)
            record->changed.Wait(record->lock);
        if (record->killed)
            return nullptr;
    }

    status_t value = record->function(record->data);
    {
        PosixGuard guard(record->lock);
        if (!record->exitValueSet) {
            record->exitValue = value;
            record->exitValueSet = true;
        }
    }
    return nullptr;
}

}

ThreadRegistry& ThreadRegistry::Get()
{
    // Never destroyed: detached threads may still reach it while the
    // process exits.
    static ThreadRegistry* registry = new ThreadRegistry;
    return *registry;
}

ThreadRegistry::ThreadRegistry()
    : ownTeam(nextId++)
{
}

ThreadRef ThreadRegistry::Create(ThreadKind kind, const char* name, int32 priority)
{
    auto record = std::make_shared<ThreadRecord>();
    record->kind = kind;
    record->name = name ? std::string(name).substr(0, B_OS_NAME_LENGTH - 1) : std::string();
    record->priority = priority;
    std::lock_guard guard(mutex);
    record->id = nextId++;
    if (kind == ThreadKind::Team) {
        record->team = nextId++;
        teams[record->team] = record;
    } else {
        record->team = ownTeam;
    }
    live[record->id] = record;
    return record;
}

ThreadRef ThreadRegistry::Find(thread_id id)
{
    std::lock_guard guard(mutex);
    if (auto found = live.find(id); found != live.end())
        return found->second;
    for (const ThreadRef& record : retired) {
        if (record->id == id)
            return record;
    }
    return nullptr;
}

ThreadRef ThreadRegistry::FindTeam(team_id team)
{
    std::lock_guard guard(mutex);
    auto found = teams.find(team);
    return found == teams.end() ? nullptr : found->second;
}

ThreadRef ThreadRegistry::FindByName(const char* name)
{
    std::lock_guard guard(mutex);
    for (const auto& [id, record] : live) {
        if (record->name == name)
            return record;
    }
    return nullptr;
}

void ThreadRegistry::Retire(const ThreadRef& record)
{
    std::lock_guard guard(mutex);
    live.erase(record->id);
    if (record->kind == ThreadKind::Team)
        teams.erase(record->team);
    retired.push_back(record);
    if (retired.size() > RetainedCount)
        retired.pop_front();
}

void ThreadRegistry::Forget(thread_id id)
{
    std::lock_guard guard(mutex);
    for (auto it = retired.begin(); it != retired.end(); ++it) {
        if ((*it)->id == id) {
            retired.erase(it);
            return;
        }
    }
}

void EndRecordLocked(const ThreadRef& record, status_t value)
{
    if (record->state == RunState::Ended)
        return;
    if (!record->exitValueSet) {
        record->exitValue = value;
        record->exitValueSet = true;
    }
    record->state = RunState::Ended;
    // Retired before any waiter wakes, so a waiter's Forget always finds it.
    ThreadRegistry::Get().Retire(record);
    record->changed.Broadcast();
}

void FinishRecord(const ThreadRef& record, status_t value)
{
    PosixGuard guard(record->lock);
    EndRecordLocked(record, value);
}

}

using namespace kit;

thread_id spawn_thread(thread_func function, const char* name, int32 priority, void* data)
{
    if (function == nullptr)
        return B_BAD_VALUE;
    ThreadRef record = ThreadRegistry::Get().Create(ThreadKind::Spawned, name, priority);
    record->function = function;
    record->data = data;

    auto handoff = std::make_unique<ThreadRef>(record);
    PosixGuard guard(record->lock);
    sys::Status created = sys::pthread_create(&record->handle, RunSpawned, handoff.get());
    if (!created.Ok()) {
        EndRecordLocked(record, created.Status());
        ThreadRegistry::Get().Forget(record->id);
        return created.Status();
    }
    handoff.release();
    return record->id;
}

status_t resume_thread(thread_id thread)
{
    ThreadRef record = ThreadRegistry::Get().Find(thread);
    if (!record || record->kind == ThreadKind::Adopted)
        return B_BAD_THREAD_ID;
    PosixGuard guard(record->lock);
    if (record->state == RunState::Ended)
        return B_BAD_THREAD_ID;
    if (record->state != RunState::Suspended)
        return B_BAD_THREAD_STATE;
    if (record->kind == ThreadKind::Team)
        return StartTeam(record);
    record->state = RunState::Running;
    record->changed.Broadcast();
    return B_OK;
}

status_t wait_for_thread(thread_id thread, status_t* exitValue)
{
    ThreadRef record = ThreadRegistry::Get().Find(thread);
    if (!record)
        return B_BAD_THREAD_ID;
    if (record == currentThread.record)
        return B_DONT_DO_THAT;

    {
        PosixGuard guard(record->lock);
        CancellationPoint point;
        // A waiter that was killed before it got here must not start the
        // thread it was about to wait for.
        point.Test();
        if (record->state == RunState::Suspended && !record->killed) {
            if (record->kind == ThreadKind::Team) {
                StartTeam(record);
            } else {
                record->state = RunState::Running;
                record->changed.Broadcast();
            }
        }
        while (record->state != RunState::Ended)
            record->changed.Wait(record->lock);
        if (exitValue)
            *exitValue = record->exitValue;
    }
    ThreadRegistry::Get().Forget(thread);
    return B_OK;
}

status_t kill_thread(thread_id thread)
{
    ThreadRef record = ThreadRegistry::Get().Find(thread);
    if (!record)
        return B_BAD_THREAD_ID;
    if (record->kind == ThreadKind::Team)
        return KillTeamRecord(record);
    if (record->kind == ThreadKind::Adopted)
        return B_NOT_ALLOWED;
    if (record == currentThread.record)
        exit_thread(B_INTERRUPTED);

    PosixGuard guard(record->lock);
    if (record->state == RunState::Ended)
        return B_BAD_THREAD_ID;
    record->killed = true;
    if (record->state == RunState::Suspended) {
        record->changed.Broadcast();
        return B_OK;
    }
    // The thread cannot have passed its ExitRecorder while we hold its lock,
    // so the handle still names a live thread.
    return sys::pthread_cancel(record->handle).Status();
}

status_t get_thread_info(thread_id thread, thread_info* info)
{
    if (info == nullptr)
        return B_BAD_VALUE;
    ThreadRef record = ThreadRegistry::Get().Find(thread);
    if (!record)
        return B_BAD_THREAD_ID;
    PosixGuard guard(record->lock);
    if (record->state == RunState::Ended)
        return B_BAD_THREAD_ID;
    info->thread = record->id;
    info->team = record->team;
    std::memset(info->name, 0, sizeof info->name);
    std::strncpy(info->name, record->name.c_str(), sizeof info->name - 1);
    info->state = record->state == RunState::Suspended ? B_THREAD_SUSPENDED : B_THREAD_RUNNING;
    info->priority = record->priority;
    return B_OK;
}

thread_id find_thread(const char* name)
{
    if (name == nullptr)
        return Current()->id;
    ThreadRef record = ThreadRegistry::Get().FindByName(name);
    return record ? record->id : B_NAME_NOT_FOUND;
}

status_t snooze(bigtime_t microseconds)
{
    if (microseconds <= 0)
        return B_OK;
    CancellationPoint point;
    return sys::nanosleep(microseconds).Status();
}

void exit_thread(status_t status)
{
    ThreadRef record = Current();
    {
        PosixGuard guard(record->lock);
        record->exitValue = status;
        record->exitValueSet = true;
    }
    pthread_exit(nullptr);
}

team_id current_team()
{
    return ThreadRegistry::Get().OwnTeam();
}
