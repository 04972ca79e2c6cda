#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace testing_support {

// A program a test runs and watches: its standard output and standard error
// are collected as they come, it can be sent signals, and it is killed if
// the test ends before it does.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pid > 0; }
    pid_t Pid() const { return pid; }

    // Waits until the standard output holds text; false after limit.
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(20));
    std::string Output();
    std::string Errors();
    // Waits until the program (and whatever it left running) has closed
    // its standard output and standard error, so Output and Errors are
    // whole: they may lag behind the exit itself.
    void WaitForStreamsToClose();

    // Waits until the program's main thread blocks the signal, that is
    // until it has taken charge of it; false after limit.
    bool WaitUntilBlocking(int signal, std::chrono::milliseconds limit = std::chrono::seconds(20)) const;
    void Signal(int signal) const;
    // The exit status, or 128 plus the signal that ended it; -1 when the
    // program is still running after limit. Once it has ended, Output and
    // Errors hold all it wrote (unless a child of its own still holds its
    // streams open).
    int Wait(std::chrono::milliseconds limit = std::chrono::seconds(20));

private:
    void Collect(int fd, std::string& into);

    pid_t pid = -1;
    int status = -1;
    std::mutex mutex;
    std::condition_variable changed;
    std::string out;
    std::string err;
    std::thread outReader;
    std::thread errReader;
};

}
