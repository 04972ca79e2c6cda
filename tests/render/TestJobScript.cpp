// The cluster job's script, run by the same /bin/sh (dash) that Slurm runs
// it with on Debian's nodes, as Slurm runs it: with the array's variables
// set. The argv recorder stands in for POV-Ray so that every argument can be
// seen byte for byte; the real thing runs in the cluster tests.
#include "cluster/JobFolder.h"
#include "cluster/JobScript.h"

#include "ChildProcess.h"
#include "TestFiles.h"
#include "Watchdog.h"

#include "kit/kernel/OS.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/stat.h>

using testing_support::ChildProcess;
using testing_support::Exists;
using testing_support::ReadFile;
using testing_support::TemporaryFolder;
using testing_support::Watchdog;
using testing_support::WriteFile;

namespace fs = std::filesystem;

namespace {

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

// Names that would run something, or split into several arguments, if any
// layer of the shell took them as anything but text. Each payload would
// create a file called "pwned" in the folder the shell runs in, or in /tmp.
const std::vector<std::string> HostileTexts = {
    "+I\"/scenes/my scene.pov\"",
    "it's",
    "say \"hi\"",
    "$(touch pwned)",
    "`touch pwned`",
    "; touch pwned",
    "| touch pwned",
    "&& touch pwned &",
    "$HOME ${PATH} $0 $1 $@ $*",
    "'$(touch pwned)'",
    "\\'; touch pwned; echo '",
    "line one\nline two; touch pwned",
    "tab\there",
    "nön-ÄSCII ✓ 日本",
    "",
    "-n",
    "*",
    "~",
    "#not a comment",
    "a\\b\\\\c",
    "> pwned",
    "<(touch pwned)",
};

class JobScriptRun : public testing::Test {
protected:
    struct Run {
        int status = -1;
        std::vector<std::string> record;  // the working folder, then argv
        std::string errors;
    };

    JobScriptRun()
    {
        mkdir(sceneFolder.c_str(), 0755);
        WriteFile(scene, "");
        mkdir(taskFolder.c_str(), 0755);
        mkdir(otherTask.c_str(), 0755);
    }

    // Writes the script and runs it as task `task` of job `job`.
    Run RunScript(const JobScript& script, const std::string& job, const std::string& task,
        const std::string& recorderStatus = "0")
    {
        std::string path = work / "job.sh";
        WriteFile(path, script.Text());
        std::string record = work / "record";
        std::remove(record.c_str());
        ChildProcess shell({ "/bin/sh", path },
            { "SLURM_ARRAY_JOB_ID=" + job, "SLURM_ARRAY_TASK_ID=" + task, "RECORDER_OUT=" + record,
                "RECORDER_STATUS=" + recorderStatus, "HOME=" + work.Path() });
        Run run;
        run.status = shell.Wait(std::chrono::seconds(20));
        shell.WaitForStreamsToClose();
        run.errors = shell.Errors();
        if (Exists(record))
            run.record = SplitRecord(ReadFile(record));
        return run;
    }

    // No payload ran: no file whose name starts with "pwned" in any folder
    // a shell could have run in (a half-quoted payload may add a blank).
    void ExpectNothingRan()
    {
        for (const std::string& folder :
            { work.Path(), sceneFolder, taskFolder, otherTask, std::string("/tmp"), fs::current_path().string() }) {
            std::error_code error;
            for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
                EXPECT_NE(entry->path().filename().string().rfind("pwned", 0), 0u) << entry->path();
        }
    }

    Watchdog watchdog { "job script" };
    TemporaryFolder work;
    std::string sceneFolder = work / "scenes $(touch pwned) it's \"here\"";
    std::string scene = sceneFolder + "/scene.pov";
    std::string taskFolder = work / "task `touch pwned`; 1";
    std::string otherTask = work / "task 0";
    std::string recorder = testing_support::HelperPath("argv-recorder");
};

}

TEST_F(JobScriptRun, EveryArgumentReachesPovRayAsItStandsAndNothingRuns)
{
    JobScript script(recorder, sceneFolder);
    script.AddTask(0, otherTask, { "+W80", "task zero" });
    script.AddTask(1, taskFolder, HostileTexts);
    Run run = RunScript(script, "4711", "1");

    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(run.record.size(), HostileTexts.size() + 3);
    // POV-Ray runs in the scene's folder, and gets this task's arguments
    // and its own fatal-error file, named after the job and the task.
    EXPECT_EQ(run.record[0], sceneFolder);
    EXPECT_EQ(run.record[1], recorder);
    for (size_t i = 0; i < HostileTexts.size(); ++i)
        EXPECT_EQ(run.record[i + 2], HostileTexts[i]) << "argument " << i;
    EXPECT_EQ(run.record.back(), "+GF" + JobFolder::FatalLeaf("4711", 1));
    EXPECT_EQ(ReadFile(taskFolder + "/" + JobFolder::StatusLeaf), "povray 0\n");
    EXPECT_TRUE(Exists(taskFolder + "/" + JobFolder::ConsoleLeaf));
    EXPECT_FALSE(Exists(taskFolder + "/" + JobFolder::PartialStatusLeaf));
    // The other task's folder is not touched.
    EXPECT_FALSE(Exists(otherTask + "/" + JobFolder::StatusLeaf));
    ExpectNothingRan();
}

