#include "kit/kernel/OS.h"

#include "kit/kernel/System.h"
#include "kit/kernel/ThreadRegistry.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace kit {

namespace {

// The record of the calling thread. Threads the kit did not make get one on
// first use, and it ends with them.
class CurrentThread {
public:
    ~CurrentThread()
    {
        // RunSpawned finishes spawned threads itself, so only adopted records end here. After
        // exit_thread has finished the record, this second call changes nothing and the status
        // given there stays.
        if (record && record->kind == ThreadKind::Adopted)
            FinishRecord(record, B_OK);
    }

    ThreadRef record;
};

thread_local CurrentThread currentThread;

ThreadRef Current()
{
    if (!currentThread.record) {
        ThreadRef record = ThreadRegistry::Get().Create(ThreadKind::Adopted, "adopted thread", B_NORMAL_PRIORITY);
        {
            // Create has already made the record findable by other threads, so even this first
            // change of state needs the lock.
            std::lock_guard guard(record->lock);
            record->state = RunState::Running;
        }
        currentThread.record = std::move(record);
    }
    return currentThread.record;
}

// Reached only for spawned threads, since kill_thread refuses adopted ones, so RunSpawned is there
// to catch the exception.
[[noreturn]] void EndKilledThread()
{
    throw ThreadEnding { B_INTERRUPTED };
}

void* RunSpawned(void* argument)
{
    std::unique_ptr<ThreadRef> handoff(static_cast<ThreadRef*>(argument));
    ThreadRef record = *handoff;
    handoff.reset();
    // Set before the function runs, so that Current finds this record instead of adopting the
    // thread under a second id.
    currentThread.record = record;

    status_t value = B_INTERRUPTED;
    try {
        {
            std::unique_lock guard(record->lock);
            // A kill that arrives before the start wins: the function never runs and the exit
            // value is B_INTERRUPTED. The throw also releases this guard, which FinishRecord below
            // depends on because it takes the same lock.
            record->changed.wait(guard, [&] { return record->state != RunState::Suspended || record->killed; });
            if (record->killed)
                EndKilledThread();
        }
        value = record->function(record->data);
    } catch (const ThreadEnding& ending) {
        value = ending.value;
    }
    FinishRecord(record, value);
    return nullptr;
}

// Takes the waiting thread off the list of the thread it waited for, on
// every way out of wait_for_thread.
class WaiterEntry {
public:
    WaiterEntry(const ThreadRef& target, ThreadRecord* waiter)
        : m_target(target)
        , m_waiter(waiter)
    {
    }
    ~WaiterEntry()
    {
        std::lock_guard guard(m_target->lock);
        auto& waiters = m_target->waiters;
        waiters.erase(std::remove(waiters.begin(), waiters.end(), m_waiter), waiters.end());
    }
    WaiterEntry(const WaiterEntry&) = delete;
    WaiterEntry& operator=(const WaiterEntry&) = delete;

private:
    const ThreadRef& m_target;
    ThreadRecord* m_waiter;
};

}

ThreadRegistry& ThreadRegistry::Get()
{
    // Never destroyed: detached threads may still reach it while the
    // process exits.
    static ThreadRegistry* registry = new ThreadRegistry;
    return *registry;
}

// Threads and teams draw from one counter, so their ids never coincide. This process's team is 1;
// if a spawned thread comes first it gets 2, and a child process after it gets 3 as a thread and 4
// as a team.
ThreadRegistry::ThreadRegistry()
    : m_ownTeam(m_nextId++)
{
}

ThreadRef ThreadRegistry::Create(ThreadKind kind, const char* name, int32 priority)
{
    auto record = std::make_shared<ThreadRecord>();
    record->kind = kind;
    record->name = name ? std::string(name).substr(0, B_OS_NAME_LENGTH - 1) : std::string();
    record->priority = priority;
    std::lock_guard guard(m_mutex);
    record->id = m_nextId++;
    if (kind == ThreadKind::Team) {
        record->team = m_nextId++;
        m_teams[record->team] = record;
    } else {
        record->team = m_ownTeam;
    }
    m_live[record->id] = record;
    return record;
}

