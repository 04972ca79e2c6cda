#pragma once

#include <functional>
#include <string>

namespace testing_support {

// What was written to standard output and standard error, by any thread of
// the process and by the programs it started, while an action ran.
struct Output {
    std::string out;
    std::string err;
};
Output Captured(const std::function<void()>& action);

// Standard error without the notes Qt's offscreen display writes there when
// a window is raised: what the program itself wrote.
std::string ProgramErrors(const std::string& err);

}
