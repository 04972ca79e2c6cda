/*
 * Looks up commands along PATH without running them, and runs shell command lines to collect their
 * standard output.
 */
#include "ShellCommand.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace testing_support {

bool OnPath(const std::string& command)
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t colon = folders.find(':', start);
        if (colon == std::string::npos)
            colon = folders.size();
        std::string candidate = folders.substr(start, colon - start) + "/" + command;
        if (access(candidate.c_str(), X_OK) == 0)
            return true;
        // For "/a:/b" start goes 0, 3, 6; the last is past the size of 5 and ends the loop.
        start = colon + 1;
    }
    return false;
}

std::string OutputOf(const std::string& commandLine)
{
    // pclose also waits for the shell to end; a null pipe is never passed to it.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(commandLine.c_str(), "r"), pclose);
    std::string output;
    std::array<char, 4096> chunk;
    while (pipe && fgets(chunk.data(), chunk.size(), pipe.get()))
        output += chunk.data();
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    return output;
}

}
