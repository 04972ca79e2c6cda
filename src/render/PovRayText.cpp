/*
 * Decides from the bytes of a path whether it can stand bare, and otherwise which kind of quote
 * can enclose it.
 */
#include "render/PovRayText.h"

namespace {

bool NeedsQuotes(unsigned char byte)
{
    switch (byte) {
    case '"':
    case '\'':
    case '#':
    case ';':
    case '=':
    case '[':
    case ']':
        return true;
    default:
        // Blanks, line ends and every other control character separate
        // options for POV-Ray.
        return byte <= ' ' || byte == 0x7F;
    }
}

}

std::optional<std::string> PovRayPathText(const std::string& path)
{
    bool plain = true;
    // An empty path counts as plain and comes back empty. 'my scene.pov' fails on its blank and
    // gets double quotes.
    for (char byte : path)
        plain = plain && !NeedsQuotes(static_cast<unsigned char>(byte));
    if (plain)
        return path;
    if (path.find('"') == std::string::npos)
        return '"' + path + '"';
    if (path.find('\'') == std::string::npos)
        return '\'' + path + '\'';
    return std::nullopt;
}
