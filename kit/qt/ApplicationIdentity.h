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

// "About <name>...", the name being the short info of the application's
// version, or the program's file name when it has none.
QString AboutItemLabel();

// The program's file name, which Qt takes as the application's name and
// the window system shows with its windows.
std::string ProgramName();

}
