/*
 * Turns the ended tasks of a job into its outcome and brings their images out of the job's folder.
 * Finish names the first task that did not succeed, then moves an animation's frames whatever the
 * tasks' fate, or a still's bands only when every task succeeded. It has to run before the job's
 * folder is removed, because the images and the failure's words are both read from there. The
 * bands it hands back lie in the output folder, and the caller joins and removes them.
 */
#include "cluster/JobHarvest.h"

#include "povray/PovRayFatalText.h"
#include "base/Trimmed.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The most of a task's console that goes into a failure's text.
constexpr size_t ConsoleTailBytes = 8192;
// This limit applies to what the byte limit let through, so whichever is reached first decides.
constexpr size_t ConsoleTailLines = 12;

}

// The members are references, so all four arguments must outlive this object; a temporary string
// passed here would dangle.
JobHarvest::JobHarvest(const ClusterPlan& plan, const JobFolder& folder, const std::string& jobId,
    const std::string& outputFolder)
    : m_plan(plan)
    , m_folder(folder)
    , m_jobId(jobId)
    , m_outputFolder(outputFolder)
{
}

ClusterOutcome JobHarvest::Finish(const std::vector<TaskState>& tasks, std::vector<BandFile>* kept) const
{
    ClusterOutcome outcome;
    std::vector<BandFile> bands;
    auto failed = std::find_if(tasks.begin(), tasks.end(), [](const TaskState& task) { return !task.Succeeded(); });
    if (failed != tasks.end()) {
        int32 index = static_cast<int32>(failed - tasks.begin());
        outcome.task = index;
        outcome.taskName = m_plan.TaskName(index);
        outcome.text = FailureText(index, *failed);
        outcome.message = outcome.taskName + ": " + outcome.text;
        // POV-Ray's own exit status is passed on only when the task has no other problem recorded.
        // A task with a problem, or without a status, gives B_ERROR.
        outcome.status = failed->problem.empty() && failed->povRayStatus ? *failed->povRayStatus : B_ERROR;
    }
    if (m_plan.Frames())
        GatherFrames();
    else if (failed == tasks.end())
        bands = KeepBands();
    // KeepBands stops at the first band it cannot keep, so the number of bands is also the index
    // of the task at fault: with 4 tasks and nothing from the third, two bands come back and the
    // outcome is about task 2.
    if (!m_plan.Frames() && failed == tasks.end() && bands.size() != tasks.size()) {
        outcome.status = B_ERROR;
        outcome.task = static_cast<int32>(bands.size());
        outcome.taskName = m_plan.TaskName(outcome.task);
        outcome.text = "POV-Ray ended well but left no image of its band.";
        outcome.message = outcome.taskName + ": " + outcome.text;
        // The bands kept so far have already left the job's folder, so removing that folder would
        // not take them along; they are deleted here.
        std::error_code error;
        for (const BandFile& band : bands)
            fs::remove(band.path, error);
        bands.clear();
    }
    *kept = std::move(bands);
    return outcome;
}

void JobHarvest::GatherFrames() const
{
    for (const ClusterTask& task : m_plan.Tasks()) {
        for (const std::string& file : m_folder.RenderedFiles(task.index)) {
            std::error_code error;
            fs::rename(file, fs::path(m_outputFolder) / fs::path(file).filename(), error);
        }
    }
}

std::vector<BandFile> JobHarvest::KeepBands() const
{
    std::vector<BandFile> bands;
    for (const ClusterTask& task : m_plan.Tasks()) {
        std::vector<std::string> files = m_folder.RenderedFiles(task.index);
        // The image, not a stream file the options may have asked for: the
        // image is named after the scene, as the first stream file is not.
        auto image = std::find_if(files.begin(), files.end(), [](const std::string& file) {
            // The choice goes by the extension alone, in lower case, and takes the first match in
            // the sorted list.
            std::string extension = fs::path(file).extension().string();
            return extension == ".png" || extension == ".tga" || extension == ".ppm" || extension == ".bmp"
                || extension == ".jpg" || extension == ".exr" || extension == ".hdr";
        });
        if (image == files.end())
            return bands;
        // Every task may use the same image name, so the job and the task's index go into the new
        // one: task 2 of job 41 turns a.png into .scenecaster-band-41-2-a.png.
        fs::path kept = fs::path(m_outputFolder)
            / (std::string(".scenecaster-band-") + m_jobId + "-" + std::to_string(task.index) + "-"
                + fs::path(*image).filename().string());
        std::error_code error;
        fs::rename(*image, kept, error);
        if (error)
            return bands;
        bands.push_back({ kept.string(), { task.first, task.last } });
    }
    return bands;
}

std::string JobHarvest::FailureText(int32 index, const TaskState& task) const
{
    // A recorded problem goes before anything POV-Ray wrote. Past this test the status has a
    // value, which the last fallback below needs.
    if (!task.problem.empty() || !task.povRayStatus)
        return task.problem;
    std::string text = FatalText(index);
    if (text.empty())
        text = ConsoleTail(index);
    if (text.empty())
        text = "POV-Ray ended with status " + std::to_string(*task.povRayStatus) + " and said nothing.";
    return text;
}

std::string JobHarvest::FatalText(int32 index) const
{
    std::string path = m_folder.TaskFile(index, JobFolder::FatalLeaf(m_jobId, index));
    std::optional<std::string> text = m_folder.ReadTaskFile(index, JobFolder::FatalLeaf(m_jobId, index));
    if (!text)
        return {};
    std::error_code error;
    // The file goes once its text is in memory, so a second call for the same task finds none and
    // FailureText turns to the console.
    fs::remove(path, error);
    // An animation's task that failed after its first frame starts its
    // file with POV-Ray's banners for appending: they are not the error.
    return Trimmed(PovRayFatalText::WithoutAppendBanners(*text));
}

// The last lines of the task's console as a terminal would leave them: of
// a line that POV-Ray rewrote with carriage returns, its last state.
std::string JobHarvest::ConsoleTail(int32 index) const
{
    std::ifstream file(m_folder.TaskFile(index, JobFolder::ConsoleLeaf), std::ios::binary);
    if (!file)
        return {};
    file.seekg(0, std::ios::end);
    std::streamoff size = file.tellg();
    // Only the end of the console is read: for 10000 bytes, start is 1808 and 8192 bytes follow. A
    // shorter file is read from 0.
    std::streamoff start = std::max<std::streamoff>(0, size - static_cast<std::streamoff>(ConsoleTailBytes));
    file.seekg(start);
    std::string text(static_cast<size_t>(size - start), '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(file.gcount()));

    std::vector<std::string> lines;
    size_t begin = 0;
    while (begin <= text.size()) {
        size_t end = text.find('\n', begin);
        std::string line = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        if (size_t back = line.find_last_of('\r'); back != std::string::npos)
            line = back + 1 < line.size() ? line.substr(back + 1) : line.substr(0, back);
        // Blank lines are dropped here, so they do not use up the line limit; the empty piece
        // after a final newline goes the same way.
        if (!Trimmed(line).empty())
            lines.push_back(line);
        if (end == std::string::npos)
            break;
        begin = end + 1;
    }
    // A tail that starts inside a line does not show its start.
    if (start > 0 && !lines.empty())
        lines.erase(lines.begin());
    size_t first = lines.size() > ConsoleTailLines ? lines.size() - ConsoleTailLines : 0;
    std::string tail;
    for (size_t i = first; i < lines.size(); ++i)
        tail += lines[i] + (i + 1 < lines.size() ? "\n" : "");
    return tail;
}
