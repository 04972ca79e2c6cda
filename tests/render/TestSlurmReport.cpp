// What squeue and scontrol print, as Slurm 22.05 printed it for array jobs
// (pending arrays not yet split, running and finished tasks, cancels and
// failures), and what the job makes of it.
#include "cluster/SlurmReport.h"

#include <gtest/gtest.h>

using namespace SlurmReport;

TEST(SlurmReport, TaskIdsInEveryFormSlurmWritesThem)
{
    struct Case {
        const char* text;
        std::vector<int32> ids;
    };
    for (const Case& given : {
             Case { "3", { 3 } },
             Case { "0-3", { 0, 1, 2, 3 } },
             Case { "[15-19]", { 15, 16, 17, 18, 19 } },
             Case { "1,4-6", { 1, 4, 5, 6 } },
             Case { "0-15:5", { 0, 5, 10, 15 } },
             Case { "0-7%2", { 0, 1, 2, 3, 4, 5, 6, 7 } },
             Case { "[0-3%4]", { 0, 1, 2, 3 } },
             // Not an array task, or nothing Slurm writes: no ids at all.
             Case { "N/A", {} },
             Case { "(null)", {} },
             Case { "", {} },
             Case { "4294967294", {} },
             Case { "5-2", {} },
             Case { "1-", {} },
             Case { "0-3:0", {} },
         }) {
        EXPECT_EQ(ParseTaskIds(given.text), given.ids) << given.text;
    }
}

TEST(SlurmReport, TheQueueOfAnArrayBeforeAndAfterItIsSplit)
{
    // Right after sbatch, then with some tasks started and the rest waiting
    // for a free CPU, then with one ending.
    std::vector<QueueRecord> waiting = ParseQueue("0-3|PENDING|None\n");
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].tasks, (std::vector<int32> { 0, 1, 2, 3 }));
    EXPECT_EQ(waiting[0].state, "PENDING");
    EXPECT_EQ(waiting[0].reason, "None");

    std::vector<QueueRecord> split = ParseQueue(
        "15-19|PENDING|Resources\n14|RUNNING|None\n13|COMPLETING|None\n\nnot a record\n");
    ASSERT_EQ(split.size(), 3u);
    EXPECT_EQ(split[0].tasks, (std::vector<int32> { 15, 16, 17, 18, 19 }));
    EXPECT_EQ(split[0].reason, "Resources");
    EXPECT_EQ(split[1].tasks, std::vector<int32> { 14 });
    EXPECT_EQ(split[1].state, "RUNNING");
    EXPECT_EQ(split[2].state, "COMPLETING");

    // A reason is the rest of the line, whatever it holds.
    std::vector<QueueRecord> odd = ParseQueue("2|PENDING|ReqNodeNotAvail, UnavailableNodes:vm|x\n");
    ASSERT_EQ(odd.size(), 1u);
    EXPECT_EQ(odd[0].reason, "ReqNodeNotAvail, UnavailableNodes:vm|x");
}

TEST(SlurmReport, EachTasksRecordKeepsSlurmsWords)
{
    // scontrol -o show job of a job whose tasks failed, were cancelled, and
    // whose rest still waits; the working folder of a hostile scene holds
    // text that looks like fields, and must not be read as Slurm's.
    std::string shown =
        "JobId=18 ArrayJobId=18 ArrayTaskId=1 JobName=scenecaster UserId=root(0) GroupId=root(0) MCS_label=N/A "
        "Priority=1 Nice=0 Account=(null) QOS=(null) JobState=FAILED Reason=NonZeroExitCode Dependency=(null) "
        "Requeue=1 Restarts=0 BatchFlag=1 Reboot=0 ExitCode=3:0 RunTime=00:00:00 "
        "WorkDir=/tmp/a JobState=COMPLETED Reason=None ExitCode=0:0 StdOut=/dev/null\n"
        "JobId=21 ArrayJobId=18 ArrayTaskId=0 JobName=scenecaster JobState=CANCELLED Reason=None "
        "ExitCode=0:15 Command=/tmp/x\n"
        "JobId=18 ArrayJobId=18 ArrayTaskId=2-3 JobName=scenecaster JobState=PENDING Reason=None ExitCode=0:0\n"
        "JobId=30 JobName=other JobState=RUNNING Reason=None\n";
    std::vector<TaskRecord> records = ParseJobRecords(shown);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].tasks, std::vector<int32> { 1 });
    EXPECT_EQ(records[0].Words(), "JobState=FAILED Reason=NonZeroExitCode ExitCode=3:0");
    EXPECT_EQ(records[1].tasks, std::vector<int32> { 0 });
    EXPECT_EQ(records[1].Words(), "JobState=CANCELLED Reason=None ExitCode=0:15");
    EXPECT_EQ(records[2].tasks, (std::vector<int32> { 2, 3 }));
    EXPECT_EQ(records[2].state, "PENDING");
}

TEST(SlurmReport, AJobSlurmDoesNotKnow)
{
    EXPECT_TRUE(UnknownJob("slurm_load_jobs error: Invalid job id specified\n"));
    EXPECT_TRUE(UnknownJob("scancel: error: Kill job error on job id 99: Invalid job id specified\n"));
    EXPECT_FALSE(UnknownJob("slurm_load_jobs error: Unable to contact slurm controller (connect failure)\n"));
}
