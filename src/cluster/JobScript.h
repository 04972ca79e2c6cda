#pragma once

#include "kit/support/SupportDefs.h"

#include <string>
#include <vector>

// The shell script of a cluster job, for /bin/sh on the nodes. Slurm runs
// the same script for every task of the array and tells it which task it is
// in $SLURM_ARRAY_TASK_ID; the script picks that task's folder and POV-Ray
// arguments from a case the program spelled out, so a task computes nothing
// from outside input. Every value is written in single quotes, where the
// shell takes every byte as it stands (blanks, quotes, "$(...)", backticks,
// ";", line ends): each reaches POV-Ray as one argument, and nothing in a
// file name is ever run.
//
// Each task changes into its folder (or ends with FolderUnreachable when its
// node cannot reach it), writes its console there, changes into the scene's
// folder, and runs POV-Ray with its fatal-error file named after the job and
// the task. POV-Ray is not exec'd: the shell waits for it, then writes the
// status file (in one rename, so it is never read half-written) and exits
// with POV-Ray's status, so that Slurm's own record agrees. When Slurm ends
// a task it signals all of its processes; the shell catches the signal and
// still waits for POV-Ray, so a task has left Slurm's queue only once its
// POV-Ray has ended (Slurm's linuxproc tracking would not wait for it), and
// its status says it was signalled. A task that Slurm had to kill leaves no
// status file at all.
//
// POV-Ray renders with as many threads as Slurm gave the task CPUs
// ($SLURM_CPUS_PER_TASK, which --cpus-per-task sets; else the CPUs the task
// has on its node), passed before the task's own arguments so that a +WT of
// the user's still wins.
class JobScript {
public:
    // povRay: the program, a bare name for the node's PATH, or a path.
    JobScript(std::string povRay, std::string sceneFolder);

    // A task's folder and POV-Ray's arguments for it, but for the fatal
    // file, which the script adds.
    void AddTask(int32 index, std::string folder, std::vector<std::string> arguments);
    std::string Text() const;

    // The text in single quotes for the POSIX shell: a quote inside is
    // closed, given escaped and reopened ('\'').
    static std::string Quoted(const std::string& text);

    // The script of the job's gathering step: runs the gatherer on the
    // job's folder, or, when the node has no such program, says so in the
    // folder (JobFolder::GatherLogLeaf) for the program to tell.
    static std::string GatherText(const std::string& gatherer, const std::string& folder, const std::string& jobId);

    // The status file: "povray <status>" after POV-Ray ended, followed by
    // SignalledWord when the task was signalled meanwhile; or
    // NoSceneFolderWord when the node could not enter the scene's folder.
    static constexpr const char* PovRayWord = "povray";
    static constexpr const char* SignalledWord = "signalled";
    static constexpr const char* NoSceneFolderWord = "no-scene-folder";
    // The task's exit status when its node cannot reach the task's folder
    // (nothing can be written there then), and when it cannot reach the
    // scene's folder.
    static constexpr int32 FolderUnreachable = 90;
    static constexpr int32 SceneFolderUnreachable = 91;

private:
    struct Task {
        int32 index;
        std::string folder;
        std::vector<std::string> arguments;
    };

    std::string m_povRay;
    std::string m_sceneFolder;
    std::vector<Task> m_tasks;
};
