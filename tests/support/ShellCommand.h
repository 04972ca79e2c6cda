#pragma once

#include <string>

namespace testing_support {

// Whether an executable of this name is in one of PATH's folders.
bool OnPath(const std::string& command);

// What a shell command line prints on standard output, without the line
// ends at its end; empty when the shell cannot be started.
std::string OutputOf(const std::string& commandLine);

}