ThreadRef ThreadRegistry::Find(thread_id id)
{
    std::lock_guard guard(m_mutex);
    if (auto found = m_live.find(id); found != m_live.end())
        return found->second;
    // Ended threads are still found here, which lets wait_for_thread collect an exit value after
    // the fact. Callers must therefore check the state themselves.
    for (const ThreadRef& record : m_retired) {
        if (record->id == id)
            return record;
    }
    return nullptr;
}

ThreadRef ThreadRegistry::FindTeam(team_id team)
{
    std::lock_guard guard(m_mutex);
    auto found = m_teams.find(team);
    return found == m_teams.end() ? nullptr : found->second;
}

ThreadRef ThreadRegistry::FindByName(const char* name)
{
    std::lock_guard guard(m_mutex);
    // Suspended threads are in this map too. When several share a name, which one is returned is
    // unspecified, as the map has no order.
    for (const auto& [id, record] : m_live) {
        if (record->name == name)
            return record;
    }
    return nullptr;
}

void ThreadRegistry::Retire(const ThreadRef& record)
{
    std::lock_guard guard(m_mutex);
    m_live.erase(record->id);
    if (record->kind == ThreadKind::Team)
        m_teams.erase(record->team);
    // The oldest record sits at the front, so with 1024 kept the next one pushes it out. Whoever
    // still holds a ThreadRef to it can go on using it.
    m_retired.push_back(record);
    if (m_retired.size() > RetainedCount)
        m_retired.pop_front();
}

void ThreadRegistry::Forget(thread_id id)
{
    std::lock_guard guard(m_mutex);
    for (auto it = m_retired.begin(); it != m_retired.end(); ++it) {
        if ((*it)->id == id) {
            m_retired.erase(it);
            return;
        }
    }
}

void EndRecordLocked(const ThreadRef& record, status_t value)
{
    // The first ending decides the exit value; later calls must not retire the record twice.
    if (record->state == RunState::Ended)
        return;
    if (!record->exitValueSet) {
        record->exitValue = value;
        record->exitValueSet = true;
    }
    record->state = RunState::Ended;
    record->ended = true;
    // Retired before any waiter wakes, so a waiter's Forget always finds it.
    ThreadRegistry::Get().Retire(record);
    record->changed.notify_all();
    for (ThreadRecord* waiter : record->waiters) {
        // Without the waiter's lock, the notification could fall between its check of ended and
        // its going to sleep, and be lost.
        std::lock_guard guard(waiter->lock);
        waiter->changed.notify_all();
    }
}

