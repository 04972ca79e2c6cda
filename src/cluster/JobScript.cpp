/*
 * Builds two shell scripts as plain text; nothing is run here. AddTask collects what Text later
 * spells out as one case branch per task, and GatherText stands alone and needs no object. Values
 * from outside go through Quoted before they enter a script, while the shell's own variables stay
 * in double quotes so that they expand at run time.
 */
#include "cluster/JobScript.h"

#include "cluster/JobFolder.h"

JobScript::JobScript(std::string povRay, std::string sceneFolder)
    : m_povRay(std::move(povRay))
    , m_sceneFolder(std::move(sceneFolder))
{
}

// The index becomes the branch's label and must be the array index Slurm hands the task; of two
// equal ones the shell would take the first.
void JobScript::AddTask(int32 index, std::string folder, std::vector<std::string> arguments)
{
    m_tasks.push_back({ index, std::move(folder), std::move(arguments) });
}

// "it's" becomes 'it'\''s'. An empty text becomes '', which the shell still passes as an argument
// of its own.
std::string JobScript::Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char byte : text) {
        if (byte == '\'')
            quoted += "'\\''";
        else
            quoted += byte;
    }
    quoted += '\'';
    return quoted;
}

// The steps build on each other: the branch sets folder and the arguments, the console is opened
// by a relative name inside that folder, and only then does the shell move to the scene's folder.
std::string JobScript::Text() const
{
    std::string text =
        "#!/bin/sh\n"
        "# Scenecaster's render job: each task of the array renders its own part\n"
        "# into a folder of its own. Every value is quoted as it stands.\n"
        "job=$SLURM_ARRAY_JOB_ID\n"
        "task=$SLURM_ARRAY_TASK_ID\n"
        "case $job in\n"
        "'' | *[!0-9]*)\n"
        "    echo 'scenecaster: this script runs as a task of a Slurm array job' >&2\n"
        "    exit 2\n"
        "    ;;\n"
        "esac\n"
        "case $task in\n";
    for (const Task& task : m_tasks) {
        text += std::to_string(task.index) + ")\n";
        text += "    folder=" + Quoted(task.folder) + "\n";
        // "set --" replaces the script's positional parameters, which "$@" hands to POV-Ray
        // further down with each argument kept whole.
        text += "    set --";
        for (const std::string& argument : task.arguments)
            text += " " + Quoted(argument);
        text += "\n    ;;\n";
    }
    text +=
        "*)\n"
        "    echo \"scenecaster: this job has no task $task\" >&2\n"
        "    exit 2\n"
        "    ;;\n"
        "esac\n";
    text += "cd \"$folder\" 2>/dev/null || exit " + std::to_string(FolderUnreachable) + "\n";
    // exec with only redirections keeps the shell running and sends all later output, POV-Ray's
    // included, to the console file.
    text += std::string("exec >") + JobFolder::ConsoleLeaf + " 2>&1\n";
    // Slurm signals every process of the task when it ends it; the shell
    // notes the signal and goes on waiting until POV-Ray has ended too.
    // The CPUs Slurm gave the task, as POV-Ray's threads.
    text += "threads=${SLURM_CPUS_PER_TASK:-${SLURM_CPUS_ON_NODE:-}}\n";
    // Anything but a positive number empties threads, and the ${threads:+...} below then adds no
    // +WT at all; with 8 it adds +WT8.
    text += "case $threads in '' | *[!0-9]* | 0) threads= ;; esac\n";
    text += "signalled=\n";
    text += "trap 'signalled=yes' TERM INT HUP\n";
    text += "if cd " + Quoted(m_sceneFolder) + "; then\n";
    // POV-Ray runs in the background because a shell puts off its trap while a foreground command
    // runs; the wait builtin can be interrupted.
    text += "    " + Quoted(m_povRay) + " ${threads:+\"+WT$threads\"} \"$@\" \"+GF" + JobFolder::FatalPrefix
        + "$job-$task.txt\" &\n";
    text += "    pid=$!\n";
    text += "    while :; do\n";
    text += "        wait \"$pid\"\n";
    text += "        status=$?\n";
    // A signal that the shell catches ends its wait early; POV-Ray is
    // then still there, and is waited for again.
    text += "        kill -0 \"$pid\" 2>/dev/null || break\n";
    text += "    done\n";
    // Gives "povray 0" after a clean end, or "povray 143 signalled" when the trap ran and POV-Ray
    // died of TERM (128 + 15).
    text += std::string("    result=\"") + PovRayWord + " $status${signalled:+ " + SignalledWord + "}\"\n";
    text += "else\n";
    text += "    status=" + std::to_string(SceneFolderUnreachable) + "\n";
    text += std::string("    result=") + NoSceneFolderWord + "\n";
    text += "fi\n";
    // The shell stands in the scene's folder by now, so the task's folder must be a full path. The
    // && keeps a status that could not be written from being renamed into place.
    text += std::string("printf '%s\\n' \"$result\" >\"$folder/") + JobFolder::PartialStatusLeaf + "\" &&\n";
    text += std::string("    mv -f \"$folder/") + JobFolder::PartialStatusLeaf + "\" \"$folder/" + JobFolder::StatusLeaf
        + "\"\n";
    text += "exit \"$status\"\n";
    return text;
}

// When the gatherer can run, exec puts it in the shell's place, so the step's exit status is the
// gatherer's own.
std::string JobScript::GatherText(const std::string& gatherer, const std::string& folder, const std::string& jobId)
{
    std::string text =
        "#!/bin/sh\n"
        "# Scenecaster's gathering step: once the render's tasks have ended, the\n"
        "# gatherer moves their images beside the scene and removes the job's folder.\n";
    text += "gatherer=" + Quoted(gatherer) + "\n";
    text += "folder=" + Quoted(folder) + "\n";
    text += "if [ ! -x \"$gatherer\" ]; then\n";
    text += "    printf 'scenecaster: %s is not on node %s\\n' \"$gatherer\" \"$(hostname)\" >\"$folder/"
        + std::string(JobFolder::GatherLogLeaf) + "\"\n";
    text += "    exit 1\n";
    text += "fi\n";
    text += "exec \"$gatherer\" \"$folder\" " + Quoted(jobId) + "\n";
    return text;
}
