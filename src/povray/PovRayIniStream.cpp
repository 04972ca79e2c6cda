/*
 * Reads a text through one position, which Get and Unget move a byte at a time; the other readers
 * are loops over those two. A reader that meets the byte ending its piece puts it back for the
 * caller to look at, except Until, which consumes it, and SkipLine, which consumes the line end.
 * The text is only viewed, so it must outlive the stream. LineAt uses a table the constructor
 * builds and does not depend on the current position.
 */
#include "povray/PovRayIniStream.h"

#include "povray/PovRayOptionTable.h"

#include <algorithm>
#include <cctype>

namespace {

// The longest string POV-Ray reads in one piece.
constexpr size_t LongestString = 65535;

bool IsCSpace(int byte)
{
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' || byte == '\r';
}

}

PovRayIniStream::PovRayIniStream(std::string_view text)
    : m_text(text)
{
    m_lineStarts.push_back(0);
    for (size_t at = 0; at < text.size(); ++at) {
        // A "\r\n" counts once, at its "\n": "a\r\nb" has lines starting at 0 and 3.
        bool crlf = text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n';
        if (text[at] == '\n' || (text[at] == '\r' && !crlf))
            m_lineStarts.push_back(at + 1);
    }
}

int PovRayIniStream::Get()
{
    if (AtEnd())
        return End;
    // Unsigned, or a byte 0xFF would come out as -1, which is End.
    return static_cast<unsigned char>(m_text[m_at++]);
}

void PovRayIniStream::Unget(int byte)
{
    if (byte != End && m_at > 0)
        --m_at;
}

int32 PovRayIniStream::LineAt(size_t position) const
{
    // The index of the first start beyond the position is the line number: with starts 0, 3 and 7,
    // position 3 gives 2.
    auto after = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), position);
    return static_cast<int32>(after - m_lineStarts.begin());
}

void PovRayIniStream::SkipBlanks(bool lineEnds)
{
    for (;;) {
        int byte = Get();
        bool blank = byte == ' ' || byte == '\t' || (lineEnds && (byte == '\n' || byte == '\r'));
        if (!blank) {
            Unget(byte);
            return;
        }
    }
}

void PovRayIniStream::SkipLine()
{
    for (;;) {
        int byte = Get();
        if (byte == End)
            return;
        if (byte == '\n' || byte == '\r') {
            int next = Get();
            // A pair in either order is passed as one line end, while of "\n\n" only the first
            // byte goes.
            if (next != (byte == '\n' ? '\r' : '\n'))
                Unget(next);
            return;
        }
    }
}

std::string PovRayIniStream::Name()
{
    std::string name;
    while (name.size() < LongestString) {
        int byte = Get();
        if (byte == End)
            break;
        if (IsCSpace(byte) || byte == ',' || byte == ';' || byte == '#' || byte == '"' || byte == '\''
            || byte == '[' || byte == ']' || byte == '=') {
            Unget(byte);
            break;
        }
        name += static_cast<char>(byte);
    }
    return name;
}

std::string PovRayIniStream::Value(bool guess)
{
    std::string value;
    bool toLineEnd = false;
    while (value.size() < LongestString) {
        int byte = Get();
        if (byte == End)
            break;
        // Once the guess has gone on, commas, quotes and blanks are part of the value, blanks
        // before a comment included.
        if (toLineEnd) {
            if (byte == ';' || byte == '#' || byte == '\n' || byte == '\r') {
                Unget(byte);
                break;
            }
        } else if (guess && (byte == ' ' || byte == '\t')) {
            Unget(byte);
            if (!GuessGoesOn())
                break;
            // GuessGoesOn put the position back, so this is the same blank again, and the value
            // keeps it.
            byte = Get();
            toLineEnd = true;
        } else if (IsCSpace(byte) || byte == ',' || byte == ';' || byte == '#' || byte == '"' || byte == '\'') {
            Unget(byte);
            break;
        }
        value += static_cast<char>(byte);
    }
    return value;
}

bool PovRayIniStream::GuessGoesOn()
{
    size_t back = Position();
    bool goesOn = false;
    SkipBlanks(false);
    // NOTE: POV-Ray takes the byte it looks at off the stream before it
    // reads the word it tests, so the word is tested without its first
    // letter: "a Width=3" goes on ("idth" is no key), "a XWidth=3" ends.
    switch (Get()) {
    case End:
    case ';':
    case '#':
    case ',':
        break;
    case '+':
    case '-':
        // "a -b" ends the value before the switch; "a -5" goes on.
        if (std::isalpha(Get()))
            break;
        // No switch after all: the word is read again from the blank, and
        // an empty word is no key.
        Seek(back);
        goesOn = FindPovRaySetting(Name()) == nullptr;
        break;
    default:
        goesOn = FindPovRaySetting(Name()) == nullptr;
        break;
    }
    Seek(back);
    return goesOn;
}

std::string PovRayIniStream::Until(char end)
{
    std::string text;
    // Line ends do not stop it, so an unclosed quote runs on to the end of the text or the length
    // limit.
    while (text.size() < LongestString) {
        int byte = Get();
        if (byte == End || byte == static_cast<unsigned char>(end))
            break;
        text += static_cast<char>(byte);
    }
    return text;
}

std::string PovRayIniStream::Command()
{
    std::string command;
    bool single = false;
    bool dual = false;
    bool escaped = false;
    while (command.size() < LongestString + 1) {
        int byte = Get();
        // An escaped quote is kept but opens or closes nothing.
        if (escaped && (byte == '"' || byte == '\'' || byte == '\\')) {
            escaped = false;
            command += static_cast<char>(byte);
            continue;
        }
        escaped = false;
        if (byte == End)
            break;
        // The two flags switch independently: in "it's" ; x the apostrophe leaves single set, so
        // the ";" stays in the command. A line end stops it even inside quotes.
        if (byte == '\n' || byte == '\r' || ((byte == ';' || byte == '#') && !single && !dual)) {
            Unget(byte);
            break;
        }
        if (byte == '\\')
            escaped = true;
        else if (byte == '"')
            dual = !dual;
        else if (byte == '\'')
            single = !single;
        command += static_cast<char>(byte);
    }
    return command;
}
