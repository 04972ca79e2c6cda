#pragma once

#include "kit/support/SupportDefs.h"

// Where a render runs: the engines the runner can hand a render to. The
// numbers are those the settings file keeps ("renderon"), so they never
// change; a further engine takes the next one.
enum class RenderOn : int32 {
    ThisComputer = 0,
    SlurmCluster = 1,
};

inline constexpr int32 RenderOnCount = 2;

// The most tasks a job on a cluster is split into, which the settings keep
// and the job's plan holds to.
inline constexpr int32 MostClusterTasks = 64;
