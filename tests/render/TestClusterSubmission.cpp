// What a cluster job does on this computer before and around Slurm: finding
// Slurm's commands, the exact sbatch command line, the script's file.
// Stand-ins take Slurm's place only for what the real cluster cannot show;
// the real one runs in the cluster tests.
#include "cluster/ClusterJob.h"
#include "cluster/SlurmCommand.h"
#include "cluster/SlurmTools.h"

#include "ScopedVariable.h"
#include "TestFiles.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using testing_support::Exists;
using testing_support::ReadFile;
using testing_support::ScopedVariable;
using testing_support::TemporaryFolder;
using testing_support::Watchdog;

namespace fs = std::filesystem;

namespace {

// A folder for PATH with the named commands in it.
class CommandFolder {
public:
    // A link rather than a copy, so one helper can stand behind several commands and still be
    // called by each one's name. A failed link is recorded without ending the test.
    void Add(const std::string& name, const std::string& program)
    {
        std::string link = folder / name;
        if (symlink(program.c_str(), link.c_str()) != 0)
            ADD_FAILURE() << "cannot link " << link;
    }
    const std::string& Path() const { return folder.Path(); }

private:
    TemporaryFolder folder;
};

// Each string in the record ends in a null byte, the last one too, and the loop relies on that.
// For a, null, null, b, null the starts are 0, 2 and 3 and the parts are a, an empty one and b; an
// empty record gives none.
std::vector<std::string> Split(const std::string& record)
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

std::vector<std::string> JobFolders(const std::string& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind(".scenecaster-job-", 0) == 0)
            found.push_back(entry.path().string());
    }
    return found;
}

// Eight frames on four tasks, two for each. The scene a.pov is never written, as nothing here
// renders it.
ClusterRequest Animation(const std::string& folder)
{
    ClusterRequest request;
    request.povRayOptions = { "+I" + folder + "/a.pov", "+W80", "+H60" };
    request.sceneFolder = folder;
    request.outputFolder = folder;
    request.firstFrame = 1;
    request.lastFrame = 8;
    request.tasks = 4;
    return request;
}

}

// The recorder stands behind each command that is present and writes a file when it is run; that
// the file never appears shows that not one of them was called.
TEST(SlurmTools, AMissingCommandIsSaidPlainlyAndNothingIsSent)
{
    Watchdog watchdog("missing sbatch");
    std::string recorder = testing_support::HelperPath("argv-recorder");
    struct Case {
        std::vector<std::string> present;
        const char* missing;
    };
    for (const Case& given : { Case { {}, "sbatch" }, Case { { "squeue", "scontrol", "scancel" }, "sbatch" },
             Case { { "sbatch", "scontrol", "scancel" }, "squeue" }, Case { { "sbatch", "squeue", "scancel" }, "scontrol" },
             Case { { "sbatch", "squeue", "scontrol" }, "scancel" } }) {
        CommandFolder bin;
        for (const std::string& name : given.present)
            bin.Add(name, recorder);
        TemporaryFolder scenes;
        std::string record = scenes / "record";
        ScopedVariable recordTo("RECORDER_OUT", record);
        // The program's own PATH: system folders without Slurm, and the
        // folder with what this case has.
        SlurmTools tools((bin.Path() + ":/nonexistent").c_str());
        EXPECT_FALSE(tools.Found());
        std::string text = tools.MissingText();
        EXPECT_EQ(text.rfind(std::string("Slurm's ") + given.missing + " is not installed on this computer", 0), 0u)
            << text;

        ClusterJob job(Animation(scenes.Path()), tools);
        // Submit fails without leaving a folder, and the job counts as finished at once, with the
        // text for the user as its outcome.
        EXPECT_EQ(job.Submit(), B_ENTRY_NOT_FOUND);
        EXPECT_TRUE(job.Finished());
        EXPECT_EQ(job.Outcome().message, text);
        EXPECT_EQ(job.JobId(), "");
        EXPECT_TRUE(JobFolders(scenes.Path()).empty());
        EXPECT_FALSE(Exists(record));
    }
    CommandFolder all;
    for (const char* name : { "sbatch", "squeue", "scontrol", "scancel" })
        all.Add(name, recorder);
    // A folder that does not exist and an empty entry between two colons must both be passed over
    // before the right one is reached.
    SlurmTools tools(("/nonexistent::" + all.Path()).c_str());
    EXPECT_TRUE(tools.Found());
    EXPECT_EQ(tools.MissingText(), "");
    EXPECT_EQ(tools.Sbatch(), all.Path() + "/sbatch");
}

