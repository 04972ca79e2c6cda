#pragma once

#include "kit/support/SupportDefs.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The program's note of a cluster job it sent, kept in a folder of the
// user's settings until the job is over: its folder, Slurm's ids of its
// tasks and of its gathering step, and its scene. A job outlives the
// program when the user quits with "Keep it running", or when the program
// ends otherwise; at the next start the note says what became of it.
//
// A running program holds each note of its own jobs locked (flock), so
// that another copy of the program, started meanwhile, leaves those jobs to
// it; a program that ended, however it ended, holds none any more.
class JobRecord {
public:
    struct Content {
        std::string folder;      // the job's folder
        std::string jobId;       // the array job
        std::string gathererId;  // its gathering step; empty when there is none
        std::string scene;
    };

    ~JobRecord();
    JobRecord(const JobRecord&) = delete;
    JobRecord& operator=(const JobRecord&) = delete;

    // Writes a new note into folder (made when missing), held by the object.
    static std::unique_ptr<JobRecord> Create(const std::string& folder, const Content& content, std::string* problem);
    // Takes a note an earlier run left; nothing when another program holds
    // it, or it is no note of this program's (it is then removed).
    static std::unique_ptr<JobRecord> Adopt(const std::string& path);
    // The notes in the folder, held or not.
    static std::vector<std::string> List(const std::string& folder);

    const Content& Contents() const { return m_content; }
    const std::string& Path() const { return m_path; }
    // The job is over: the note goes.
    void Remove();

    static std::string Text(const Content& content);
    static std::optional<Content> Parse(const std::string& text);

    static constexpr const char* Kind = "scenecaster-record 1";
    static constexpr const char* Suffix = ".job";

private:
    JobRecord(std::string path, int descriptor, Content content);

    std::string m_path;
    int m_descriptor = -1;
    Content m_content;
};
