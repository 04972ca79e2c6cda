#include "ui/ChoicesInForce.h"

#include "ui/FixedText.h"

#include <vector>

namespace {

// The longest part of the user's options shown; the rest is for the panel.
constexpr size_t LongestOptions = 60;

// The options as one line of words: control characters are blanks, blanks
// around them go, and a long text is cut after a whole character.
std::string OptionsLine(const std::string& text)
{
    std::string line;
    for (char byte : text)
        line += static_cast<unsigned char>(byte) < ' ' || byte == 0x7F ? ' ' : byte;
    size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    line = line.substr(first, line.find_last_not_of(' ') - first + 1);
    if (line.size() <= LongestOptions)
        return line;
    size_t end = 0;
    while (end + Utf8Length(static_cast<unsigned char>(line[end])) <= LongestOptions)
        end += Utf8Length(static_cast<unsigned char>(line[end]));
    return line.substr(0, end) + "\u2026";
}

// The folder's own name, with its slash: enough to tell it, and short.
std::string FolderName(const std::string& folder)
{
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.empty() ? path : name + "/";
}

}

std::string ChoicesInForce(const MoreChoices& more, const RenderOnChoices& renderOn, const char* typeLabel)
{
    const MoreChoices untouched;
    std::vector<std::string> parts;
    if (more.imageType != untouched.imageType && typeLabel)
        parts.push_back(typeLabel);
    if (more.alpha)
        parts.push_back("alpha");
    if (!more.outputFolder.empty())
        parts.push_back("into " + FolderName(more.outputFolder));
    if (more.threads > 0)
        parts.push_back(std::to_string(more.threads) + (more.threads == 1 ? " thread" : " threads"));
    if (more.firstFrame >= 0 && more.lastFrame >= 0)
        parts.push_back("frames " + std::to_string(more.firstFrame) + "\u2013" + std::to_string(more.lastFrame));
    else if (more.firstFrame >= 0)
        parts.push_back("first frame " + std::to_string(more.firstFrame));
    else if (more.lastFrame >= 0)
        parts.push_back("last frame " + std::to_string(more.lastFrame));
    std::string options = OptionsLine(more.povRayOptions);
    if (!options.empty())
        parts.push_back(options);
    if (renderOn.where == RenderOn::SlurmCluster)
        parts.push_back("on the cluster");

    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : ", ") + part;
    return text;
}
