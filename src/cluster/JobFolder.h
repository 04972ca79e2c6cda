#pragma once

#include "kit/support/SupportDefs.h"

#include <optional>
#include <string>
#include <vector>

// The hidden folder a cluster job renders into, inside the output folder,
// with one folder of its own for each task. POV-Ray writes its state file
// (<scene>.pov-state), its fatal-error file and, for a still, the image
// itself under the same names in every task, so tasks that shared a folder
// would write over each other's files; in folders of their own they cannot.
//
// A task's folder holds what POV-Ray writes, the task's console
// ("console.txt": POV-Ray's standard error and standard output), and the
// status file the job script writes when POV-Ray has ended ("status").
//
// Beside the tasks' folders: the job's description for its gatherer
// ("job"), a mark that the user cancelled the job ("cancelled"), the
// gathering step's own complaint when the gatherer could not be run on its
// node ("gather.txt"), and, once the gatherer has been, the outcome of a job
// that failed ("outcome"). A job whose images all landed leaves no folder.
class JobFolder {
public:
    JobFolder() = default;

    // Makes a new folder in outputFolder, under a name of its own, and the
    // tasks' folders in it; on failure nothing is left and problem says why.
    status_t Create(const std::string& outputFolder, int32 tasks, std::string* problem);
    // The folder of a job made earlier, by this process or another.
    static JobFolder At(std::string path);
    // The folder, empty before Create.
    const std::string& Path() const { return m_path; }
    std::string TaskFolder(int32 task) const;
    std::string TaskFile(int32 task, const std::string& leaf) const;
    // The first SmallFileLimit bytes of a task's file; nothing when it
    // cannot be read (it is not there yet, or no longer).
    std::optional<std::string> ReadTaskFile(int32 task, const std::string& leaf) const;

    // The job's own files beside the tasks' folders: read (the first
    // SmallFileLimit bytes; nothing when it is not there), and written whole
    // through a file beside it and a rename, so no reader meets half a file.
    std::optional<std::string> ReadJobFile(const std::string& leaf) const;
    status_t WriteJobFile(const std::string& leaf, const std::string& text) const;
    bool HasJobFile(const std::string& leaf) const;
    // Whether the folder is still there; a job that landed leaves none.
    bool Exists() const;
    // Removes the tasks' folders and every file of the job but keep.
    void RemoveAllBut(const std::string& keep) const;

    // The files POV-Ray left in a task's folder: its images and any stream
    // file it was asked for, but not the job's own files and not POV-Ray's
    // state file, which it leaves behind when it is killed.
    std::vector<std::string> RenderedFiles(int32 task) const;
    // Removes the folder with everything in it; nothing when none was made.
    // The object keeps its paths, so it may be called while another thread
    // reads the tasks' files (which then simply fail to open).
    void Remove() const;

    static constexpr size_t SmallFileLimit = 65536;
    static constexpr const char* LeafPrefix = ".scenecaster-job-";
    static constexpr const char* ConsoleLeaf = "console.txt";
    static constexpr const char* StatusLeaf = "status";
    static constexpr const char* PartialStatusLeaf = "status.part";
    static constexpr const char* ManifestLeaf = "job";
    static constexpr const char* CancelledLeaf = "cancelled";
    static constexpr const char* GatherLogLeaf = "gather.txt";
    static constexpr const char* OutcomeLeaf = "outcome";
    // Each task's fatal-error file is FatalPrefix<job>-<task>.txt, a bare
    // name as POV-Ray wants it, in the task's folder beside its images.
    static constexpr const char* FatalPrefix = ".scenecaster-fatal-";
    static std::string FatalLeaf(const std::string& job, int32 task);

private:
    static bool IsJobFile(const std::string& leaf);

    std::string m_path;
};
