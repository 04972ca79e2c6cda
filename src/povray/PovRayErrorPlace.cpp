#include "povray/PovRayErrorPlace.h"

#include "kit/storage/Entry.h"

namespace {

constexpr const char* FileLead = "File: ";
constexpr const char* LineLead = "  Line: ";
constexpr const char* ContextLead = "\nFile Context (";
// More digits than any scene has lines, and fewer than overflow an int32.
constexpr size_t MostLineDigits = 9;

// How POV-Ray breaks its lines: one that reaches this many columns is
// broken at its last blank within the last quarter of them, or else at the
// limit itself.
constexpr size_t WrapColumns = 80;
constexpr size_t BlankSearch = WrapColumns / 4;

// A blank as the C library's isspace has it in the "C" locale, but for the
// two line ends, which never stand inside a line.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// Whether POV-Ray broke the line before at this line end, rather than
// writing one that its text held: line is what stands before the line end,
// next what follows it up to the next one.
bool IsBreak(const std::string& line, const std::string& next)
{
    // Broken at the limit: no blank was near enough, or the blank was the
    // next character, which then starts the next line. (A line of exactly 80
    // columns that ended there reads the same; a name is far likelier to
    // run on.)
    if (line.size() == WrapColumns)
        return true;
    // Broken at a blank: the blank starts the next line, and no other one
    // stands between it and where the limit fell.
    if (line.size() + BlankSearch <= WrapColumns || line.size() > WrapColumns)
        return false;
    size_t pastBlank = WrapColumns - line.size();
    if (next.size() <= pastBlank || !IsBlank(next[0]))
        return false;
    for (size_t at = 1; at <= pastBlank; ++at) {
        if (IsBlank(next[at]))
            return false;
    }
    return true;
}

// The head of the text, the lines that name the place, as POV-Ray wrote
// it and with its breaks taken out; and where it ends in the text.
struct Head {
    std::string whole;
    size_t end = 0;
};

Head HeadOf(const std::string& text)
{
    // The context POV-Ray writes after the place ends it; without one, the
    // first line end that is no break of POV-Ray's.
    size_t limit = text.find(ContextLead);
    if (limit == std::string::npos)
        limit = text.size();
    Head head;
    size_t start = 0;
    for (;;) {
        size_t lineEnd = text.find('\n', start);
        if (lineEnd == std::string::npos || lineEnd >= limit) {
            head.whole += text.substr(start, limit - start);
            head.end = limit;
            return head;
        }
        std::string line = text.substr(start, lineEnd - start);
        size_t nextEnd = text.find('\n', lineEnd + 1);
        std::string next = text.substr(lineEnd + 1,
            (nextEnd == std::string::npos ? text.size() : nextEnd) - lineEnd - 1);
        head.whole += line;
        if (!IsBreak(line, next)) {
            // A line end of the name's own, inside the head; or, without a
            // context to end the head, its end.
            if (limit == text.size()) {
                head.end = lineEnd;
                return head;
            }
            head.whole += '\n';
        }
        start = lineEnd + 1;
    }
}

std::optional<int32> LineNumber(const std::string& digits)
{
    if (digits.empty() || digits.size() > MostLineDigits)
        return std::nullopt;
    int32 number = 0;
    for (char digit : digits) {
        if (digit < '0' || digit > '9')
            return std::nullopt;
        number = number * 10 + (digit - '0');
    }
    if (number < 1)
        return std::nullopt;
    return number;
}

bool NamesAPlace(const std::string& text)
{
    return text.compare(0, std::char_traits<char>::length(FileLead), FileLead) == 0;
}

}

std::optional<PovRayErrorPlace> PovRayErrorPlace::In(const std::string& fatalText)
{
    if (!NamesAPlace(fatalText))
        return std::nullopt;
    // NOTE: a file name may hold a line end, and "  Line: " too: the line
    // number is what follows the head's last "  Line: ".
    std::string place = HeadOf(fatalText).whole.substr(std::char_traits<char>::length(FileLead));
    size_t lineAt = place.rfind(LineLead);
    if (lineAt == std::string::npos || lineAt == 0)
        return std::nullopt;
    std::optional<int32> line = LineNumber(place.substr(lineAt + std::char_traits<char>::length(LineLead)));
    if (!line)
        return std::nullopt;
    return PovRayErrorPlace { place.substr(0, lineAt), *line };
}

std::string PovRayErrorPlace::WithPlaceUnbroken(const std::string& fatalText)
{
    if (!In(fatalText))
        return fatalText;
    Head head = HeadOf(fatalText);
    return head.whole + fatalText.substr(head.end);
}

std::string PovRayErrorPlace::PathFrom(const std::string& folder) const
{
    if (file.empty() || (file.front() != '/' && folder.empty()))
        return {};
    std::string path = file.front() == '/' ? file : folder + "/" + file;
    BEntry entry(path.c_str(), true);
    return entry.Exists() ? path : std::string();
}
