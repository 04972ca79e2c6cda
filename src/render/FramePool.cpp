#include "render/FramePool.h"

#include "render/FramePoolProgress.h"
#include "render/InFolder.h"
#include "render/PovRayTeam.h"

#include "povray/PovRayFatalText.h"
#include "povray/PovRayText.h"

#include "kit/kernel/OS.h"
#include "kit/storage/Entry.h"
#include "kit/storage/Path.h"

#include <algorithm>
#include <mutex>
#include <optional>

// How the threads keep apart. Each process of the pool has a slot thread
// of its own, which takes the next run under the pool's lock, starts
// POV-Ray for it, publishes the team under the lock and waits. Stop marks
// the pool stopped and takes the teams under the same lock, and kills them
// after it: a slot that starts a team after that sees the mark and kills
// its team itself, and a team killed before anyone waited for it never
// starts at all. Team ids are never used again, so killing one that ended
// meanwhile does nothing.
//
// The slots hold the pool's shared state, so nothing they need goes with
// the summoner. When the program quits, HandOver marks the pool handed over
// and takes the teams and the slots under the lock: it starts the teams
// published and not yet waited for, and kills the slots, whose waits end at
// once while their POV-Rays render on; a slot that starts a team after the
// mark starts it itself and leaves it. Either way every run taken is
// rendered, and the runs not taken are started by HandOver.

namespace {

constexpr const char* SlotName = "POV-Ray pool";

// The part of the available memory the pool may take, as the plan leaves
// the rest to the desktop.
int64 MemoryForThePool(int64 available)
{
    return available - available / 8;
}

}

struct FramePool::Shared {
    Shared(FramePoolPlan givenPlan, Launch givenLaunch, kit::Messenger target)
        : plan(std::move(givenPlan))
        , launch(std::move(givenLaunch))
        , progress(std::make_shared<FramePoolProgress>(std::move(target), plan.Frames(), plan.Processes()))
        , teams(static_cast<size_t>(plan.Processes()), -1)
    {
        BPath fatal(launch.fatalFile.c_str(), nullptr, false);
        BPath folder;
        if (fatal.Leaf() != nullptr)
            fatalLeaf = fatal.Leaf();
        if (fatal.GetParent(&folder) == B_OK)
            fatalFolder = folder.Path();
    }

    struct Failure {
        int32 frame = 0;
        status_t status = B_OK;
        bool launched = true;
        std::string text;
        std::shared_ptr<PovRayConsole> console;
    };

    const FramePoolPlan plan;
    const Launch launch;
    std::string fatalFolder;
    std::string fatalLeaf;
    // Its own, so the consoles that feed it do not hold the pool.
    const std::shared_ptr<FramePoolProgress> progress;

    std::mutex lock;
    // Guarded by lock.
    size_t nextRun = 0;
    int32 launches = 0;
    int32 running = 0;
    bool stopped = false;
    bool handedOver = false;
    bool failing = false;
    std::vector<thread_id> slots;
    std::vector<thread_id> teams;  // each slot's POV-Ray, -1 for none
    bigtime_t processorTime = 0;
    std::optional<Failure> failure;  // of the lowest frame that failed
    std::shared_ptr<PovRayConsole> lastConsole;
};

struct FramePool::SlotStart {
    std::shared_ptr<Shared> pool;
    int32 slot;
};

FramePool::FramePool(FramePoolPlan plan, Launch launch, kit::Messenger progress)
    : m_shared(std::make_shared<Shared>(std::move(plan), std::move(launch), std::move(progress)))
{
}

FramePool::~FramePool() = default;

std::string FramePool::ProcessFatalLeaf(const std::string& leaf, int32 number)
{
    size_t dot = leaf.rfind('.');
    if (dot == 0 || dot == std::string::npos)
        dot = leaf.size();
    return leaf.substr(0, dot) + "-" + std::to_string(number) + leaf.substr(dot);
}

std::vector<std::string> FramePool::ProcessArguments(const FramePoolPlan& plan, const Launch& launch,
    const FrameRun& run, const std::string& fatalLeaf)
{
    std::vector<std::string> arguments = launch.arguments;
    BPath scene(launch.scene.c_str(), nullptr, false);
    BPath sceneFolder;
    std::optional<std::string> input = PovRayPathText(launch.scene);
    std::optional<std::string> leaf = scene.Leaf() ? PovRayPathText(scene.Leaf()) : std::nullopt;
    if (!launch.scene.empty() && input && leaf && scene.GetParent(&sceneFolder) == B_OK
        && launch.folder == sceneFolder.Path()) {
        std::replace(arguments.begin(), arguments.end(), "+I" + *input, "+I" + *leaf);
    }
    BPath fatal(launch.fatalFile.c_str(), nullptr, false);
    std::string given = std::string("+GF") + (fatal.Leaf() ? fatal.Leaf() : "");
    auto stream = std::find(arguments.begin(), arguments.end(), given);
    if (stream != arguments.end())
        *stream = "+GF" + fatalLeaf;
    else
        arguments.push_back("+GF" + fatalLeaf);
    // After every other option, so that they win over the Threads choice's
    // and the user's own.
    arguments.push_back("+WT" + std::to_string(plan.ThreadsEach()));
    if (run.first != plan.FirstFrame() || run.last != plan.LastFrame()) {
        std::vector<std::string> frames = FramePlan::RunOptions(run);
        arguments.insert(arguments.end(), frames.begin(), frames.end());
    }
    return arguments;
}

