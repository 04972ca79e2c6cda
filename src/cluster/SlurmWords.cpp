/*
 * Turns a job's progress counts and Slurm's waiting code into text, by comparing the code with
 * fixed strings from the top down; the first match wins, so the order of the tests is part of the
 * result. Status picks a few words for the panel, Reason gives the end of a sentence, and Trouble
 * builds an alert around Reason when Lasting says that waiting will not help. Nothing is kept
 * between calls.
 */
#include "cluster/SlurmWords.h"

#include <cstring>

namespace SlurmWords {

namespace {

// A search that may only begin at position 0, so the rest of the text is not scanned.
bool StartsWith(const std::string& text, const char* start)
{
    return text.rfind(start, 0) == 0;
}

// Reasons that a job does not get over by itself.
bool Lasting(const std::string& reason)
{
    // Held jobs are matched by how the code starts, which takes in JobHeldUser and JobHeldAdmin;
    // the others must match whole. A code left out, such as "Resources" or "Priority", counts as
    // one that passes by itself, and Trouble then stays silent.
    return reason == "PartitionConfig" || reason == "PartitionNodeLimit" || reason == "PartitionDown"
        || reason == "PartitionInactive" || StartsWith(reason, "JobHeld") || reason == "InvalidAccount"
        || reason == "InvalidQOS" || reason == "AccountNotAllowed" || reason == "QOSNotAllowed"
        || reason == "BadConstraints" || reason == "PartitionTimeLimit" || reason == "DependencyNeverSatisfied";
}

}

std::string Status(const ClusterProgress& progress)
{
    // What overrides the counts comes first: without an answer from Slurm they may be stale, and
    // while gathering or after a requeue they would not tell the user what is going on.
    if (!progress.trouble.empty())
        return "Slurm: no answer";
    if (progress.gathering)
        return "Gathering";
    if (progress.requeued > 0)
        return "A node failed";
    // The waiting code matters only while no task has started. With 1 running and 3 pending, the
    // job is under way and the line shows how far it has got.
    if (progress.running == 0 && progress.finished == 0 && progress.pending > 0) {
        const std::string& reason = progress.waiting;
        if (reason == "Resources")
            return "Waiting for nodes";
        if (reason == "PartitionConfig" || reason == "PartitionNodeLimit" || reason == "BadConstraints")
            return "No nodes for it";
        if (reason == "PartitionDown" || reason == "PartitionInactive")
            return "Partition is down";
        if (reason == "ReqNodeNotAvail" || reason == "NodeDown")
            return "Nodes are down";
        if (reason == "BeginTime")
            return "Starts later";
        if (StartsWith(reason, "JobHeld"))
            return "Held by Slurm";
        if (StartsWith(reason, "Assoc") || StartsWith(reason, "QOS") || reason == "MaxCpuPerAccount")
            return "Waiting (limits)";
        if (reason == "InvalidAccount" || reason == "InvalidQOS" || reason == "AccountNotAllowed")
            return "Slurm refuses it";
        return "Waiting in queue";
    }
    char text[64];
    // A count of frames is preferred to one of tasks. A single task has no useful fraction, so it
    // gets a word instead: "Rendering" until it has finished.
    if (progress.frames > 0)
        std::snprintf(text, sizeof text, "Frames %d/%d", progress.framesDone, progress.frames);
    else if (progress.tasks == 1)
        std::snprintf(text, sizeof text, "%s", progress.finished > 0 ? "Rendered" : "Rendering");
    else
        std::snprintf(text, sizeof text, "Bands %d of %d", progress.finished, progress.tasks);
    return text;
}

std::string Reason(const std::string& reason)
{
    if (reason == "Resources")
        return "there are no free nodes for it yet";
    if (reason == "Priority")
        return "other jobs come first";
    if (reason == "PartitionConfig" || reason == "PartitionNodeLimit")
        return "the partition has no nodes that can run it";
    if (reason == "BadConstraints")
        return "no node has what it asks for";
    if (reason == "PartitionDown")
        return "the partition is down";
    if (reason == "PartitionInactive")
        return "the partition takes no jobs";
    if (reason == "PartitionTimeLimit")
        return "it asks for more time than the partition gives";
    if (reason == "ReqNodeNotAvail" || reason == "NodeDown")
        return "the nodes it needs are down or reserved";
    if (reason == "BeginTime")
        return "it may start only later";
    // Must stand before the test for "JobHeld", which this code also matches; otherwise users
    // would be told that the administrators hold a job they can release themselves.
    if (reason == "JobHeldUser")
        return "it is held (scontrol release lets it go)";
    if (StartsWith(reason, "JobHeld"))
        return "the cluster's administrators hold it";
    // Many different limits start this way, so Slurm's own code goes along in brackets to tell
    // which one it is.
    if (StartsWith(reason, "Assoc") || StartsWith(reason, "QOS"))
        return "your share of the cluster is in use (Slurm: " + reason + ")";
    if (reason == "InvalidAccount" || reason == "AccountNotAllowed")
        return "Slurm does not let your account use the partition";
    if (reason == "InvalidQOS" || reason == "QOSNotAllowed")
        return "Slurm does not let it have its quality of service";
    if (reason == "DependencyNeverSatisfied")
        return "the job it waits for failed";
    return "Slurm says " + reason;
}

std::string Trouble(const ClusterProgress& progress, const std::string& jobId)
{
    // One task running or finished is enough to show that the job can start, so there is no alert
    // even if others wait for a lasting reason. With 4 pending, none started and "PartitionDown",
    // the alert is given; with "Resources" it is not.
    if (progress.running > 0 || progress.finished > 0 || progress.pending == 0 || !Lasting(progress.waiting))
        return {};
    return "The cluster job " + jobId + " cannot start: " + Reason(progress.waiting) + " (Slurm: " + progress.waiting
        + "). It waits in Slurm's queue until it is stopped with Stop!, or until the cluster changes.";
}

}