// Submit is followed from the command line to the cleanup. sbatch is the recorder, which writes
// down its arguments and prints a job number, so the test can compare them one by one.
TEST(ClusterSubmission, SbatchGetsTheJobAsArgumentsAndTheScriptGoesAfterwards)
{
    Watchdog watchdog("sbatch command line");
    CommandFolder bin;
    bin.Add("sbatch", testing_support::HelperPath("argv-recorder"));
    // An empty queue: the job has ended as soon as it is cancelled.
    for (const char* name : { "squeue", "scontrol", "scancel" })
        bin.Add(name, "/bin/true");
    TemporaryFolder scenes;
    std::string record = scenes / "record";
    ScopedVariable recordTo("RECORDER_OUT", record);
    // With --parsable sbatch prints the job's number and a newline; JobId must come without the
    // newline.
    ScopedVariable answer("RECORDER_STDOUT", "4711\n");

    ClusterRequest request = Animation(scenes.Path());
    // Through a shell this would split at the spaces and run touch. It must arrive as one
    // argument, just as it was typed.
    request.partition = "gpu nodes; touch x";
    ClusterJob job(request, SlurmTools(bin.Path().c_str()));
    ASSERT_EQ(job.Submit(), B_OK) << job.Outcome().message;
    EXPECT_EQ(job.JobId(), "4711");

    std::vector<std::string> argv = Split(ReadFile(record));
    // The command is at index 1, then come seven options from 2 to 8 and the script's path at 9,
    // so an option added or dropped fails here first.
    ASSERT_EQ(argv.size(), 10u);
    EXPECT_EQ(argv[1], bin.Path() + "/sbatch");
    EXPECT_EQ(argv[2], "--parsable");
    EXPECT_EQ(argv[3], "--array=0-3");
    EXPECT_EQ(argv[4], "--partition=gpu nodes; touch x");
    EXPECT_EQ(argv[5], "--chdir=" + scenes.Path());
    EXPECT_EQ(argv[6], "--job-name=scenecaster");
    EXPECT_EQ(argv[7], "--output=/dev/null");
    // A task whose node fails is rendered again elsewhere.
    EXPECT_EQ(argv[8], "--requeue");
    // The script was there for sbatch to read, and went with its folder.
    std::string script = argv[9];
    EXPECT_EQ(script.rfind("/", 0), 0u);
    EXPECT_FALSE(Exists(script));
    // The script's folder is not the job's: this one is gone after Submit, while the job's own
    // stays for the tasks until Cancel.
    EXPECT_FALSE(Exists(fs::path(script).parent_path().string()));

    std::vector<std::string> folders = JobFolders(scenes.Path());
    ASSERT_EQ(folders.size(), 1u);
    // One folder for each index of the array, 0 to 3, has to be there once Submit returns.
    for (int task = 0; task < 4; ++task)
        EXPECT_TRUE(fs::is_directory(folders[0] + "/task-" + std::to_string(task)));
    EXPECT_FALSE(job.Finished());

    EXPECT_EQ(job.Cancel(), B_OK);
    EXPECT_TRUE(job.Finished());
    // A cancel the user asked for and got is no error, so the outcome has a status but no message.
    EXPECT_EQ(job.Outcome().status, B_INTERRUPTED);
    EXPECT_EQ(job.Outcome().message, "");
    EXPECT_TRUE(JobFolders(scenes.Path()).empty());
}

// The cancel is remembered: with nothing sent it succeeds without calling scancel, and the later
// Submit gives up, calls no sbatch and leaves no folder.
TEST(ClusterSubmission, AJobCancelledBeforeItIsSentIsNeverSent)
{
    CommandFolder bin;
    for (const char* name : { "sbatch", "squeue", "scontrol", "scancel" })
        bin.Add(name, testing_support::HelperPath("argv-recorder"));
    TemporaryFolder scenes;
    std::string record = scenes / "record";
    ScopedVariable recordTo("RECORDER_OUT", record);
    ClusterJob job(Animation(scenes.Path()), SlurmTools(bin.Path().c_str()));
    EXPECT_EQ(job.Cancel(), B_OK);
    EXPECT_EQ(job.Submit(), B_INTERRUPTED);
    EXPECT_TRUE(job.Finished());
    EXPECT_FALSE(Exists(record));
    EXPECT_TRUE(JobFolders(scenes.Path()).empty());
}

namespace {

// A folder for PATH with Slurm's commands as small shell scripts: each
// prints what it is given and exits with status.
class ScriptedSlurm {
public:
    void Add(const std::string& name, const std::string& body)
    {
        std::string path = folder / name;
        testing_support::WriteFile(path, "#!/bin/sh\n" + body + "\n");
        chmod(path.c_str(), 0755);
    }
    // This folder is the whole search path, so a Slurm installed on this computer is not found by
    // accident.
    SlurmTools Tools() const { return SlurmTools(folder.Path().c_str()); }

private:
    TemporaryFolder folder;
};

}

TEST(SlurmCommand, ACommandThatGivesNoAnswerIsEndedAtItsLimitOrWhenStopped)
{
    Watchdog watchdog("slurm command limits", std::chrono::seconds(20));
    auto started = std::chrono::steady_clock::now();
    SlurmCommand::Result late
        = SlurmCommand::Run({ "/bin/sleep", "30" }, SlurmCommand::Limit::For(std::chrono::milliseconds(300)));
    EXPECT_TRUE(late.timedOut);
    EXPECT_FALSE(late.Succeeded());
    EXPECT_NE(late.errors.find("sleep gave no answer in time and was ended."), std::string::npos) << late.errors;
    // Well above the 300 ms limit, for a slow machine, and well below the 30 s sleep, so only a
    // command that was really ended passes.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));

    // The question turns true after 200 ms while the limit is 30 s, so it is the question and not
    // the limit that ends the command.
    auto asked = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    SlurmCommand::Result stopped = SlurmCommand::Run({ "/bin/sleep", "30" },
        SlurmCommand::Limit::For(std::chrono::seconds(30), [asked] { return std::chrono::steady_clock::now() >= asked; }));
    EXPECT_TRUE(stopped.stopped);
    EXPECT_FALSE(stopped.timedOut);

    SlurmCommand::Result quick = SlurmCommand::Run({ "/bin/echo", "4711" });
    EXPECT_TRUE(quick.Succeeded());
    EXPECT_EQ(quick.output, "4711\n");
}