FramePool::Result FramePool::Run()
{
    Result result;
    {
        std::lock_guard guard(m_shared->lock);
        if (m_shared->stopped) {
            result.stopped = true;
            return result;
        }
    }
    // Fewer slots than planned, when threads run short, still render it all.
    std::vector<thread_id> slots;
    status_t spawned = B_OK;
    for (int32 slot = 0; slot < m_shared->plan.Processes(); ++slot) {
        auto start = std::make_unique<SlotStart>(SlotStart { m_shared, slot });
        thread_id thread = spawn_thread(SlotMain, SlotName, B_NORMAL_PRIORITY, start.get());
        if (thread < 0) {
            spawned = thread;
            break;
        }
        start.release();
        slots.push_back(thread);
    }
    if (slots.empty()) {
        result.status = spawned;
        result.launched = false;
        return result;
    }
    {
        std::lock_guard guard(m_shared->lock);
        m_shared->slots = slots;
    }
    for (thread_id slot : slots)
        resume_thread(slot);
    for (thread_id slot : slots)
        wait_for_thread(slot, nullptr);

    std::lock_guard guard(m_shared->lock);
    result.stopped = m_shared->stopped || m_shared->handedOver;
    result.framesDone = m_shared->progress->FramesDone();
    result.processorTime = m_shared->processorTime;
    if (m_shared->failure) {
        result.status = m_shared->failure->status;
        result.launched = m_shared->failure->launched;
        result.failedFrame = m_shared->failure->frame;
        result.fatalText = m_shared->failure->text;
        result.console = m_shared->failure->console;
    } else {
        result.console = m_shared->lastConsole;
    }
    return result;
}

void FramePool::Stop()
{
    std::vector<thread_id> teams;
    {
        std::lock_guard guard(m_shared->lock);
        m_shared->stopped = true;
        teams = m_shared->teams;
    }
    for (thread_id team : teams) {
        if (team >= 0)
            KillTeamOf(team);
    }
}

void FramePool::HandOver()
{
    std::vector<thread_id> teams;
    std::vector<thread_id> slots;
    std::vector<FrameRun> left;
    int32 first = 0;
    {
        std::lock_guard guard(m_shared->lock);
        if (m_shared->stopped || m_shared->handedOver)
            return;
        m_shared->handedOver = true;
        const std::vector<FrameRun>& runs = m_shared->plan.Runs();
        // The runs are taken in order, so those left are the animation's
        // last frames, one after another.
        if (!m_shared->failing && m_shared->nextRun < runs.size()) {
            int32 processes = std::min<int32>(m_shared->plan.Processes(), int32(runs.size() - m_shared->nextRun));
            left = FramePlan::EvenRuns(runs[m_shared->nextRun].first, runs.back().last,
                ProcessesTheMemoryHolds(*m_shared, processes));
        }
        m_shared->nextRun = runs.size();
        first = m_shared->launches + 1;
        m_shared->launches += int32(left.size());
        teams = m_shared->teams;
        slots = m_shared->slots;
    }
    // A team a slot published but has not yet waited for would never start.
    for (thread_id team : teams) {
        if (team >= 0)
            resume_thread(team);
    }
    for (size_t index = 0; index < left.size(); ++index)
        StartOnItsOwn(*m_shared, left[index], first + int32(index));
    for (thread_id slot : slots)
        kill_thread(slot);
}

status_t FramePool::SlotMain(void* data)
{
    std::unique_ptr<SlotStart> start(static_cast<SlotStart*>(data));
    Shared& pool = *start->pool;
    bool first = true;
    for (;;) {
        FrameRun run;
        int32 number = 0;
        {
            std::lock_guard guard(pool.lock);
            if (pool.stopped || pool.failing || pool.nextRun >= pool.plan.Runs().size())
                break;
            // After the first run, a slot goes on only while the memory
            // holds another process; one always goes on.
            if (!first && pool.running > 0 && !MemoryAllowsAnother(pool))
                break;
            run = pool.plan.Runs()[pool.nextRun++];
            number = ++pool.launches;
            ++pool.running;
        }
        first = false;
        RenderRun(start->pool, start->slot, run, number);
    }
    return B_OK;
}

