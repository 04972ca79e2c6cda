#pragma once

#include "image/BandFile.h"
#include "cluster/ClusterRequest.h"

#include "kit/support/SupportDefs.h"

#include <string>

// How far a cluster job has got, as of the last look.
struct ClusterProgress {
    int32 tasks = 0;
    int32 pending = 0;   // waiting in Slurm's queue
    int32 running = 0;   // started on a node (or ending there)
    int32 finished = 0;  // ended, well or not
    int32 failed = 0;    // of those, ended otherwise than with POV-Ray's 0
    // An animation's frames, and those rendered; 0 and 0 for a still.
    int32 frames = 0;
    int32 framesDone = 0;
    // Slurm's reason why tasks still wait ("Resources", "Priority",
    // "PartitionDown"...); empty when none waits for a reason.
    std::string waiting;
    // Slurm's words when its commands failed at the last look (a
    // controller that does not answer); the job is looked at again.
    std::string trouble;
    // Tasks that ran and wait again: Slurm queued them anew after their
    // node failed.
    int32 requeued = 0;
    // Every task has ended, and the gathering step lands the images.
    bool gathering = false;
};

// How a cluster job ended.
struct ClusterOutcome {
    // B_OK when every task's POV-Ray ended with 0; POV-Ray's exit status for
    // a task where it failed; B_ERROR when Slurm refused the job or ended a
    // task; B_INTERRUPTED when the job was cancelled.
    status_t status = B_OK;
    // The task the outcome is about (the first that failed), or -1.
    int32 task = -1;
    // "Task 3 (frames 13 to 16)", or empty.
    std::string taskName;
    // What POV-Ray or Slurm said: POV-Ray's fatal-error text (its console's
    // last lines when it left none), or Slurm's words.
    std::string text;
    // The sentence for the user: the task's name and the text, or why the
    // job could not be sent. Empty for success and for a cancelled job,
    // unless Slurm did not end a cancelled job in time.
    std::string message;
};