TEST_F(JobScriptRun, HostilePathsOfTheProgramAndTheFoldersAreTakenAsTheyStand)
{
    // The recorder under a name that would run the payload if it were
    // read as shell text.
    std::string oddRecorder = work / "povray $(touch pwned); 'x'";
    ASSERT_EQ(symlink(recorder.c_str(), oddRecorder.c_str()), 0);
    JobScript script(oddRecorder, sceneFolder);
    script.AddTask(3, taskFolder, { "+Iscene.pov" });
    Run run = RunScript(script, "12", "3");
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(run.record.size(), 4u);
    EXPECT_EQ(run.record[0], sceneFolder);
    EXPECT_EQ(run.record[1], oddRecorder);
    EXPECT_EQ(run.record[3], "+GF.scenecaster-fatal-12-3.txt");
    ExpectNothingRan();
}

TEST_F(JobScriptRun, PovRaysStatusIsKeptAndIsTheTasksOwn)
{
    JobScript script(recorder, sceneFolder);
    script.AddTask(1, taskFolder, { "+Ianything.pov" });
    for (std::string status : { "1", "2", "0" }) {
        Run run = RunScript(script, "5", "1", status);
        EXPECT_EQ(run.status, std::stoi(status)) << run.errors;
        EXPECT_EQ(ReadFile(taskFolder + "/" + JobFolder::StatusLeaf), "povray " + status + "\n");
    }
}

TEST_F(JobScriptRun, ASignalledTaskWaitsForPovRayAndSaysItWasSignalled)
{
    // Slurm ends a task by signalling each of its processes. The shell must
    // not leave POV-Ray behind: it waits for it, whether POV-Ray stops at
    // the signal or not.
    std::string marker = testing_support::UniqueMarker("signalled task");
    JobScript script(recorder, sceneFolder);
    script.AddTask(0, taskFolder, { marker });
    std::string path = work / "job.sh";
    WriteFile(path, script.Text());
    enum class Signalled { ShellOnly, Everything };
    for (Signalled who : { Signalled::ShellOnly, Signalled::Everything }) {
        std::remove((taskFolder + "/" + JobFolder::StatusLeaf).c_str());
        ChildProcess shell({ "/bin/sh", path },
            { "SLURM_ARRAY_JOB_ID=3", "SLURM_ARRAY_TASK_ID=0", "RECORDER_SLEEP=1", "HOME=" + work.Path() });
        std::vector<int> povRay;
        while ((povRay = testing_support::ProcessesRunning(recorder, marker)).empty())
            snooze(5000);
        shell.Signal(SIGTERM);
        if (who == Signalled::Everything)
            kill(povRay.front(), SIGTERM);
        int status = shell.Wait(std::chrono::seconds(20));
        EXPECT_TRUE(testing_support::ProcessesRunning(recorder, marker).empty());
        std::string povRayStatus = who == Signalled::ShellOnly ? "0" : "143";
        EXPECT_EQ(status, std::stoi(povRayStatus));
        EXPECT_EQ(ReadFile(taskFolder + "/" + JobFolder::StatusLeaf), "povray " + povRayStatus + " signalled\n");
    }
}

TEST_F(JobScriptRun, AnythingButATaskOfThisJobRunsNothing)
{
    JobScript script(recorder, sceneFolder);
    script.AddTask(0, otherTask, { "+W80" });
    script.AddTask(1, taskFolder, { "+W80" });
    struct Case {
        std::string job;
        std::string task;
    };
    // Slurm sets both to digits; whatever else they hold never reaches a
    // command, and a task the job does not have runs nothing.
    for (const Case& given : { Case { "7", "2" }, Case { "7", "" }, Case { "7", "1; touch pwned" },
             Case { "7", "$(touch pwned)" }, Case { "", "1" }, Case { "7$(touch pwned)", "1" },
             Case { "7 ; touch pwned", "0" }, Case { "-1", "0" } }) {
        Run run = RunScript(script, given.job, given.task);
        EXPECT_EQ(run.status, 2) << "job '" << given.job << "' task '" << given.task << "'";
        EXPECT_TRUE(run.record.empty());
        EXPECT_FALSE(Exists(taskFolder + "/" + JobFolder::StatusLeaf));
        EXPECT_FALSE(Exists(otherTask + "/" + JobFolder::StatusLeaf));
    }
    ExpectNothingRan();
}

TEST_F(JobScriptRun, FoldersANodeCannotReachAreSaidApart)
{
    // The task's own folder is missing: nothing can be written, and the
    // task's exit status says so.
    JobScript lost(recorder, sceneFolder);
    lost.AddTask(0, work / "not there", { "+W80" });
    Run run = RunScript(lost, "9", "0");
    EXPECT_EQ(run.status, JobScript::FolderUnreachable);
    EXPECT_TRUE(run.record.empty());

    // The scene's folder is missing: POV-Ray is not started, and the status
    // file says why.
    JobScript noScene(recorder, work / "no scenes here");
    noScene.AddTask(0, otherTask, { "+W80" });
    run = RunScript(noScene, "9", "0");
    EXPECT_EQ(run.status, JobScript::SceneFolderUnreachable);
    EXPECT_TRUE(run.record.empty());
    EXPECT_EQ(ReadFile(otherTask + "/" + JobFolder::StatusLeaf), std::string(JobScript::NoSceneFolderWord) + "\n");
}
