#pragma once

#include "kit/support/SupportDefs.h"

#include <string>
#include <string_view>
#include <vector>

// The text of an INI file as POV-Ray 3.7 reads it, a byte at a time, with
// the ways it reads a name, a value and a command out of it. Its quirks are
// kept, since they decide what a file sets: a guess at an unquoted value
// with blanks looks at the next word without its first letter, and every
// string ends after 65535 bytes, the rest being read as what follows it.
class PovRayIniStream {
public:
    static constexpr int End = -1;

    explicit PovRayIniStream(std::string_view text);

    // The next byte (0 to 255), or End.
    int Get();
    // Steps back over a byte Get gave; nothing after End.
    void Unget(int byte);
    bool AtEnd() const { return m_at >= m_text.size(); }
    size_t Position() const { return m_at; }
    void Seek(size_t position) { m_at = position; }
    // The line (from 1) of a position.
    int32 LineAt(size_t position) const;

    // Passes over blanks and tabs, and line ends too when asked.
    void SkipBlanks(bool lineEnds);
    // Passes over the rest of the line and its end.
    void SkipLine();

    // A key or a switch's letters: up to a blank, ",", ";", "#", a quote,
    // "[", "]" or "=".
    std::string Name();
    // A value: up to a blank, ",", ";", "#" or a quote. When guessing, a
    // blank followed by what looks like more of the value (not a comment,
    // a ",", a switch or a known key) makes the value go on to the end of
    // the line or a comment.
    std::string Value(bool guess);
    // Up to the byte end, which is passed over.
    std::string Until(char end);
    // A shell-out command: the rest of the line up to a comment outside
    // quotes, quotes and backslashes kept as they stand.
    std::string Command();

private:
    bool GuessGoesOn();

    std::string_view m_text;
    size_t m_at = 0;
    std::vector<size_t> m_lineStarts;
};
