/*
 * Reads and writes a small text format: a first line naming the kind, then one "key value" line
 * each, with values escaped. Add and Text build such a text, and Parse turns it back into the same
 * list of pairs or refuses it whole. Lines keep their order and keys may repeat, so Value gives
 * the first match and Values all of them.
 */
#include "cluster/KeyedText.h"

#include "cluster/LineEscape.h"

#include <charconv>

namespace {

// Only reading checks this: Add takes any key, but one with a digit or capital would make Parse
// refuse the text.
bool KeyCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || c == '-';
}

}

KeyedText::KeyedText(std::string kind)
    : m_kind(std::move(kind))
{
}

void KeyedText::Add(const std::string& key, const std::string& value)
{
    m_lines.emplace_back(key, value);
}

void KeyedText::Add(const std::string& key, int64 value)
{
    m_lines.emplace_back(key, std::to_string(value));
}

// Parse splits at line ends, so an escaped value must contain none.
std::string KeyedText::Text() const
{
    std::string text = m_kind + "\n";
    for (const auto& [key, value] : m_lines)
        text += key + " " + LineEscape::Escaped(value) + "\n";
    return text;
}

std::optional<KeyedText> KeyedText::Parse(const std::string& kind, const std::string& text)
{
    if (text.size() > MaxBytes)
        return std::nullopt;
    size_t end = text.find('\n');
    if (end == std::string::npos || text.compare(0, end, kind) != 0 || end != kind.size())
        return std::nullopt;
    KeyedText parsed(kind);
    // A text with just the kind's line is valid and gives an object without pairs.
    for (size_t start = end + 1; start < text.size(); start = end + 1) {
        end = text.find('\n', start);
        // A file cut short ends without its last line end: it is not whole.
        if (end == std::string::npos)
            return std::nullopt;
        std::string line = text.substr(start, end - start);
        // Only the first blank divides: "scene my file.pov" gives "my file.pov". An empty value
        // still needs its blank after the key.
        size_t blank = line.find(' ');
        if (blank == std::string::npos || blank == 0)
            return std::nullopt;
        std::string key = line.substr(0, blank);
        for (char c : key) {
            if (!KeyCharacter(c))
                return std::nullopt;
        }
        std::optional<std::string> value = LineEscape::Unescaped(line.substr(blank + 1));
        if (!value)
            return std::nullopt;
        parsed.m_lines.emplace_back(std::move(key), std::move(*value));
    }
    return parsed;
}

std::optional<std::string> KeyedText::Value(const std::string& key) const
{
    for (const auto& [name, value] : m_lines) {
        if (name == key)
            return value;
    }
    return std::nullopt;
}

// A missing key and a value that is no number both give nothing.
std::optional<int64> KeyedText::Number(const std::string& key) const
{
    std::optional<std::string> value = Value(key);
    return value ? ReadNumber(*value) : std::nullopt;
}

std::vector<std::string> KeyedText::Values(const std::string& key) const
{
    std::vector<std::string> values;
    for (const auto& [name, value] : m_lines) {
        if (name == key)
            values.push_back(value);
    }
    return values;
}

// The whole text must be the number: "-5" is read, while "+5", " 5", "12x" and a value too large
// for int64 give nothing.
std::optional<int64> KeyedText::ReadNumber(const std::string& text)
{
    int64 number = 0;
    auto read = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || read.ec != std::errc() || read.ptr != text.data() + text.size())
        return std::nullopt;
    return number;
}
