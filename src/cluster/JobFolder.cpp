/*
 * Makes, reads and empties the folder tree of one cluster job: a folder of the job's own and,
 * inside it, task-0, task-1 and so on. An object holds nothing but the path, which Create or At
 * sets. While the path is empty, reading a job file gives nothing, WriteJobFile answers B_NO_INIT
 * and the removals do nothing, whereas TaskFolder and TaskFile only put strings together. File
 * system calls report through error codes, and the removing methods drop those.
 */
#include "cluster/JobFolder.h"

#include "kit/storage/FindDirectory.h"
#include "kit/storage/Path.h"
#include "kit/support/Errors.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

status_t StatusOf(const std::error_code& error)
{
    return error ? B_FROM_POSIX_ERROR(error.value()) : B_OK;
}

// A small file's text, up to the limit; nothing when it cannot be read.
std::optional<std::string> ReadSmallFile(const std::string& path, size_t limit)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    // The whole limit is set aside first and cut to gcount() after the read. A file shorter than
    // the limit makes read() fail at its end, but the bytes counted are still valid; an empty file
    // gives an empty string, not nothing.
    std::string text(limit, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(file.gcount()));
    return text;
}

bool EndsWith(const std::string& text, const std::string& end)
{
    // The sizes are compared first because the subtraction is unsigned and would wrap for a text
    // shorter than the end.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}

status_t JobFolder::Create(const std::string& outputFolder, int32 tasks, std::string* problem)
{
    std::error_code error;
    fs::path parent(outputFolder);
    if (!fs::is_directory(parent, error)) {
        *problem = "The output folder " + outputFolder + " is not a folder on this computer.";
        return error ? StatusOf(error) : B_NOT_A_DIRECTORY;
    }
    // A fresh name each time, and a folder found is never taken; only this
    // user, whose tasks write into it, may enter it.
    BPath made;
    if (status_t created = create_private_directory(outputFolder.c_str(), LeafPrefix, &made); created != B_OK) {
        *problem = "The job's folder cannot be made in " + outputFolder + ": " + status_text(created) + ".";
        return created;
    }
    m_path = made.Path();
    for (int32 task = 0; task < tasks; ++task) {
        // The call answers false without an error when the folder is there already, hence the
        // B_FILE_EXISTS below.
        if (!fs::create_directory(TaskFolder(task), error)) {
            *problem = "The folder of task " + std::to_string(task) + " cannot be made in " + m_path + ": "
                + error.message() + ".";
            // Remove works from m_path, so the path may be cleared only after it.
            Remove();
            m_path.clear();
            return error ? StatusOf(error) : B_FILE_EXISTS;
        }
    }
    return B_OK;
}

JobFolder JobFolder::At(std::string path)
{
    JobFolder folder;
    folder.m_path = std::move(path);
    return folder;
}

std::string JobFolder::TaskFolder(int32 task) const
{
    return m_path + "/task-" + std::to_string(task);
}

std::string JobFolder::TaskFile(int32 task, const std::string& leaf) const
{
    return TaskFolder(task) + "/" + leaf;
}

std::optional<std::string> JobFolder::ReadTaskFile(int32 task, const std::string& leaf) const
{
    return ReadSmallFile(TaskFile(task, leaf), SmallFileLimit);
}

std::string JobFolder::FatalLeaf(const std::string& job, int32 task)
{
    return FatalPrefix + job + "-" + std::to_string(task) + ".txt";
}

bool JobFolder::IsJobFile(const std::string& leaf)
{
    return leaf == ConsoleLeaf || leaf == StatusLeaf || leaf == PartialStatusLeaf
        || leaf.rfind(FatalPrefix, 0) == 0 || EndsWith(leaf, ".pov-state");
}

std::vector<std::string> JobFolder::RenderedFiles(int32 task) const
{
    std::vector<std::string> files;
    if (m_path.empty())
        return files;
    std::error_code error;
    // A task folder that cannot be opened gives the end iterator at once, and so an empty list.
    // Each entry's type check has an error code of its own, so one unreadable entry is skipped
    // without ending the loop.
    for (fs::directory_iterator entry(TaskFolder(task), error), end; !error && entry != end; entry.increment(error)) {
        std::error_code kind;
        if (!entry->is_regular_file(kind) || IsJobFile(entry->path().filename().string()))
            continue;
        files.push_back(entry->path().string());
    }
    // Directory order is unspecified; sorting makes the image that KeepBands takes first
    // repeatable. The order is by characters, so a10.png comes before a9.png.
    std::sort(files.begin(), files.end());
    return files;
}

void JobFolder::Remove() const
{
    if (m_path.empty())
        return;
    std::error_code error;
    fs::remove_all(m_path, error);
}

std::optional<std::string> JobFolder::ReadJobFile(const std::string& leaf) const
{
    if (m_path.empty())
        return std::nullopt;
    return ReadSmallFile(m_path + "/" + leaf, SmallFileLimit);
}

status_t JobFolder::WriteJobFile(const std::string& leaf, const std::string& text) const
{
    if (m_path.empty())
        return B_NO_INIT;
    std::string path = m_path + "/" + leaf;
    std::string partial = path + ".part";
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Flushing before the check brings out write errors that the buffer would hide until the
        // file closes. The block then closes the file before the rename.
        file.flush();
        if (!file)
            return B_IO_ERROR;
    }
    std::error_code error;
    fs::rename(partial, path, error);
    if (error) {
        fs::remove(partial, error);
        return B_IO_ERROR;
    }
    return B_OK;
}

bool JobFolder::HasJobFile(const std::string& leaf) const
{
    std::error_code error;
    return !m_path.empty() && fs::is_regular_file(m_path + "/" + leaf, error);
}

bool JobFolder::Exists() const
{
    std::error_code error;
    return !m_path.empty() && fs::is_directory(m_path, error);
}

void JobFolder::RemoveAllBut(const std::string& keep) const
{
    if (m_path.empty())
        return;
    std::error_code error;
    // The entries are collected before any is removed, since it is unspecified whether a running
    // iterator notices removals.
    std::vector<fs::path> entries;
    for (fs::directory_iterator entry(m_path, error), end; !error && entry != end; entry.increment(error)) {
        if (entry->path().filename() != keep)
            entries.push_back(entry->path());
    }
    for (const fs::path& entry : entries)
        fs::remove_all(entry, error);
}
