/*
 * Keeps one small file per cluster job and uses an flock on it as the sign that a running program
 * owns the job. Create writes the keyed text under a temporary name, locks it and renames it; List
 * finds such files, and Adopt locks and parses one that no one holds. Either way the object owns
 * the open descriptor, and with it the lock, until it is destroyed. The file itself outlives the
 * object unless Remove is called.
 */
#include "cluster/JobRecord.h"

#include "cluster/KeyedText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The one place a note is locked: flock, without waiting. Its error is the
// call's, named.
status_t LockWithoutWaiting(int descriptor, std::string* problem)
{
    // flock is retried only when a signal interrupted it. A lock held elsewhere comes back at once
    // as B_BUSY, and problem may be null when the caller wants no words.
    for (;;) {
        if (flock(descriptor, LOCK_EX | LOCK_NB) == 0)
            return B_OK;
        if (errno == EINTR)
            continue;
        if (problem != nullptr)
            *problem = std::string("flock: ") + std::strerror(errno);
        return errno == EWOULDBLOCK ? B_BUSY : B_FROM_POSIX_ERROR(errno);
    }
}

std::string RandomName()
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device source;
    // Both ends of the range are included: the array has 36 characters and a closing NUL, so
    // sizeof is 37 and the last index is 35.
    std::uniform_int_distribution<size_t> pick(0, sizeof Letters - 2);
    std::string name;
    for (int i = 0; i < 12; ++i)
        name += Letters[pick(source)];
    return name;
}

// An empty text is refused too, which is why Parse checks for an empty gatherer separately. "4711"
// passes, "4711_2" does not.
bool AllDigits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}

JobRecord::JobRecord(std::string path, int descriptor, Content content)
    : m_path(std::move(path))
    , m_descriptor(descriptor)
    , m_content(std::move(content))
{
}

// Closing the descriptor releases the lock but leaves the file, so a later run can adopt the job.
JobRecord::~JobRecord()
{
    if (m_descriptor >= 0)
        close(m_descriptor);
}

// The keys here must match those Parse asks for, since Parse refuses a note that lacks one of
// them.
std::string JobRecord::Text(const Content& content)
{
    KeyedText text(Kind);
    text.Add("folder", content.folder);
    text.Add("job", content.jobId);
    text.Add("gatherer", content.gathererId);
    text.Add("scene", content.scene);
    return text.Text();
}

std::optional<JobRecord::Content> JobRecord::Parse(const std::string& text)
{
    std::optional<KeyedText> parsed = KeyedText::Parse(Kind, text);
    if (!parsed)
        return std::nullopt;
    Content content;
    // A missing key and an empty value differ: the gatherer's line must be there, though its value
    // may be empty.
    std::optional<std::string> folder = parsed->Value("folder");
    std::optional<std::string> job = parsed->Value("job");
    std::optional<std::string> gatherer = parsed->Value("gatherer");
    std::optional<std::string> scene = parsed->Value("scene");
    // Only a job folder of this program's, by its full path, is ever looked
    // into or removed.
    if (!folder || !job || !gatherer || !scene || folder->empty() || folder->front() != '/'
        || fs::path(*folder).filename().string().rfind(".scenecaster-job-", 0) != 0 || !AllDigits(*job)
        || (!gatherer->empty() && !AllDigits(*gatherer))) {
        return std::nullopt;
    }
    content.folder = *folder;
    content.jobId = *job;
    content.gathererId = *gatherer;
    content.scene = *scene;
    return content;
}

// problem must not be null, and should come in empty: the write error below is only put in when
// nothing is there yet.
std::unique_ptr<JobRecord> JobRecord::Create(const std::string& folder, const Content& content, std::string* problem)
{
    std::error_code error;
    fs::create_directories(folder, error);
    std::string text = Text(content);
    for (int attempt = 0; attempt < 20; ++attempt) {
        // Written and locked under a name List passes over, then renamed:
        // another program never sees the note before it is whole and held.
        std::string path = folder + "/" + RandomName() + Suffix;
        std::string partial = path + ".part";
        // rename would silently replace a note of the same name, so a taken name costs an attempt
        // and another is drawn.
        if (fs::exists(path, error))
            continue;
        // O_EXCL makes the partial file this call's alone. O_CLOEXEC keeps the descriptor from
        // programs started later, which would otherwise hold the lock on after this one ended.
        int descriptor = open(partial.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (descriptor < 0 && errno == EEXIST)
            continue;
        if (descriptor < 0) {
            *problem = "open " + partial + ": " + std::strerror(errno);
            return nullptr;
        }
        // The order matters: lock, write, then rename. The lock belongs to the open file and not
        // to its name, so it survives the rename. A short write counts as a failure.
        bool written = LockWithoutWaiting(descriptor, problem) == B_OK
            && write(descriptor, text.data(), text.size()) == static_cast<ssize_t>(text.size())
            && rename(partial.c_str(), path.c_str()) == 0;
        if (!written) {
            // A failed lock has already left its own message, which is kept.
            if (problem->empty())
                *problem = "writing " + path + ": " + std::strerror(errno);
            close(descriptor);
            unlink(partial.c_str());
            return nullptr;
        }
        return std::unique_ptr<JobRecord>(new JobRecord(path, descriptor, content));
    }
    *problem = "no free name for a note in " + folder;
    return nullptr;
}

// The lock is taken before the text is read, so a note in use is neither read nor removed. Callers
// can't tell a busy note from a bad one: both give null.
std::unique_ptr<JobRecord> JobRecord::Adopt(const std::string& path)
{
    // O_NOFOLLOW makes the open fail when the path's last part is a symbolic link.
    int descriptor = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0)
        return nullptr;
    if (LockWithoutWaiting(descriptor, nullptr) != B_OK) {
        close(descriptor);
        return nullptr;
    }
    std::string text(KeyedText::MaxBytes, '\0');
    ssize_t count = read(descriptor, text.data(), text.size());
    text.resize(count > 0 ? static_cast<size_t>(count) : 0);
    std::optional<Content> content = Parse(text);
    if (!content) {
        // Half a note (the program ended while it wrote it) or none of ours.
        unlink(path.c_str());
        close(descriptor);
        return nullptr;
    }
    return std::unique_ptr<JobRecord>(new JobRecord(path, descriptor, std::move(*content)));
}

std::vector<std::string> JobRecord::List(const std::string& folder)
{
    std::vector<std::string> paths;
    std::error_code error;
    // The error code forms keep this from throwing; a missing folder simply gives an empty list.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        std::string leaf = entry->path().filename().string();
        // A name that is nothing but the suffix is passed over, and so is "x.job.part", which ends
        // otherwise.
        if (leaf.size() > std::strlen(Suffix) && leaf.ends_with(Suffix))
            paths.push_back(entry->path().string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Clearing the path makes a second call do nothing. The lock stays held until the object goes, and
// Contents stays readable, but Path is empty from here on.
void JobRecord::Remove()
{
    if (!m_path.empty())
        unlink(m_path.c_str());
    m_path.clear();
}