void FinishRecord(const ThreadRef& record, status_t value)
{
    std::lock_guard guard(record->lock);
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

    // The new thread gets its own counted reference on the heap. It is released here only once the
    // thread exists to free it; on failure this pointer does so.
    auto handoff = std::make_unique<ThreadRef>(record);
    pthread_t handle;
    sys::Status created = sys::pthread_create(&handle, RunSpawned, handoff.get());
    if (!created.Ok()) {
        FinishRecord(record, created.Status());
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
    std::lock_guard guard(record->lock);
    if (record->state == RunState::Ended)
        return B_BAD_THREAD_ID;
    if (record->state != RunState::Suspended)
        return B_BAD_THREAD_STATE;
    if (record->kind == ThreadKind::Team)
        return StartTeam(record);
    record->state = RunState::Running;
    record->changed.notify_all();
    return B_OK;
}

status_t wait_for_thread(thread_id thread, status_t* exitValue)
{
    ThreadRef target = ThreadRegistry::Get().Find(thread);
    if (!target)
        return B_BAD_THREAD_ID;
    ThreadRef self = Current();
    if (target == self)
        return B_DONT_DO_THAT;

    {
        std::lock_guard own(self->lock);
        // A waiter killed before it got here must not start the thread it
        // was about to wait for.
        if (self->killed)
            EndKilledThread();
    }
    {
        std::lock_guard guard(target->lock);
        // A target killed while suspended is left alone: the kill is already ending it, and a team
        // has given up its launch data by then.
        if (target->state == RunState::Suspended && !target->killed) {
            if (target->kind == ThreadKind::Team) {
                // A failed start needs no check here: StartTeam has then ended the record with the
                // error as exit value, so the wait below returns at once.
                StartTeam(target);
            } else {
                target->state = RunState::Running;
                target->changed.notify_all();
            }
        }
        target->waiters.push_back(self.get());
    }
    {
        // Declared before the lock so that it is destroyed after it: the destructor takes the
        // target's lock, and doing that while holding our own would reverse the order
        // EndRecordLocked uses and could deadlock.
        WaiterEntry entry(target, self.get());
        std::unique_lock own(self->lock);
        self->changed.wait(own, [&] { return target->ended.load() || self->killed; });
        // If the target ended and a kill arrived together, the result is still delivered and the
        // kill takes effect at the next blocking call.
        if (!target->ended.load())
            EndKilledThread();
    }
    {
        std::lock_guard guard(target->lock);
        if (exitValue)
            *exitValue = target->exitValue;
    }
    // The exit value can be collected through the id only until here; a later wait with it gets
    // B_BAD_THREAD_ID. Threads already waiting hold their own reference and still read the value.
    ThreadRegistry::Get().Forget(thread);
    return B_OK;
}

status_t wait_for_team(thread_id team, status_t* exitValue, team_usage* usage)
{
    // Held across the wait, which forgets the record once it is over.
    ThreadRef target = ThreadRegistry::Get().Find(team);
    if (!target || target->kind != ThreadKind::Team)
        return B_BAD_THREAD_ID;
    status_t waited = wait_for_thread(team, exitValue);
    if (waited == B_OK && usage) {
        std::lock_guard guard(target->lock);
        *usage = target->usage;
    }
    return waited;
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
    // Compared directly rather than through Current, which would adopt an unknown caller just to
    // find that it differs.
    if (record == currentThread.record)
        EndKilledThread();

    std::lock_guard guard(record->lock);
    if (record->state == RunState::Ended)
        return B_BAD_THREAD_ID;
    // The thread ends when it next blocks in the kit, or now if it is
    // blocked there already: its own condition wakes it.
    record->killed = true;
    record->changed.notify_all();
    return B_OK;
}

status_t get_thread_info(thread_id thread, thread_info* info)
{
    if (info == nullptr)
        return B_BAD_VALUE;
    ThreadRef record = ThreadRegistry::Get().Find(thread);
    if (!record)
        return B_BAD_THREAD_ID;
    std::lock_guard guard(record->lock);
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
    ThreadRef self = Current();
    // A negative time counts as zero. Even then the killed flag is checked, so snooze(0) still
    // ends a killed thread.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(std::max<bigtime_t>(microseconds, 0));
    std::unique_lock own(self->lock);
    if (self->changed.wait_until(own, deadline, [&] { return self->killed; }))
        EndKilledThread();
    return B_OK;
}

void exit_thread(status_t status)
{
    ThreadRef self = Current();
    // Only a spawned thread has RunSpawned above it to catch the exception. An adopted one records
    // its status first and then leaves through pthread_exit.
    if (self->kind == ThreadKind::Spawned)
        throw ThreadEnding { status };
    FinishRecord(self, status);
    pthread_exit(nullptr);
}

team_id current_team()
{
    // This is the registry's own number, not the process id that current_process_id returns.
    return ThreadRegistry::Get().OwnTeam();
}

int32 current_process_id()
{
    return static_cast<int32>(kit::sys::getpid());
}

bool process_exists(int32 processId)
{
    if (processId <= 0)
        return false;
    // Signal 0 only asks; a process of another user answers with EPERM.
    kit::sys::Status asked = kit::sys::kill(static_cast<pid_t>(processId), 0);
    return asked.Ok() || asked.error.code == EPERM;
}

status_t get_system_info(system_info* info)
{
    if (info == nullptr)
        return B_BAD_VALUE;
    info->cpu_count = kit::sys::online_processors();
    info->usable_cpu_count = std::min(kit::sys::usable_processors(), info->cpu_count);
    kit::sys::Result<kit::sys::MemoryFigures> memory = kit::sys::memory_figures();
    info->max_pages = memory.value.total / B_PAGE_SIZE;
    info->used_pages = (memory.value.total - std::min(memory.value.available, memory.value.total)) / B_PAGE_SIZE;
    // The processors are known even where the memory is not, which then
    // reads as none.
    return B_OK;
}
