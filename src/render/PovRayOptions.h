#pragma once

#include <string>
#include <vector>

// The words of a text of POV-Ray options the user typed, each one argument
// of POV-Ray's command line, in order.
//
// Blanks (and every other control character) separate words. A part of a
// word in double or single quotes may hold blanks; it goes to POV-Ray in
// quotes, as a path does (PovRayPathText), or bare where it needs none, so
// "+W80" and +HI"/my includes/a.inc" both reach POV-Ray as it reads them.
// A quote left open is closed at the end of the text. No shell ever sees
// the words, and nothing in them is expanded.
std::vector<std::string> PovRayOptionWords(const std::string& text);
