#pragma once

#include "kit/support/SupportDefs.h"

#include <string>
#include <vector>

// The command that opens file at line (0: no line) for editing, the path of
// its program first, each argument whole, for a team of its own.
//
// The application is the desktop's default for POV-Ray scenes
// (text/x-povray) or, when there is none or it is this program itself, the
// default for text. When it is an editor known to take a line, that
// editor's executable is found on PATH by its name and told the line in its
// own syntax. Any other application, or none, or an editor that is not on
// PATH: the desktop's opener, with the file alone.
//
// Asks the desktop's database, and waits for it: not for a window's thread.
std::vector<std::string> EditorCommand(const std::string& file, int32 line);
