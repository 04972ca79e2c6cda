#include "cluster/SlurmReport.h"

#include <charconv>

namespace SlurmReport {

namespace {

// Slurm's own limit on array task ids is far below this; a range beyond it
// is not a job of ours and is not spelt out.
constexpr int32 LargestTaskId = 1000000;

bool ReadNumber(std::string_view text, int32* number)
{
    if (text.empty())
        return false;
    auto read = std::from_chars(text.data(), text.data() + text.size(), *number);
    return read.ec == std::errc() && read.ptr == text.data() + text.size() && *number >= 0
        && *number <= LargestTaskId;
}

std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        pieces.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return pieces;
        start = end + 1;
    }
}

// The value of " Name=" in a record of scontrol -o: up to the next blank.
// The first such field is Slurm's: the fields that hold a user's text (the
// command's and the folders' paths) come after JobState, Reason and ExitCode.
std::string Field(const std::string& record, const char* name)
{
    std::string key = std::string(" ") + name + "=";
    size_t at = (" " + record).find(key);
    if (at == std::string::npos)
        return {};
    size_t start = at + key.size() - 1;
    size_t end = record.find(' ', start);
    return record.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}

std::vector<int32> ParseTaskIds(const std::string& text)
{
    std::vector<int32> ids;
    std::string_view list = text;
    if (list.size() >= 2 && list.front() == '[' && list.back() == ']')
        list = list.substr(1, list.size() - 2);
    // "%N" limits how many run at once; it names no task.
    if (size_t throttle = list.find('%'); throttle != std::string_view::npos)
        list = list.substr(0, throttle);
    for (std::string_view piece : Split(list, ',')) {
        int32 step = 1;
        if (size_t colon = piece.find(':'); colon != std::string_view::npos) {
            if (!ReadNumber(piece.substr(colon + 1), &step) || step == 0)
                return {};
            piece = piece.substr(0, colon);
        }
        int32 first = 0;
        int32 last = 0;
        size_t dash = piece.find('-');
        if (dash == std::string_view::npos) {
            if (!ReadNumber(piece, &first))
                return {};
            last = first;
        } else if (!ReadNumber(piece.substr(0, dash), &first) || !ReadNumber(piece.substr(dash + 1), &last)
            || last < first) {
            return {};
        }
        for (int64 id = first; id <= last; id += step)
            ids.push_back(static_cast<int32>(id));
    }
    return ids;
}

std::vector<QueueRecord> ParseQueue(const std::string& text)
{
    std::vector<QueueRecord> records;
    for (std::string_view line : Split(text, '\n')) {
        std::vector<std::string_view> fields = Split(line, '|');
        if (fields.size() < 3)
            continue;
        QueueRecord record;
        record.tasks = ParseTaskIds(std::string(fields[0]));
        if (record.tasks.empty())
            continue;
        record.state = fields[1];
        // The reason is the last field, and may hold the separator itself.
        record.reason = line.substr(fields[0].size() + fields[1].size() + 2);
        records.push_back(std::move(record));
    }
    return records;
}

std::vector<TaskRecord> ParseJobRecords(const std::string& text)
{
    std::vector<TaskRecord> records;
    for (std::string_view line : Split(text, '\n')) {
        std::string record(line);
        if (record.rfind("JobId=", 0) != 0)
            continue;
        TaskRecord task;
        task.tasks = ParseTaskIds(Field(record, "ArrayTaskId"));
        if (task.tasks.empty())
            continue;
        task.state = Field(record, "JobState");
        task.reason = Field(record, "Reason");
        task.exitCode = Field(record, "ExitCode");
        records.push_back(std::move(task));
    }
    return records;
}

std::string TaskRecord::Words() const
{
    std::string words = "JobState=" + state + " Reason=" + reason;
    if (!exitCode.empty())
        words += " ExitCode=" + exitCode;
    return words;
}

bool UnknownJob(const std::string& errors)
{
    return errors.find("Invalid job id specified") != std::string::npos;
}

}