bool FramePool::MemoryAllowsAnother(const Shared& pool)
{
    // The memory the machine has now, which the programs the user started
    // meanwhile may have taken.
    system_info machine {};
    if (get_system_info(&machine) != B_OK || available_memory(machine) == 0)
        return true;
    return MemoryForThePool(static_cast<int64>(available_memory(machine))) >= pool.plan.NeedEach();
}

int32 FramePool::ProcessesTheMemoryHolds(const Shared& pool, int32 most)
{
    // As many as fit now, at most most; one always runs.
    system_info machine {};
    if (get_system_info(&machine) != B_OK || available_memory(machine) == 0 || pool.plan.NeedEach() <= 0)
        return std::max(most, 1);
    int64 fit = MemoryForThePool(static_cast<int64>(available_memory(machine))) / pool.plan.NeedEach();
    return static_cast<int32>(std::clamp<int64>(fit, 1, std::max(most, 1)));
}

// A POV-Ray that nobody waits for: its console is the program's standard
// error, and it renders on when the program has gone.
void FramePool::StartOnItsOwn(const Shared& pool, const FrameRun& run, int32 number)
{
    std::string leaf = ProcessFatalLeaf(pool.fatalLeaf, number);
    thread_id team = LoadPovRay(ProcessArguments(pool.plan, pool.launch, run, leaf), pool.launch.folder, nullptr);
    if (team >= 0)
        resume_thread(team);
}

void FramePool::RenderRun(const std::shared_ptr<Shared>& shared, int32 slot, const FrameRun& run, int32 number)
{
    Shared& pool = *shared;
    std::string leaf = ProcessFatalLeaf(pool.fatalLeaf, number);
    std::string fatalFile = InFolder(pool.fatalFolder, leaf);
    // A file of this name can only be a leftover of an earlier program that
    // had this one's process id.
    BEntry(fatalFile.c_str()).Remove();

    std::vector<std::string> arguments = ProcessArguments(pool.plan, pool.launch, run, leaf);
    std::shared_ptr<FramePoolProgress> progress = pool.progress;
    auto console = std::make_shared<PovRayConsole>(
        [progress, slot](const PovRayConsole::Progress& seen) { progress->Rendering(slot, seen); });
    // Lines that name the process's fatal-error file are the program's own
    // business.
    console->LeaveOut(leaf);
    progress->Started(slot, run);

    thread_id team = LoadPovRay(arguments, pool.launch.folder,
        [console](const char* data, size_t length) { console->Feed(data, length); });

    if (team < 0) {
        progress->Ended(slot, false);
        std::lock_guard guard(pool.lock);
        --pool.running;
        pool.failing = true;
        if (!pool.stopped && (!pool.failure || run.first < pool.failure->frame))
            pool.failure = Shared::Failure { run.first, team, false, {}, console };
        return;
    }
    {
        std::lock_guard guard(pool.lock);
        if (pool.stopped) {
            KillTeamOf(team);
        } else if (pool.handedOver) {
            // The program quits: the run renders on without it.
            resume_thread(team);
            --pool.running;
            return;
        } else {
            pool.teams[size_t(slot)] = team;
        }
    }
    // Waiting starts POV-Ray. When the wait itself fails, its status stands
    // in for POV-Ray's: it is not 0, so the run is not taken for a success.
    status_t status = B_OK;
    team_usage usage {};
    if (status_t waited = wait_for_team(team, &status, &usage); waited != B_OK)
        status = waited;

    bool stopped;
    {
        std::lock_guard guard(pool.lock);
        pool.teams[size_t(slot)] = -1;
        --pool.running;
        pool.processorTime += usage.user_time + usage.kernel_time;
        stopped = pool.stopped;
    }
    std::string text = stopped || status == B_OK ? std::string() : PovRayFatalText::Read(fatalFile);
    BEntry(fatalFile.c_str()).Remove();
    // The frame that failed is the first of the run POV-Ray had not moved
    // on from.
    int32 failedFrame = run.first + std::min(progress->Written(slot), run.Frames() - 1);
    progress->Ended(slot, status == B_OK && !stopped);
    if (stopped)
        return;

    std::lock_guard guard(pool.lock);
    if (status == B_OK) {
        pool.lastConsole = console;
        return;
    }
    pool.failing = true;
    if (!pool.failure || failedFrame < pool.failure->frame)
        pool.failure = Shared::Failure { failedFrame, status, true, std::move(text), console };
}
