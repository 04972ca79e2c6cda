#include "render/PovRayConsole.h"

#include "base/Messages.h"
#include "kit/app/Message.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Reads "Rendered N of M pixels (P%)"; false for any other text.
bool ParseRendered(const std::string& text, long* pixels, long* total, long* percent)
{
    static constexpr char Lead[] = "Rendered ";
    size_t at = text.find(Lead);
    if (at == std::string::npos)
        return false;
    const char* cursor = text.c_str() + at + sizeof Lead - 1;
    char* end = nullptr;
    *pixels = std::strtol(cursor, &end, 10);
    if (end == cursor || std::string_view(end).substr(0, 4) != " of ")
        return false;
    cursor = end + 4;
    *total = std::strtol(cursor, &end, 10);
    if (end == cursor || std::string_view(end).substr(0, 9) != " pixels (")
        return false;
    cursor = end + 9;
    *percent = std::strtol(cursor, &end, 10);
    return end != cursor && *end == '%';
}

}

PovRayConsole::PovRayConsole(kit::Messenger progress)
    : progress(std::move(progress))
{
}

void PovRayConsole::Feed(const char* data, size_t length)
{
    // First of all the bytes go where they always went.
    std::fwrite(data, 1, length, stderr);
    std::lock_guard guard(mutex);
    for (size_t i = 0; i < length; ++i)
        Put(data[i]);
}

void PovRayConsole::Put(char c)
{
    if (c != '\n' && c != '\r') {
        if (column < line.size())
            line[column] = c;
        else
            line += c;
        ++column;
        written += c;
        return;
    }
    // Each status line ends with a carriage return, and the last of a run of
    // them is followed by a line end: what was written since the previous
    // one is a whole status.
    ReadStatus(written);
    written.clear();
    column = 0;
    if (c == '\r')
        return;
    // The status POV-Ray left standing is its last word on how far it got,
    // however soon after the previous report it came.
    if (held.percent >= 0)
        Report(held);
    linesSize += line.size() + 1;
    lines.push_back(std::move(line));
    line.clear();
    while (linesSize > TailLimit && lines.size() > 1) {
        linesSize -= lines.front().size() + 1;
        lines.pop_front();
    }
}

void PovRayConsole::ReadStatus(const std::string& text)
{
    Status status;
    if (!ParseRendered(text, &status.pixels, &status.total, &status.percent))
        return;
    if (status.percent == reportedPercent)
        return;
    bool last = status.percent >= 100;
    if (!last && std::chrono::steady_clock::now() - lastReport < ReportSpacing) {
        held = status;
        return;
    }
    Report(status);
}

void PovRayConsole::Report(const Status& status)
{
    reportedPercent = static_cast<int32>(status.percent);
    lastReport = std::chrono::steady_clock::now();
    held = Status {};
    BMessage report(ZV_RENDER_PROGRESS);
    report.AddInt32(ZV_FIELD_PERCENT, reportedPercent);
    report.AddInt32(ZV_FIELD_PIXELS, static_cast<int32>(status.pixels));
    report.AddInt32(ZV_FIELD_TOTAL, static_cast<int32>(status.total));
    progress.Send(report);
}

std::string PovRayConsole::Tail() const
{
    std::lock_guard guard(mutex);
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    text += line;
    if (text.size() > TailLimit)
        text.erase(0, text.size() - TailLimit);
    return text;
}
