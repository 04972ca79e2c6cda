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

}
