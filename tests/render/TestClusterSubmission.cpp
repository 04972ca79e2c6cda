// What a cluster job does on this computer before and around Slurm: finding
// Slurm's commands, the exact sbatch command line, the script's file.
// Stand-ins take Slurm's place only for what the real cluster cannot show;
// the real one runs in the cluster tests.
#include "render/ClusterJob.h"
#include "render/SlurmTools.h"

#include "ScopedVariable.h"
#include "TestFiles.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <filesystem>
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
    SlurmTools tools(("/nonexistent::" + all.Path()).c_str());
    EXPECT_TRUE(tools.Found());
    EXPECT_EQ(tools.MissingText(), "");
    EXPECT_EQ(tools.Sbatch(), all.Path() + "/sbatch");
}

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
    ScopedVariable answer("RECORDER_STDOUT", "4711\n");

    ClusterRequest request = Animation(scenes.Path());
    request.partition = "gpu nodes; touch x";
    ClusterJob job(request, SlurmTools(bin.Path().c_str()));
    ASSERT_EQ(job.Submit(), B_OK) << job.Outcome().message;
    EXPECT_EQ(job.JobId(), "4711");

    std::vector<std::string> argv = Split(ReadFile(record));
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
    EXPECT_FALSE(Exists(fs::path(script).parent_path().string()));

    std::vector<std::string> folders = JobFolders(scenes.Path());
    ASSERT_EQ(folders.size(), 1u);
    for (int task = 0; task < 4; ++task)
        EXPECT_TRUE(fs::is_directory(folders[0] + "/task-" + std::to_string(task)));
    EXPECT_FALSE(job.Finished());

    EXPECT_EQ(job.Cancel(), B_OK);
    EXPECT_TRUE(job.Finished());
    EXPECT_EQ(job.Outcome().status, B_INTERRUPTED);
    EXPECT_EQ(job.Outcome().message, "");
    EXPECT_TRUE(JobFolders(scenes.Path()).empty());
}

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
