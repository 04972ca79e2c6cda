/*
 * Turns a value of any bytes into text free of control bytes, and back. Escaped and Unescaped each
 * make one pass and share no state, so the escapes one writes and the other reads, with their
 * lower-case hex digits, must change together.
 */
#include "cluster/LineEscape.h"

namespace LineEscape {

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

}

std::string Escaped(const std::string& value)
{
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(value.size());
    for (char c : value) {
        // Where char is signed, a byte from 0x80 on would be negative and pass for a control byte;
        // as unsigned it goes through unchanged.
        auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            text += "\\\\";
        } else if (c == '\n') {
            text += "\\n";
        } else if (byte < 0x20 || byte == 0x7f) {
            text += "\\x";
            // The high half comes first: 0x1b has halves 1 and 11, written \x1b, and is read back
            // as 1 * 16 + 11 = 27.
            text += Digits[byte >> 4];
            text += Digits[byte & 15];
        } else {
            text += c;
        }
    }
    return text;
}

std::optional<std::string> Unescaped(const std::string& text)
{
    std::string value;
    value.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at) {
        char c = text[at];
        // Escaped leaves no raw control byte, so one here means the text is not its work.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return std::nullopt;
        if (c != '\\') {
            value += c;
            continue;
        }
        if (++at >= text.size())
            return std::nullopt;
        if (text[at] == '\\') {
            value += '\\';
        } else if (text[at] == 'n') {
            value += '\n';
        } else if (text[at] == 'x' && at + 2 < text.size() && HexValue(text[at + 1]) >= 0
            && HexValue(text[at + 2]) >= 0) {
            value += static_cast<char>(HexValue(text[at + 1]) * 16 + HexValue(text[at + 2]));
            at += 2;
        } else {
            return std::nullopt;
        }
    }
    return value;
}

}
