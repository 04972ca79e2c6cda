#pragma once

#include "cluster/ClusterStatus.h"

#include <optional>
#include <string>

// The outcome a job's gatherer leaves in the job's folder ("outcome") when
// the job failed, for the program to tell the user once: now, when it is
// still watching the job, or at its next start.
namespace JobOutcomeFile {

inline constexpr const char* Kind = "scenecaster-outcome 1";

std::string Text(const ClusterOutcome& outcome);
// Nothing when the text is no outcome this program wrote.
std::optional<ClusterOutcome> Parse(const std::string& text);

}
