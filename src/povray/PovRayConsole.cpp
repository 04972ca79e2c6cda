#include "povray/PovRayConsole.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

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

// Reads "Rendering frame K of N", the whole line; false for any other.
bool ParseFrame(const std::string& line, long* frame, long* frames)
{
    static constexpr char Lead[] = "Rendering frame ";
    if (!line.starts_with(Lead))
        return false;
    const char* cursor = line.c_str() + sizeof Lead - 1;
    char* end = nullptr;
    *frame = std::strtol(cursor, &end, 10);
    if (end == cursor || std::string_view(end).substr(0, 4) != " of ")
        return false;
    cursor = end + 4;
    *frames = std::strtol(cursor, &end, 10);
    return end != cursor && *end == '\0' && *frame >= 1 && *frames >= *frame;
}

// POV-Ray 3.7 starts by reading its configuration files, and says so for
// each that is missing; the user's own is missing unless one was written,
// so nearly every run says it. It is nothing to show about the run.
bool IsConfigurationNoise(const std::string& line)
{
    return line.starts_with("povray: cannot open the user configuration file ")
        || line.starts_with("povray: cannot open the system configuration file ");
}

}

PovRayConsole::PovRayConsole(ProgressSink sink)
    : m_sink(std::move(sink))
{
}

void PovRayConsole::Feed(const char* data, size_t length)
{
    // First of all the bytes go where they always went.
    std::fwrite(data, 1, length, stderr);
    std::lock_guard guard(m_mutex);
    for (size_t i = 0; i < length; ++i)
        Put(data[i]);
}

void PovRayConsole::Put(char c)
{
    if (c != '\n' && c != '\r') {
        if (m_column < m_line.size())
            m_line[m_column] = c;
        else
            m_line += c;
        ++m_column;
        m_written += c;
        return;
    }
    // Each status line ends with a carriage return, and the last of a run of
    // them is followed by a line end: what was written since the previous
    // one is a whole status.
    ReadStatus(m_written);
    m_written.clear();
    m_column = 0;
    if (c == '\r')
        return;
    // The status POV-Ray left standing is its last word on how far it got,
    // however soon after the previous report it came.
    if (m_held.percent >= 0)
        Report(m_held);
    ReadFrame(m_line);
    KeepLine(std::move(m_line));
    m_line.clear();
}

void PovRayConsole::LeaveOut(const std::string& name)
{
    std::lock_guard guard(m_mutex);
    m_leftOut = name;
}

void PovRayConsole::KeepLine(std::string line)
{
    if (IsConfigurationNoise(line))
        return;
    if (!m_leftOut.empty()) {
        // POV-Ray repeats its command line when it refuses an option there:
        // the option naming the file goes from it; any other line naming
        // the file goes whole.
        for (size_t at = line.find(" +GF" + m_leftOut); at != std::string::npos; at = line.find(" +GF" + m_leftOut))
            line.erase(at, m_leftOut.size() + 4);
        if (line.find(m_leftOut) != std::string::npos)
            return;
    }
    // POV-Ray 3.7 starts every run with some two kilobytes of version,
    // authors and libraries, the last paragraph of which lists the support
    // libraries; what comes before its end goes.
    switch (m_banner) {
    case Banner::Before:
        // What POV-Ray says before its banner starts after the empty line
        // that follows its configuration-file words.
        if (line.empty() && m_lines.empty())
            return;
        if (line == "Support libraries used by POV-Ray:")
            m_banner = Banner::InLibraries;
        break;
    case Banner::InLibraries:
        if (line.empty()) {
            m_banner = Banner::Passed;
            m_lines.clear();
            m_linesSize = 0;
            return;
        }
        break;
    case Banner::Passed:
        if (line.empty() && m_lines.empty())
            return;
        break;
    }
    m_linesSize += line.size() + 1;
    m_lines.push_back(std::move(line));
    while (m_linesSize > TailLimit && m_lines.size() > 1) {
        m_linesSize -= m_lines.front().size() + 1;
        m_lines.pop_front();
    }
}

void PovRayConsole::SetFrameStep(int32 step)
{
    std::lock_guard guard(m_mutex);
    m_frameStep = std::max(step, 1);
}

void PovRayConsole::ReadFrame(const std::string& line)
{
    long frame = 0;
    long frames = 0;
    if (!ParseFrame(line, &frame, &frames))
        return;
    frame = (frame - 1) / m_frameStep + 1;
    frames = (frames - 1) / m_frameStep + 1;
    // POV-Ray says so twice for the first frame.
    if (frame == m_frame && frames == m_frames)
        return;
    m_frame = static_cast<int32>(frame);
    m_frames = static_cast<int32>(frames);
    // Each frame counts its pixels anew, from nothing.
    m_held = Status {};
    Report({ 0, 0, 0 });
}

void PovRayConsole::ReadStatus(const std::string& text)
{
    Status status;
    if (!ParseRendered(text, &status.pixels, &status.total, &status.percent))
        return;
    if (status.percent == m_reportedPercent)
        return;
    bool last = status.percent >= 100;
    if (!last && std::chrono::steady_clock::now() - m_lastReport < ReportSpacing) {
        m_held = status;
        return;
    }
    Report(status);
}

void PovRayConsole::Report(const Status& status)
{
    m_reportedPercent = static_cast<int32>(status.percent);
    m_lastReport = std::chrono::steady_clock::now();
    m_held = Status {};
    if (m_sink)
        m_sink({ m_reportedPercent, status.pixels, status.total, m_frame, m_frames });
}

std::string PovRayConsole::Tail() const
{
    std::lock_guard guard(m_mutex);
    std::string text;
    for (const std::string& line : m_lines) {
        text += line;
        text += '\n';
    }
    text += m_line;
    if (text.size() > TailLimit) {
        // From the first line that starts within the limit; when none does
        // (one line longer than that), from a whole character of its end.
        size_t start = text.size() - TailLimit;
        size_t lineEnd = text.find('\n', start - 1);
        if (lineEnd != std::string::npos && lineEnd + 1 < text.size())
            start = lineEnd + 1;
        while (start < text.size() && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            ++start;
        text.erase(0, start);
    }
    return text;
}