// The sbatch script writes down only the options about CPUs and memory; the scontrol script
// answers which resources this cluster gives out, and that decides whether memory is asked for.
TEST(ClusterSubmission, EachTaskAsksForItsCpusAndWhereMemoryIsGivenOutForWhatPovRayNeeds)
{
    Watchdog watchdog("sbatch resources");
    TemporaryFolder scenes;
    std::string record = scenes / "sbatch.txt";
    struct Case {
        const char* selectType;
        int32 threads;
        std::vector<std::string> asked;  // what sbatch gets beyond the job's own options
    };
    // CPUs are asked for only when threads is set, so 0 gives no such option; memory only when the
    // parameters name memory. CR_CPU with 3 threads therefore gives just --cpus-per-task=3.
    for (const Case& given : { Case { "CR_CPU_MEMORY", 8, { "--cpus-per-task=8", "--mem=256M" } },
             Case { "CR_Core_Memory,CR_ONE_TASK_PER_CORE", 0, { "--mem=256M" } }, Case { "CR_CPU", 3, { "--cpus-per-task=3" } } }) {
        SCOPED_TRACE(given.selectType);
        ScriptedSlurm slurm;
        slurm.Add("sbatch", "for a in \"$@\"; do case $a in --cpus*|--mem*) echo \"$a\" >>'" + record + "';; esac; done\necho 4711");
        slurm.Add("scontrol", std::string("echo 'SelectType              = select/cons_tres'\necho 'SelectTypeParameters    = ")
            + given.selectType + "'");
        slurm.Add("squeue", "exit 0");
        slurm.Add("scancel", "exit 0");
        // The script appends, so what the case before wrote has to go first.
        std::remove(record.c_str());
        ClusterRequest request = Animation(scenes.Path());
        request.threads = given.threads;
        request.width = 640;
        request.height = 480;
        ClusterJob job(request, slurm.Tools());
        ASSERT_EQ(job.Submit(), B_OK) << job.Outcome().message;
        std::vector<std::string> asked;
        std::string text = ReadFile(record);
        // Takes a line at a time; echo ends each with a newline, so the last step lands on the end
        // of the text and stops.
        for (size_t start = 0; start < text.size(); start = text.find('\n', start) + 1)
            asked.push_back(text.substr(start, text.find('\n', start) - start));
        EXPECT_EQ(asked, given.asked);
        EXPECT_EQ(job.Cancel(), B_OK);
    }
}

TEST(ClusterSubmission, ACancelSlurmNeverConfirmsIsSaidWithTheCommandThatEndsTheJob)
{
    // The controller does not answer: squeue shows the job as it was, and
    // scancel cannot reach it. Quitting leaves the cancel QuitGrace.
    Watchdog watchdog("cancel without an answer", std::chrono::seconds(30));
    ScriptedSlurm slurm;
    slurm.Add("sbatch", "echo 4711");
    slurm.Add("scontrol", "exit 0");
    slurm.Add("squeue", "echo '4711_0 RUNNING'");
    slurm.Add("scancel", "echo 'scancel: error: Kill job error on job id 4711: Unable to contact slurm controller' >&2; exit 1");
    TemporaryFolder scenes;
    ClusterJob job(Animation(scenes.Path()), slurm.Tools());
    job.SetInterruptions({ [] { return true; }, [] { return true; } });
    ASSERT_EQ(job.Submit(), B_OK) << job.Outcome().message;
    auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(job.Cancel(), B_TIMED_OUT);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, ClusterJob::QuitGrace + std::chrono::seconds(3));
    std::string message = job.Outcome().message;
    // The message opens with what squeue last showed. It also holds scancel's own error and the
    // command to type, so the user can finish by hand what the program could not.
    EXPECT_EQ(message.rfind("Slurm has not confirmed that the cluster job 4711 is cancelled:\n4711_0 RUNNING\n", 0), 0u)
        << message;
    EXPECT_NE(message.find("Unable to contact slurm controller"), std::string::npos) << message;
    EXPECT_NE(message.find("To cancel it, run:\nscancel 4711"), std::string::npos) << message;
    // The tasks may still write into the job's folder, which stays, marked
    // so that its gathering step says nothing of a job the user cancelled.
    std::vector<std::string> folders = JobFolders(scenes.Path());
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_TRUE(Exists(folders[0] + "/cancelled"));
    // The job does not remove this folder any more, so the test clears it itself.
    fs::remove_all(folders[0]);
}
