/*
 * Writes a job's outcome as keyed text and reads it back, all or nothing; a field added to one
 * function needs its counterpart in the other.
 */
#include "cluster/JobOutcomeFile.h"

#include "cluster/KeyedText.h"

#include <climits>

namespace JobOutcomeFile {

std::string Text(const ClusterOutcome& outcome)
{
    KeyedText text(Kind);
    text.Add("status", outcome.status);
    text.Add("task", outcome.task);
    text.Add("task-name", outcome.taskName);
    text.Add("text", outcome.text);
    text.Add("message", outcome.message);
    return text.Text();
}

std::optional<ClusterOutcome> Parse(const std::string& content)
{
    std::optional<KeyedText> text = KeyedText::Parse(Kind, content);
    if (!text)
        return std::nullopt;
    std::optional<int64> status = text->Number("status");
    std::optional<int64> task = text->Number("task");
    std::optional<std::string> taskName = text->Value("task-name");
    std::optional<std::string> words = text->Value("text");
    std::optional<std::string> message = text->Value("message");
    // Every key must be there, but its text may be empty, as the task's name is when the outcome
    // concerns no task. That case also has task -1, the lowest number let through. Both numbers
    // are checked while still 64 bits wide, before the casts.
    if (!status || !task || !taskName || !words || !message || *status < INT32_MIN || *status > INT32_MAX
        || *task < -1 || *task > INT32_MAX) {
        return std::nullopt;
    }
    ClusterOutcome outcome;
    outcome.status = static_cast<status_t>(*status);
    outcome.task = static_cast<int32>(*task);
    outcome.taskName = *taskName;
    outcome.text = *words;
    outcome.message = *message;
    return outcome;
}

}
