#include "kit/kernel/OS.h"

#include "TestFiles.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <sys/wait.h>
#include <string>
#include <unistd.h>
#include <vector>

using testing_support::TemporaryFolder;
using testing_support::Watchdog;

namespace {

// An environment for the recorder stand-in: this process's own, plus the
// recorder's instructions.
class RecorderEnvironment {
public:
    // Collects pointers to this process's variables first and to the recorder's instructions after
    // them. The pointers hold as long as this object lives and the process's own environment is
    // left unchanged, so the object must still be there when load_image is called.
    explicit RecorderEnvironment(std::vector<std::string> variables)
        : settings(std::move(variables))
    {
        for (char** variable = environ; *variable; ++variable)
            pointers.push_back(*variable);
        // The pointers must go to the member's strings. The parameter has been moved from and ends
        // with the constructor.
        for (const std::string& setting : this->settings)
            pointers.push_back(setting.c_str());
        // The null pointer marks the end of the list, as in environ itself; no count is passed
        // along.
        pointers.push_back(nullptr);
    }
    const char* const* Get() const { return pointers.data(); }

private:
    // Owns the text of the instructions. It must not change once the constructor has taken
    // pointers into it.
    std::vector<std::string> settings;
    // Borrowed pointers, in the form load_image takes: into environ, then into settings, then
    // null.
    std::vector<const char*> pointers;
};

// Cuts the recorder's report at its null bytes. Each part ends with one, so an empty argument is
// kept as an empty part: "/tmp", "rec" and "" are stored in 10 bytes, with the cuts at 4, 8 and 9.
// An empty report gives no parts.
std::vector<std::string> SplitRecord(const std::string& record)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < record.size()) {
        size_t end = record.find('\0', start);
        parts.push_back(record.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Looked up once and kept for the life of the process, so the c_str() pointers that the tests put
// into their argument lists stay valid.
const std::string& Recorder()
{
    static std::string path = testing_support::HelperPath("argv-recorder");
    return path;
}

}

TEST(Teams, ArgumentsArriveExactlyAsGiven)
{
    Watchdog watchdog("ArgumentsArriveExactly");
    TemporaryFolder folder;
    std::string out = folder / "argv";
    RecorderEnvironment environment({ "RECORDER_OUT=" + out });
    // Spaces, quotes, a command substitution, a separator, an empty string and a line break: a
    // shell on the way would split, drop or run some of these.
    std::vector<std::string> arguments = { Recorder(), "with spaces", "it's \"quoted\"", "$(touch pwned)",
        "-leading-dash", "; echo x", "nön-ÄSCII ✓", "", "back\\slash", "new\nline" };
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    // The closing null is added after the arguments and is not part of the count passed to
    // load_image.
    argv.push_back(nullptr);

    thread_id team = load_image(static_cast<int32>(arguments.size()), argv.data(), environment.Get());
    ASSERT_GE(team, 0);
    status_t value = -1;
    // There was no resume_thread before this; waiting for a suspended team is enough to let it
    // run.
    ASSERT_EQ(wait_for_thread(team, &value), B_OK);
    EXPECT_EQ(value, 0);

    std::vector<std::string> recorded = SplitRecord(testing_support::ReadFile(out));
    // The report starts with the recorder's working folder, so there is one part more than
    // arguments, and argument i is found at i + 1.
    ASSERT_EQ(recorded.size(), arguments.size() + 1);
    for (size_t i = 0; i < arguments.size(); ++i)
        EXPECT_EQ(recorded[i + 1], arguments[i]) << "argument " << i;
    // This file would exist if a shell had carried out the substitution among the arguments.
    EXPECT_FALSE(testing_support::Exists("pwned"));
}

TEST(Teams, ExitStatusComesBack)
{
    Watchdog watchdog("ExitStatus");
    // 255 is the largest status a process can hand over in eight bits; it must arrive as 255 and
    // not as -1.
    for (int expected : { 0, 1, 3, 255 }) {
        RecorderEnvironment environment({ "RECORDER_STATUS=" + std::to_string(expected) });
        const char* argv[] = { Recorder().c_str(), nullptr };
        thread_id team = load_image(1, argv, environment.Get());
        ASSERT_GE(team, 0);
        status_t value = -1;
        ASSERT_EQ(wait_for_thread(team, &value), B_OK);
        EXPECT_EQ(value, expected);
    }
}

TEST(Teams, WaitingForATeamTellsWhatItUsed)
{
    Watchdog watchdog("TeamUsage");
    // Spends a good tenth of a second of processor time.
    const char* argv[] = { "/usr/bin/perl", "-e", "my $n = 0; $n += $_ for 1 .. 10_000_000; exit 4", nullptr };
    thread_id team = load_image(3, argv, environ);
    ASSERT_GE(team, 0);
    status_t value = -1;
    team_usage usage {};
    ASSERT_EQ(wait_for_team(team, &value, &usage), B_OK);
    EXPECT_EQ(value, 4);
    // User and kernel time are added, as the split between them varies. The bound of 50'000
    // microseconds is half the tenth of a second the script is meant to need, which leaves room
    // for a faster machine.
    EXPECT_GE(usage.user_time + usage.kernel_time, 50'000);
    // Once waited for, the team is gone, as after wait_for_thread.
    EXPECT_EQ(wait_for_team(team, &value, &usage), B_BAD_THREAD_ID);

    // A team killed before it started used nothing.
    thread_id never = load_image(3, argv, environ);
    ASSERT_GE(never, 0);
    thread_info info;
    ASSERT_EQ(get_thread_info(never, &info), B_OK);
    ASSERT_EQ(kill_team(info.team), B_OK);
    // Filled with ones, so that the zeros expected below must have been written by wait_for_team.
    usage = { 1, 1 };
    ASSERT_EQ(wait_for_team(never, &value, &usage), B_OK);
    EXPECT_EQ(usage.user_time, 0);
    EXPECT_EQ(usage.kernel_time, 0);

    // A thread is no team.
    thread_id thread = spawn_thread([](void*) -> status_t { return B_OK; }, "no team", B_NORMAL_PRIORITY, nullptr);
    ASSERT_GE(thread, 0);
    // Refusing the thread must not use it up: the wait_for_thread that follows still finds it,
    // lets it run and gets its result.
    EXPECT_EQ(wait_for_team(thread, &value, &usage), B_BAD_THREAD_ID);
    EXPECT_EQ(wait_for_thread(thread, &value), B_OK);
}

TEST(Teams, TheProcessStartsOnlyWhenResumed)
{
    Watchdog watchdog("StartsWhenResumed");
    TemporaryFolder folder;
    std::string out = folder / "argv";
    RecorderEnvironment environment({ "RECORDER_OUT=" + out });
    const char* argv[] = { Recorder().c_str(), nullptr };
    thread_id team = load_image(1, argv, environment.Get());
    ASSERT_GE(team, 0);
    // A tenth of a second in which a process started too early would have time to leave its
    // report.
    snooze(100000);
    EXPECT_FALSE(testing_support::Exists(out));

    thread_info info;
    ASSERT_EQ(get_thread_info(team, &info), B_OK);
    // The thread id belongs to the other process's main thread, so its team is not this one, and
    // it shows as suspended until resumed.
    EXPECT_NE(info.team, current_team());
    EXPECT_EQ(info.state, B_THREAD_SUSPENDED);

    ASSERT_EQ(resume_thread(team), B_OK);
    // Resuming works from the suspended state, so the second call is refused.
    EXPECT_EQ(resume_thread(team), B_BAD_THREAD_STATE);
    status_t value = -1;
    ASSERT_EQ(wait_for_thread(team, &value), B_OK);
    EXPECT_TRUE(testing_support::Exists(out));
}

TEST(Teams, WorkingFolderIsTheOneGiven)
{
    Watchdog watchdog("WorkingFolder");
    TemporaryFolder folder;
    std::string out = folder / "argv";
    RecorderEnvironment environment({ "RECORDER_OUT=" + out });
    const char* argv[] = { Recorder().c_str(), nullptr };
    team_launch launch;
    launch.working_directory = folder.Path().c_str();
    thread_id team = load_image(1, argv, environment.Get(), launch);
    ASSERT_GE(team, 0);
    status_t value;
    wait_for_thread(team, &value);
    std::vector<std::string> recorded = SplitRecord(testing_support::ReadFile(out));
    ASSERT_FALSE(recorded.empty());
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    // The first part of the report is the folder the recorder ran in. The next check makes sure
    // that it was not simply this process's own folder.
    EXPECT_EQ(recorded[0], folder.Path());
    EXPECT_NE(recorded[0], here);

    launch.working_directory = "/no/such/folder";
    // A folder that does not exist is reported by load_image itself, so there is no team to wait
    // for afterwards.
    EXPECT_EQ(load_image(1, argv, environment.Get(), launch), B_ENTRY_NOT_FOUND);
}

TEST(Teams, StandardErrorGoesWhereItIsSent)
{
    Watchdog watchdog("StandardError");
    TemporaryFolder folder;
    std::string errors = folder / "errors";
    FILE* file = std::fopen(errors.c_str(), "w");
    ASSERT_NE(file, nullptr);
    RecorderEnvironment environment({ "RECORDER_STDERR=Parse Error: one\n" });
    const char* argv[] = { Recorder().c_str(), nullptr };
    team_launch launch;
    launch.standard_error = fileno(file);
    thread_id team = load_image(1, argv, environment.Get(), launch);
    std::fclose(file);  // the kit keeps its own copy of the descriptor
    ASSERT_GE(team, 0);
    status_t value;
    wait_for_thread(team, &value);
    // The file is read after the wait, when the recorder has ended and its whole message has been
    // written.
    EXPECT_EQ(testing_support::ReadFile(errors), "Parse Error: one\n");
}

TEST(Teams, APathThatCannotRunFailsAtOnce)
{
    TemporaryFolder folder;
    std::string plain = folder / "not-executable";
    testing_support::WriteFile(plain, "#!/bin/sh\n");
    struct Case {
        std::string path;
        status_t expected;
    };
    // A missing file, a file without permission to execute, and a folder. In each case the error
    // is load_image's own result and not the exit status of a process that started and then
    // failed.
    for (const Case& c : { Case { "/no/such/povray", B_ENTRY_NOT_FOUND }, Case { plain, B_PERMISSION_DENIED },
             Case { folder.Path(), B_PERMISSION_DENIED } }) {
        const char* argv[] = { c.path.c_str(), nullptr };
        EXPECT_EQ(load_image(1, argv, environ), c.expected) << c.path;
    }
    const char* none[] = { nullptr };
    // With no arguments there is not even a program name, which counts as a bad value and not as a
    // missing file.
    EXPECT_EQ(load_image(0, none, environ), B_BAD_VALUE);
}

TEST(Teams, KillTeamEndsARunningProcessAndLeavesNoZombie)
{
    Watchdog watchdog("KillTeam");
    RecorderEnvironment environment({ "RECORDER_SLEEP=60" });
    // Passed as an extra argument, so that this recorder can be told from others running on the
    // machine at the same time.
    std::string marker = testing_support::UniqueMarker("kill-me");
    const char* argv[] = { Recorder().c_str(), marker.c_str(), nullptr };
    thread_id team = load_image(2, argv, environment.Get());
    ASSERT_GE(team, 0);
    ASSERT_EQ(resume_thread(team), B_OK);
    thread_info info;
    ASSERT_EQ(get_thread_info(team, &info), B_OK);
    // The process shows under its own name once it has started; on a busy
    // machine that takes a while, and the watchdog bounds the wait.
    std::vector<int> running;
    while (running.empty()) {
        running = testing_support::ProcessesRunning(Recorder(), marker);
        snooze(2000);
    }
    ASSERT_FALSE(running.empty());

    ASSERT_EQ(kill_team(info.team), B_OK);
    status_t value = 0;
    ASSERT_EQ(wait_for_thread(team, &value), B_OK);
    // A process ended by a signal reports 128 plus the signal's number, as shells do. SIGKILL is
    // 9, so the value is 137.
    EXPECT_EQ(value, 128 + 9);
    // Reaped too: not even a zombie remains.
    for (int tries = 0; tries < 200 && !testing_support::ProcessesRunning(Recorder(), marker).empty(); ++tries)
        snooze(5000);
    // Uses the process ids noted while the team was running, because after its end they can no
    // longer be looked up by marker.
    for (int pid : running)
        EXPECT_FALSE(testing_support::ProcessAlive(pid)) << pid;
    // Once the team has ended and been waited for, its id is no longer known to the kit.
    EXPECT_EQ(kill_team(info.team), B_BAD_TEAM_ID);
}

TEST(Teams, KillingATeamBeforeItStartsMeansItNeverStarts)
{
    Watchdog watchdog("KillBeforeStart");
    TemporaryFolder folder;
    std::string out = folder / "argv";
    RecorderEnvironment environment({ "RECORDER_OUT=" + out });
    const char* argv[] = { Recorder().c_str(), nullptr };
    thread_id team = load_image(1, argv, environment.Get());
    ASSERT_EQ(kill_thread(team), B_OK);  // a team's main thread: the team
    status_t value = 0;
    ASSERT_EQ(wait_for_thread(team, &value), B_OK);
    // The status is the same 137 as for a running team that was killed, although the recorder did
    // not get to run; the missing report confirms that.
    EXPECT_EQ(value, 128 + 9);
    EXPECT_FALSE(testing_support::Exists(out));
}

namespace {

// Shared between the test and the thread it kills. The flags are atomic because one thread sets
// them while the other reads them.
struct Waiter {
    thread_id team;
    std::atomic<bool> waiting { false };
    std::atomic<bool> returned { false };
};

// Sets one flag just before the wait and the other just after it. If the thread is killed inside
// wait_for_thread, returned stays false, which is how the test knows that the kill struck during
// the wait.
status_t WaitForTeam(void* data)
{
    auto* waiter = static_cast<Waiter*>(data);
    waiter->waiting = true;
    status_t value;
    wait_for_thread(waiter->team, &value);
    waiter->returned = true;
    return 0;
}

}

TEST(Teams, KillingAThreadBlockedWaitingForATeamLeavesEverythingUsable)
{
    Watchdog watchdog("KillWaiter");
    // Taken before anything is started, so that the comparison at the end covers the team as well
    // as the waiting thread.
    int descriptorsBefore = testing_support::CountOpenDescriptors();
    RecorderEnvironment environment({ "RECORDER_SLEEP=60" });
    std::string marker = testing_support::UniqueMarker("long");
    const char* argv[] = { Recorder().c_str(), marker.c_str(), nullptr };
    Waiter waiter;
    waiter.team = load_image(2, argv, environment.Get());
    ASSERT_GE(waiter.team, 0);
    thread_id thread = spawn_thread(WaitForTeam, "waiter", B_NORMAL_PRIORITY, &waiter);
    resume_thread(thread);
    // The flag goes up just before the call to wait_for_thread and not within it, hence the
    // further pause after this loop.
    while (!waiter.waiting)
        snooze(1000);
    snooze(20000);  // well inside wait_for_thread by now

    // Kills the waiting thread in this process, not the team it waits for; the checks below need
    // the team still running.
    ASSERT_EQ(kill_thread(thread), B_OK);
    status_t value = 0;
    ASSERT_EQ(wait_for_thread(thread, &value), B_OK);
    EXPECT_FALSE(waiter.returned.load());

    // The team itself goes on, and the kit's records are not left locked:
    // the team can be inspected, waited for by another thread and killed.
    thread_info info;
    ASSERT_EQ(get_thread_info(waiter.team, &info), B_OK);
    EXPECT_FALSE(testing_support::ProcessesRunning(Recorder(), marker).empty());
    // If the killed thread had left the output stream locked, this call would hang until the
    // watchdog stepped in.
    std::printf("standard output still works after the kill\n");
    std::fflush(stdout);
    ASSERT_EQ(kill_team(info.team), B_OK);
    ASSERT_EQ(wait_for_thread(waiter.team, &value), B_OK);
    EXPECT_EQ(value, 128 + 9);
    // Descriptors may be closed a little after the wait returns, so the count is polled for up to
    // 200 times 5 ms, about one second, before it is checked.
    for (int tries = 0; tries < 200 && testing_support::CountOpenDescriptors() != descriptorsBefore; ++tries)
        snooze(5000);
    EXPECT_EQ(testing_support::CountOpenDescriptors(), descriptorsBefore);
}

TEST(Teams, ATeamNobodyWaitsForIsStillReaped)
{
    Watchdog watchdog("Unwaited");
    const char* argv[] = { Recorder().c_str(), "--brief", nullptr };
    thread_id team = load_image(2, argv, environ);
    ASSERT_GE(team, 0);
    thread_info info;
    get_thread_info(team, &info);
    ASSERT_EQ(resume_thread(team), B_OK);
    // Nobody waits for this team, so its record must vanish by itself. The loop allows 400 times 5
    // ms, about two seconds, and stops as soon as the id is unknown.
    for (int tries = 0; tries < 400 && get_thread_info(team, &info) == B_OK; ++tries)
        snooze(5000);
    EXPECT_EQ(get_thread_info(team, &info), B_BAD_THREAD_ID);
    // With every child reaped, the system reports that there are none.
    bool noChildren = false;
    for (int tries = 0; tries < 400 && !noChildren; ++tries) {
        siginfo_t child {};
        // WNOWAIT leaves an ended child as it is, so the test does not do the reaping it means to
        // check. WNOHANG returns at once while children remain; failure with ECHILD means there
        // are none. A child left over from another test would spoil this.
        noChildren = waitid(P_ALL, 0, &child, WEXITED | WNOHANG | WNOWAIT) < 0 && errno == ECHILD;
        if (!noChildren)
            snooze(5000);
    }
    EXPECT_TRUE(noChildren);
}

TEST(Teams, AListenerGetsEveryByteOfStandardErrorBeforeTheWaitReturns)
{
    Watchdog watchdog("StandardErrorListener");
    int descriptorsBefore = testing_support::CountOpenDescriptors();
    // Lines ended both ways, as POV-Ray writes its progress.
    std::string text = "Parsing...\nRendered 10 of 100 pixels (10%)\rRendered 100 of 100 pixels (100%)\n";
    std::string big(100000, 'x');  // the most one variable may hold is 128 KiB
    // The short text has both kinds of line end. The long one exceeds the usual 64 KiB of a Linux
    // pipe, so it has to arrive in several pieces.
    for (const std::string& expected : { text, big }) {
        RecorderEnvironment environment({ "RECORDER_STDERR=" + expected });
        const char* argv[] = { Recorder().c_str(), nullptr };
        std::mutex mutex;
        std::string heard;
        team_launch launch;
        // May be called many times, each with a piece of the output that need not end at a line,
        // so the pieces are appended. The lock guards the text against a call from another thread.
        launch.standard_error_listener = [&](const char* data, size_t length) {
            std::lock_guard guard(mutex);
            heard.append(data, length);
        };
        thread_id team = load_image(1, argv, environment.Get(), launch);
        ASSERT_GE(team, 0);
        status_t value = -1;
        ASSERT_EQ(wait_for_thread(team, &value), B_OK);
        EXPECT_EQ(value, 0);
        std::lock_guard guard(mutex);
        // Comparing the sizes first gives a readable failure. The texts are compared as a plain
        // truth value, so that a mismatch does not print 100000 characters.
        EXPECT_EQ(heard.size(), expected.size());
        EXPECT_TRUE(heard == expected);
    }
    EXPECT_EQ(testing_support::CountOpenDescriptors(), descriptorsBefore);
}

// The recorder fills one stream and then the other, each with more than a pipe holds. If the kit
// did not empty both while the team runs, the recorder would block in a write and the wait would
// not return.
TEST(Teams, EachStreamGoesToItsOwnListenerAndOneThatFillsUpStallsNeither)
{
    Watchdog watchdog("StandardOutputListener");
    int descriptorsBefore = testing_support::CountOpenDescriptors();
    // More than a pipe holds, on both: written one after the other, the
    // second only after the first has been read.
    std::string out(100000, 'o');
    std::string errors(100000, 'e');
    struct Case {
        const char* what;
        bool hearOutput;
        bool hearErrors;
    };
    // The second case hears standard output alone and sends the errors to a file, so a listener on
    // one stream must leave the other's descriptor in force.
    const Case cases[] = {
        { "both streams heard", true, true },
        { "standard output alone", true, false },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        TemporaryFolder folder;
        std::string elsewhere = folder / "errors";
        FILE* file = std::fopen(elsewhere.c_str(), "w");
        ASSERT_NE(file, nullptr);
        RecorderEnvironment environment({ "RECORDER_STDOUT=" + out, "RECORDER_STDERR=" + errors });
        const char* argv[] = { Recorder().c_str(), nullptr };
        std::mutex mutex;
        std::string heardOut;
        std::string heardErrors;
        team_launch launch;
        if (test.hearOutput) {
            launch.standard_output_listener = [&](const char* data, size_t length) {
                std::lock_guard guard(mutex);
                heardOut.append(data, length);
            };
        }
        if (test.hearErrors) {
            launch.standard_error_listener = [&](const char* data, size_t length) {
                std::lock_guard guard(mutex);
                heardErrors.append(data, length);
            };
        } else {
            launch.standard_error = fileno(file);
        }
        thread_id team = load_image(1, argv, environment.Get(), launch);
        // Closed in both cases, used or not. The team has its own copy by now, and an open one
        // here would upset the count of descriptors at the end.
        std::fclose(file);
        ASSERT_GE(team, 0);
        status_t value = -1;
        ASSERT_EQ(wait_for_thread(team, &value), B_OK);
        EXPECT_EQ(value, 0);
        std::lock_guard guard(mutex);
        EXPECT_TRUE(heardOut == out) << heardOut.size() << " bytes heard";
        if (test.hearErrors)
            EXPECT_TRUE(heardErrors == errors) << heardErrors.size() << " bytes heard";
        else
            EXPECT_TRUE(testing_support::ReadFile(elsewhere) == errors);
    }
    EXPECT_EQ(testing_support::CountOpenDescriptors(), descriptorsBefore);
}

TEST(Teams, AKilledTeamLeavesNoListenerThreadOrPipe)
{
    Watchdog watchdog("KilledListener");
    int descriptorsBefore = testing_support::CountOpenDescriptors();
    int threadsBefore = testing_support::CountThreads();
    // Three rounds, so that a thread or pipe left behind each time adds up in the counts compared
    // at the end.
    for (int round = 0; round < 3; ++round) {
        RecorderEnvironment environment({ "RECORDER_SLEEP=60", "RECORDER_STDERR=begun\n" });
        const char* argv[] = { Recorder().c_str(), nullptr };
        std::atomic<bool> heard { false };
        team_launch launch;
        launch.standard_error_listener = [&](const char*, size_t) { heard = true; };
        thread_id team = load_image(1, argv, environment.Get(), launch);
        // An explicit resume is needed here, because the team has to run before the test comes to
        // wait for it.
        ASSERT_EQ(resume_thread(team), B_OK);
        // Hearing the first output shows that the listener is at work, so the kill below meets a
        // team whose pipe is in use.
        while (!heard)
            snooze(1000);
        thread_info info;
        ASSERT_EQ(get_thread_info(team, &info), B_OK);
        ASSERT_EQ(kill_team(info.team), B_OK);
        status_t value;
        ASSERT_EQ(wait_for_thread(team, &value), B_OK);
        EXPECT_EQ(value, 128 + 9);
    }
    // A team killed before it ever ran leaves nothing either.
    team_launch launch;
    launch.standard_error_listener = [](const char*, size_t) {};
    const char* argv[] = { Recorder().c_str(), nullptr };
    thread_id never = load_image(1, argv, environ, launch);
    // The team is killed while still suspended and not waited for, so the kit has to give up the
    // listener's thread and pipe unasked.
    ASSERT_EQ(kill_thread(never), B_OK);
    // The thread may take a moment to end. Polling stops when the count is back, or after 400
    // times 5 ms, about two seconds.
    for (int tries = 0; tries < 400 && testing_support::CountThreads() > threadsBefore; ++tries)
        snooze(5000);
    EXPECT_EQ(testing_support::CountThreads(), threadsBefore);
    EXPECT_EQ(testing_support::CountOpenDescriptors(), descriptorsBefore);
}

// Output and errors must not mix, and a stream on which nothing is written must leave its
// listener's text empty. The long text on one side and nothing on the other checks that a silent
// stream does not hold up the busy one.
TEST(Teams, OutputAndErrorListenersEachGetTheirOwnStreamWhole)
{
    Watchdog watchdog("StandardOutputListener");
    int descriptorsBefore = testing_support::CountOpenDescriptors();
    std::string big(100000, 'o');
    struct Case {
        std::string output;
        std::string errors;
    };
    // A team that answers on standard output (sbatch --parsable prints the
    // job's number there) and complains on standard error.
    for (const Case& written : { Case { "4711\n", "sbatch: error: words\n" }, Case { big, "" }, Case { "", "only errors\n" } }) {
        RecorderEnvironment environment({ "RECORDER_STDOUT=" + written.output, "RECORDER_STDERR=" + written.errors });
        const char* argv[] = { Recorder().c_str(), nullptr };
        std::mutex mutex;
        std::string output;
        std::string errors;
        team_launch launch;
        launch.standard_output_listener = [&](const char* data, size_t length) {
            std::lock_guard guard(mutex);
            output.append(data, length);
        };
        launch.standard_error_listener = [&](const char* data, size_t length) {
            std::lock_guard guard(mutex);
            errors.append(data, length);
        };
        thread_id team = load_image(1, argv, environment.Get(), launch);
        ASSERT_GE(team, 0);
        status_t value = -1;
        ASSERT_EQ(wait_for_thread(team, &value), B_OK);
        EXPECT_EQ(value, 0);
        std::lock_guard guard(mutex);
        // The sizes are compared apart from the contents because one case holds 100000 characters;
        // the errors are short enough to be printed whole.
        EXPECT_EQ(output.size(), written.output.size());
        EXPECT_TRUE(output == written.output);
        EXPECT_EQ(errors, written.errors);
    }
    EXPECT_EQ(testing_support::CountOpenDescriptors(), descriptorsBefore);
}

TEST(Teams, AnOutputListenerAloneLeavesStandardErrorWithThisProcess)
{
    Watchdog watchdog("OutputListenerAlone");
    // Stands for the place where the errors should go, so that the test can read back what arrived
    // there.
    int errorPipe[2];
    ASSERT_EQ(pipe(errorPipe), 0);
    RecorderEnvironment environment({ "RECORDER_STDOUT=answer\n", "RECORDER_STDERR=complaint\n" });
    const char* argv[] = { Recorder().c_str(), nullptr };
    std::string output;
    team_launch launch;
    launch.standard_error = errorPipe[1];
    launch.standard_output_listener = [&](const char* data, size_t length) { output.append(data, length); };
    thread_id team = load_image(1, argv, environment.Get(), launch);
    // Gives up this process's writing end. Were it left open, the read below would block if the
    // team had written nothing, where it now gets 0 and fails the check.
    close(errorPipe[1]);
    ASSERT_GE(team, 0);
    status_t value = -1;
    ASSERT_EQ(wait_for_thread(team, &value), B_OK);
    EXPECT_EQ(output, "answer\n");
    char errors[64] = {};
    // "complaint" and its line break make ten bytes. One byte of the zeroed buffer is held back,
    // so the text stays terminated for the comparison.
    EXPECT_EQ(read(errorPipe[0], errors, sizeof errors - 1), 10);
    EXPECT_STREQ(errors, "complaint\n");
    close(errorPipe[0]);
}

TEST(Teams, AKilledTeamLeavesNoOutputListenerThreadOrPipe)
{
    Watchdog watchdog("KilledOutputListener");
    int descriptorsBefore = testing_support::CountOpenDescriptors();
    int threadsBefore = testing_support::CountThreads();
    for (int round = 0; round < 3; ++round) {
        RecorderEnvironment environment({ "RECORDER_SLEEP=60", "RECORDER_STDOUT=begun\n" });
        const char* argv[] = { Recorder().c_str(), nullptr };
        std::atomic<bool> heard { false };
        team_launch launch;
        launch.standard_output_listener = [&](const char*, size_t) { heard = true; };
        // The second listener hears nothing in these rounds but has its own pipe, so the kill has
        // to clear away both streams.
        launch.standard_error_listener = [](const char*, size_t) {};
        thread_id team = load_image(1, argv, environment.Get(), launch);
        ASSERT_EQ(resume_thread(team), B_OK);
        // Waits for the first output, so that the kill strikes while the listener is in use and
        // not before the recorder has started.
        while (!heard)
            snooze(1000);
        thread_info info;
        ASSERT_EQ(get_thread_info(team, &info), B_OK);
        ASSERT_EQ(kill_team(info.team), B_OK);
        status_t value;
        ASSERT_EQ(wait_for_thread(team, &value), B_OK);
        EXPECT_EQ(value, 128 + 9);
    }
    // Neither does a team killed before it ever ran, nor one that could not
    // be started at all.
    team_launch launch;
    launch.standard_output_listener = [](const char*, size_t) {};
    const char* argv[] = { Recorder().c_str(), nullptr };
    thread_id never = load_image(1, argv, environ, launch);
    ASSERT_EQ(kill_thread(never), B_OK);
    // This program does not exist, so load_image fails with the listener already set. Whatever it
    // prepared for the listener must be gone again, as there is no team id through which to clean
    // up.
    const char* missing[] = { "/nonexistent/sbatch", nullptr };
    EXPECT_LT(load_image(1, missing, environ, launch), 0);
    for (int tries = 0; tries < 400 && testing_support::CountThreads() > threadsBefore; ++tries)
        snooze(5000);
    // Compared with the counts from before the first round, so it covers the three killed teams,
    // the one that did not run and the one that could not be started.
    EXPECT_EQ(testing_support::CountThreads(), threadsBefore);
    EXPECT_EQ(testing_support::CountOpenDescriptors(), descriptorsBefore);
}
