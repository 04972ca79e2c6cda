#include "povray/FatalText.h"

#include "kit/storage/File.h"

#include <string_view>
#include <vector>

namespace {

constexpr std::string_view BannerWords = "Appending to stream output file";

bool AllEquals(std::string_view line)
{
    return !line.empty() && line.find_first_not_of('=') == std::string_view::npos;
}

// The banner's middle line: "=", blanks, the words, blanks, "=".
bool BannerMiddle(std::string_view line)
{
    if (line.size() < 2 || line.front() != '=' || line.back() != '=')
        return false;
    std::string_view inside = line.substr(1, line.size() - 2);
    size_t first = inside.find_first_not_of(' ');
    size_t last = inside.find_last_not_of(' ');
    return first != std::string_view::npos && inside.substr(first, last - first + 1) == BannerWords;
}

// The file's first bytes: enough for the banners of thousands of frames and
// the error after them, which is all that is ever shown.
constexpr size_t ReadLimit = 4 << 20;

}

std::string WithoutAppendingBanners(const std::string& text)
{
    std::vector<std::string_view> lines;
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(std::string_view(text).substr(start));
            break;
        }
        lines.push_back(std::string_view(text).substr(start, end - start));
        start = end + 1;
    }
    std::vector<bool> dropped(lines.size(), false);
    bool any = false;
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        if (!BannerMiddle(lines[i]) || !AllEquals(lines[i - 1]) || !AllEquals(lines[i + 1]))
            continue;
        any = true;
        dropped[i - 1] = dropped[i] = dropped[i + 1] = true;
        // The empty lines POV-Ray puts before and after it.
        for (size_t before = i - 1; before > 0 && lines[before - 1].empty() && !dropped[before - 1]; --before)
            dropped[before - 1] = true;
        for (size_t after = i + 2; after < lines.size() && lines[after].empty(); ++after)
            dropped[after] = true;
    }
    if (!any)
        return text;
    std::string kept;
    bool first = true;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (dropped[i])
            continue;
        if (!first)
            kept += '\n';
        kept += lines[i];
        first = false;
    }
    return kept;
}

std::string ReadPovRayFatalText(const std::string& path)
{
    BFile file(path.c_str(), B_READ_ONLY);
    if (file.InitCheck() != B_OK)
        return {};
    std::string text;
    char chunk[4096];
    while (text.size() < ReadLimit) {
        ssize_t count = file.Read(chunk, sizeof chunk);
        if (count <= 0)
            break;
        text.append(chunk, static_cast<size_t>(count));
    }
    // As the runner reads a fatal-error file: the text ends at a zero byte,
    // and after a byte 0xFF.
    if (size_t zero = text.find('\0'); zero != std::string::npos)
        text.resize(zero);
    text = WithoutAppendingBanners(text);
    if (size_t mark = text.find('\xFF'); mark != std::string::npos)
        text.resize(mark + 1);
    if (text.size() > FatalTextLimit)
        text.resize(FatalTextLimit);
    return text;
}
