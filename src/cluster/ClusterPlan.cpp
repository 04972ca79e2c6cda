#include "cluster/ClusterPlan.h"

#include "render/FramePlan.h"

#include <algorithm>
#include <cstdint>

ClusterPlan::ClusterPlan(const ClusterRequest& request)
    : m_frames(request.split == ClusterRequest::Split::Frames)
{
    if (m_frames)
        PlanFrames(request);
    else
        PlanBands(request);
    if (!m_problem.empty())
        m_tasks.clear();
}

void ClusterPlan::PlanFrames(const ClusterRequest& request)
{
    if (request.lastFrame < request.firstFrame) {
        m_problem = "The animation's last frame comes before its first.";
        return;
    }
    int64 frames = int64(request.lastFrame) - request.firstFrame + 1;
    if (request.tasks < 0 || request.tasks > MaxTasks) {
        m_problem = "A job has 1 to " + std::to_string(MaxTasks) + " tasks.";
        return;
    }
    int32 tasks = request.tasks == 0 ? DefaultTasks(static_cast<int32>(std::min<int64>(frames, INT32_MAX)))
                                     : request.tasks;
    // No task is left without a frame: the plan makes no more runs than
    // frames.
    for (const FrameRun& run : FramePlan::EvenRuns(request.firstFrame, request.lastFrame, tasks))
        m_tasks.push_back({ static_cast<int32>(m_tasks.size()), run.first, run.last });
}

void ClusterPlan::PlanBands(const ClusterRequest& request)
{
    if (request.bands.empty() || request.bands.size() > size_t(MaxTasks)) {
        m_problem = "A still is split into 1 to " + std::to_string(MaxTasks) + " bands.";
        return;
    }
    for (const RowBand& band : request.bands) {
        // POV-Ray reads a row number of 1 or less as a fraction of the
        // height: "+ER1" is the last row, so a band cannot end at row 1,
        // unless it is the whole of an image one row high, which is
        // rendered without rows given at all.
        bool wholeRow = band.first == 1 && band.last == 1 && request.height == 1 && request.bands.size() == 1;
        if (band.first < 1 || band.last < band.first || (band.last < 2 && !wholeRow)) {
            m_problem = "The band of rows " + std::to_string(band.first) + " to " + std::to_string(band.last)
                + " cannot be rendered by POV-Ray.";
            return;
        }
        m_tasks.push_back({ static_cast<int32>(m_tasks.size()), band.first, band.last });
    }
}

int32 ClusterPlan::FrameCount() const
{
    if (!m_frames || m_tasks.empty())
        return 0;
    return m_tasks.back().last - m_tasks.front().first + 1;
}

std::string ClusterPlan::TaskName(int32 index) const
{
    std::string name = "Task " + std::to_string(index);
    if (index < 0 || size_t(index) >= m_tasks.size())
        return name;
    const ClusterTask& task = m_tasks[size_t(index)];
    std::string what = m_frames ? "frame" : "row";
    if (task.first == task.last)
        return name + " (" + what + " " + std::to_string(task.first) + ")";
    return name + " (" + what + "s " + std::to_string(task.first) + " to " + std::to_string(task.last) + ")";
}

int32 ClusterPlan::DefaultTasks(int32 frames)
{
    int64 tasks = (int64(frames) + FramesPerTask - 1) / FramesPerTask;
    return static_cast<int32>(std::clamp<int64>(tasks, 1, MaxTasks));
}
