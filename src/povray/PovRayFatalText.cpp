#include "povray/PovRayFatalText.h"

#include "kit/storage/File.h"

#include <algorithm>

namespace PovRayFatalText {

namespace {

// What POV-Ray writes for each frame after the first: a line end, the
// banner's three lines, and the line end of the call that writes them.
std::string AppendBanner()
{
    const std::string rule(78, '=');
    const std::string middle = "=" + std::string(23, ' ') + "Appending to stream output file" + std::string(22, ' ') + "=";
    return "\n" + rule + "\n" + middle + "\n" + rule + "\n\n";
}

}

std::string Read(const std::string& path)
{
    BFile file(path.c_str(), B_READ_ONLY);
    if (file.InitCheck() != B_OK)
        return {};
    std::string bytes;
    char chunk[16384];
    while (bytes.size() < MostRead) {
        ssize_t got = file.Read(chunk, std::min(sizeof chunk, MostRead - bytes.size()));
        if (got <= 0)
            break;
        bytes.append(chunk, static_cast<size_t>(got));
    }
    return FromBytes(bytes);
}

std::string FromBytes(const std::string& bytes)
{
    size_t end = bytes.find('\0');
    if (end == std::string::npos)
        end = bytes.size();
    // The byte 0xFF ends the text too, and is kept.
    size_t stop = bytes.find('\xFF');
    if (stop != std::string::npos && stop < end)
        end = stop + 1;
    std::string text = WithoutAppendBanners(bytes.substr(0, end));
    if (text.size() > MostBytes)
        text.resize(MostBytes);
    return text;
}

std::string WithoutAppendBanners(std::string text)
{
    static const std::string banner = AppendBanner();
    // Each banner is taken out where it stands; one that only forms once
    // another has gone was not POV-Ray's.
    std::string kept;
    size_t from = 0;
    for (size_t at = text.find(banner); at != std::string::npos; at = text.find(banner, from)) {
        kept.append(text, from, at - from);
        from = at + banner.size();
    }
    if (from == 0)
        return text;
    kept.append(text, from, std::string::npos);
    return kept;
}

}
