#pragma once

#include "cluster/ClusterRequest.h"

#include "base/RenderOn.h"

#include "kit/support/SupportDefs.h"

#include <string>
#include <vector>

// One task of the array job: a run of frames, or a band of rows.
struct ClusterTask {
    int32 index = 0;  // the task's number in the array, from 0
    int32 first = 0;
    int32 last = 0;
};

// How a request is split into tasks. An animation's frames go to the tasks
// in runs as even as possible, in order, so each task renders one +SF/+EF
// run of the same +KFI/+KFF; a still's bands go one to a task.
class ClusterPlan {
public:
    explicit ClusterPlan(const ClusterRequest& request);

    // Why the request cannot be rendered on a cluster, as a sentence for the
    // user; empty when it can.
    const std::string& Problem() const { return m_problem; }
    const std::vector<ClusterTask>& Tasks() const { return m_tasks; }
    bool Frames() const { return m_frames; }
    // The frames the job renders; 0 for a still.
    int32 FrameCount() const;

    // "Task 3 (frames 13 to 16)", "Task 0 (frame 1)", "Task 1 (rows 33 to 64)".
    std::string TaskName(int32 index) const;

    // One task for every FramesPerTask frames, at most MaxTasks.
    static int32 DefaultTasks(int32 frames);

    static constexpr int32 FramesPerTask = 4;
    static constexpr int32 MaxTasks = MostClusterTasks;
    // The most render threads (and CPUs) a task may ask for.
    static constexpr int32 MaxThreads = 256;

private:
    void PlanFrames(const ClusterRequest& request);
    void PlanBands(const ClusterRequest& request);

    bool m_frames = true;
    std::vector<ClusterTask> m_tasks;
    std::string m_problem;
};
