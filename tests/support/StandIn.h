#pragma once

#include "ScopedVariable.h"
#include "TestFiles.h"

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

// A stand-in for an outside program: a link called name to the argv
// recorder, in a folder that comes first on PATH for the object's life. The
// recorder notes its working folder and arguments.
class StandIn {
public:
    explicit StandIn(const char* name);

    const std::string& Path() const { return link; }
    // The working folder, then every argument; empty before a run.
    std::vector<std::string> Record() const;
    // The same of every run since the last ForgetRecord, in no order: of
    // several that ran at once, too.
    std::vector<std::vector<std::string>> Records() const;
    void ForgetRecord() const;

private:
    TemporaryFolder folder;
    std::string link;
    std::string recordFile;
    std::string recordFolder;
    ScopedVariable searchPath;
    ScopedVariable recordTo;
    ScopedVariable recordEach;
};

// Polls until condition holds; the test's watchdog ends a wait that never
// does.
void WaitUntil(const std::function<bool()>& condition);

// Processes of the executable that run in the folder.
std::vector<int> ProcessesIn(const std::string& executable, const std::string& folder);

}
