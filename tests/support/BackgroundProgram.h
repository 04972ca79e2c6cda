#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testing_support {

// Starts an outside program the tests stand on (an X server, a window
// manager, a compositor), found on PATH, with the test's environment and
// extraEnvironment in front, reading nothing and writing to /dev/null;
// keepOpen, when not -1, is a descriptor it inherits. Its pid, or -1 with
// errno saying why.
pid_t StartInBackground(const std::vector<std::string>& arguments,
    const std::vector<std::string>& extraEnvironment = {}, int keepOpen = -1);

// Asks it to end (SIGTERM), kills it when it has not within grace, and
// reaps it. Nothing for a pid of 0 or less.
void StopInBackground(pid_t pid, std::chrono::milliseconds grace = std::chrono::seconds(2));

}
