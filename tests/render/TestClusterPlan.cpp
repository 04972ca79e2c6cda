// How a cluster job's request is split into tasks.
#include "cluster/ClusterPlan.h"

#include <gtest/gtest.h>

namespace {

// tasks may be 0, which leaves the number of tasks to the plan.
ClusterRequest Animation(int32 first, int32 last, int32 tasks)
{
    ClusterRequest request;
    request.split = ClusterRequest::Split::Frames;
    request.firstFrame = first;
    request.lastFrame = last;
    request.tasks = tasks;
    return request;
}

// Each task as "first-last".
std::vector<std::string> Runs(const ClusterPlan& plan)
{
    std::vector<std::string> runs;
    for (const ClusterTask& task : plan.Tasks())
        runs.push_back(std::to_string(task.first) + "-" + std::to_string(task.last));
    return runs;
}

}

TEST(ClusterPlan, FramesGoToTheTasksInEvenRunsInOrder)
{
    struct Case {
        int32 first;
        int32 last;
        int32 tasks;
        std::vector<std::string> runs;
    };
    // Frames that do not divide evenly go to the first tasks. Ten frames at four to a task need
    // three tasks: 10 = 4 + 3 + 3, so 1-4, 5-7 and 8-10.
    for (const Case& given : {
             Case { 1, 8, 4, { "1-2", "3-4", "5-6", "7-8" } },
             // The usual share: a task for every four frames.
             Case { 1, 16, 0, { "1-4", "5-8", "9-12", "13-16" } },
             Case { 1, 10, 0, { "1-4", "5-7", "8-10" } },
             Case { 1, 3, 0, { "1-3" } },
             // More tasks than frames: a task for each frame, none idle.
             Case { 1, 3, 8, { "1-1", "2-2", "3-3" } },
             Case { -2, 2, 2, { "-2-0", "1-2" } },
             Case { 5, 5, 0, { "5-5" } },
         }) {
        ClusterPlan plan(Animation(given.first, given.last, given.tasks));
        EXPECT_EQ(plan.Problem(), "");
        EXPECT_EQ(Runs(plan), given.runs) << given.first << " to " << given.last << " on " << given.tasks;
        EXPECT_EQ(plan.FrameCount(), given.last - given.first + 1);
    }
    // A long animation gets at most 64 tasks, which share every frame.
    ClusterPlan many(Animation(1, 1000, 0));
    // Four frames to a task would make 250 tasks here, so the limit is what decides. The checks on
    // the two ends and on each neighbour together show that no frame is left out or rendered
    // twice.
    ASSERT_EQ(many.Tasks().size(), 64u);
    EXPECT_EQ(many.Tasks().front().first, 1);
    EXPECT_EQ(many.Tasks().back().last, 1000);
    for (size_t i = 1; i < many.Tasks().size(); ++i)
        EXPECT_EQ(many.Tasks()[i].first, many.Tasks()[i - 1].last + 1);
}

TEST(ClusterPlan, TasksAreNamedByWhatTheyRender)
{
    ClusterPlan frames(Animation(1, 16, 4));
    // Tasks count from 0: with 16 frames on 4 tasks, task 3 starts at 1 + 3 * 4 = 13.
    EXPECT_EQ(frames.TaskName(3), "Task 3 (frames 13 to 16)");
    ClusterPlan single(Animation(1, 3, 3));
    EXPECT_EQ(single.TaskName(0), "Task 0 (frame 1)");

    ClusterRequest still;
    still.split = ClusterRequest::Split::Bands;
    still.bands = { { 1, 32 }, { 33, 64 }, { 65, 65 } };
    ClusterPlan bands(still);
    EXPECT_EQ(bands.TaskName(1), "Task 1 (rows 33 to 64)");
    EXPECT_EQ(bands.TaskName(2), "Task 2 (row 65)");
    // Bands are parts of one picture, so there are no frames to count.
    EXPECT_EQ(bands.FrameCount(), 0);
}

TEST(ClusterPlan, RequestsPovRayCannotRenderAreRefusedWithAReason)
{
    ClusterRequest backwards = Animation(8, 1, 0);
    // 65 is one above the limit. Asking for more tasks than the limit is refused, while asking for
    // more tasks than frames is quietly lowered, as with 8 tasks for 3 frames above.
    ClusterRequest tooMany = Animation(1, 100, 65);
    ClusterRequest negative = Animation(1, 100, -1);
    ClusterRequest noBands;
    noBands.split = ClusterRequest::Split::Bands;
    // "+ER1" is the whole height for POV-Ray, and row 0 does not exist.
    ClusterRequest rowOne = noBands;
    rowOne.bands = { { 1, 1 }, { 2, 10 } };
    ClusterRequest rowZero = noBands;
    rowZero.bands = { { 0, 10 } };
    ClusterRequest upsideDown = noBands;
    upsideDown.bands = { { 20, 10 } };
    for (const ClusterRequest* refused : { &backwards, &tooMany, &negative, &noBands, &rowOne, &rowZero, &upsideDown }) {
        ClusterPlan plan(*refused);
        EXPECT_NE(plan.Problem(), "");
        // A refused plan has no tasks either, so nothing can be sent from it by mistake.
        EXPECT_TRUE(plan.Tasks().empty());
    }
}
