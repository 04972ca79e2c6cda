#pragma once

#include <optional>
#include <string>

// One value of a line-based file of the program's own (a job's description,
// its outcome, a record of a job): any bytes, written on one line. A
// backslash, a line end and every other control byte go as \\, \n or \xHH,
// so a path or a message with line ends in it stays one line.
namespace LineEscape {

std::string Escaped(const std::string& value);
// The value back; nothing when the text holds an escape it never writes.
std::optional<std::string> Unescaped(const std::string& text);

}
