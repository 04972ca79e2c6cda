#include "render/PovRayErrorPlace.h"

#include "kit/storage/Entry.h"

namespace {

constexpr const char* FileLead = "File: ";
constexpr const char* LineLead = "  Line: ";
constexpr const char* ContextLead = "\nFile Context (";
// More digits than any scene has lines, and fewer than overflow an int32.
constexpr size_t MostLineDigits = 9;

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

}

std::optional<PovRayErrorPlace> PovRayErrorPlace::In(const std::string& fatalText)
{
    const std::string fileLead = FileLead;
    if (fatalText.compare(0, fileLead.size(), fileLead) != 0)
        return std::nullopt;
    // NOTE: a file name may hold a line end, and "  Line: " too: the place
    // reaches up to the context POV-Ray writes after it, and the line
    // number is what follows its last "  Line: ".
    size_t end = fatalText.find(ContextLead);
    if (end == std::string::npos)
        end = fatalText.find('\n');
    if (end == std::string::npos)
        end = fatalText.size();
    std::string place = fatalText.substr(fileLead.size(), end - fileLead.size());
    size_t lineAt = place.rfind(LineLead);
    if (lineAt == std::string::npos || lineAt == 0)
        return std::nullopt;
    std::optional<int32> line = LineNumber(place.substr(lineAt + std::char_traits<char>::length(LineLead)));
    if (!line)
        return std::nullopt;
    return PovRayErrorPlace { place.substr(0, lineAt), *line };
}

std::string PovRayErrorPlace::PathFrom(const std::string& folder) const
{
    if (file.front() != '/' && folder.empty())
        return {};
    std::string path = file.front() == '/' ? file : folder + "/" + file;
    BEntry entry(path.c_str(), true);
    return entry.Exists() ? path : std::string();
}
