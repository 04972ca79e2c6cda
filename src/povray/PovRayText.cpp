#include "povray/PovRayText.h"

namespace {

bool EndsAWord(unsigned char byte)
{
    switch (byte) {
    case '"':
    case '\'':
    case '#':
    case ';':
        return true;
    default:
        // Blanks, line ends and every other control character: POV-Ray
        // ends a value at its blanks, and the others have no business in
        // a file name it is to read intact.
        return byte <= ' ' || byte == 0x7F;
    }
}

bool NeedsQuotes(const std::string& text, PovRayTextPlace place)
{
    if (place == PovRayTextPlace::Word && !text.empty() && (text[0] == '+' || text[0] == '-'))
        return true;
    for (char character : text) {
        auto byte = static_cast<unsigned char>(character);
        if (EndsAWord(byte))
            return true;
        bool syntax = byte == '=' || byte == '[' || byte == ']';
        if (syntax && place == PovRayTextPlace::SwitchValue)
            return true;
        if (byte == '=' && place == PovRayTextPlace::Word)
            return true;
    }
    return false;
}

}

std::optional<std::string> PovRayQuoted(const std::string& text, PovRayTextPlace place)
{
    if (!NeedsQuotes(text, place))
        return text;
    if (text.find('"') == std::string::npos)
        return '"' + text + '"';
    if (text.find('\'') == std::string::npos)
        return '\'' + text + '\'';
    return std::nullopt;
}

std::optional<std::string> PovRayPathText(const std::string& path)
{
    return PovRayQuoted(path, PovRayTextPlace::SwitchValue);
}
