#pragma once

#include <string>
#include <vector>

// The words of a text of POV-Ray options the user typed, each one option.
//
// Blanks (and every other control character) separate words. A part of a
// word in double or single quotes may hold blanks and loses its quotes, so
// "+O/tmp/my renders/x.png" and +O"/tmp/my renders/x.png" are the same word,
// the one switch +O with a folder that has a blank. A quote left open is
// closed at the end of the text; a zero byte, which no argument can hold, is
// left out. No shell ever sees the words, and nothing in them is expanded.
struct PovRayWord {
    std::string text;   // as meant: the quotes taken away
    std::string typed;  // as typed, quotes and all
};
std::vector<PovRayWord> SplitPovRayWords(const std::string& text);

// The words as arguments of POV-Ray's command line, in order: each read as
// one option (ReadPovRayOption) and written as POV-Ray reads that option
// back (+O"/tmp/my renders/x.png"). A word POV-Ray refuses goes as it is
// written, for POV-Ray to say what it makes of it; so does one that cannot
// be said at all, holding both kinds of quote.
std::vector<std::string> PovRayOptionWords(const std::string& text);
