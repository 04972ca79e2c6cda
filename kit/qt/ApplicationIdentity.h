#pragma once

// How the display shows which application its windows belong to, from what
// the application's resources say of it.

#include <QIcon>
#include <QString>

#include <string>

namespace kit::qt {

// The application's icon at 16 and 32 pixels; null when the resources hold
// neither.
QIcon ApplicationIcon();

// The name people know the application by: the short info of its version,
// or the program's file name when it has none.
QString ApplicationDisplayName();

// "About <name>...", with the application's display name.
QString AboutItemLabel();

// The program's file name, which Qt takes as the application's name and
// the window system shows with its windows.
std::string ProgramName();

}
