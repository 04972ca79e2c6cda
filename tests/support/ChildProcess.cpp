/*
 * Runs a program with its two output streams on pipes, each drained by a reader thread so that a
 * full pipe cannot stall the program. The readers append under the mutex, and WaitForOutput sleeps
 * on the condition variable they notify. Wait polls for the exit, stores the status and joins the
 * readers. The destructor kills what is still running and joins any reader left, since a joinable
 * thread must not be destroyed.
 */
#include "ChildProcess.h"

#include "TestFiles.h"

#include <csignal>
#include <fstream>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment)
{
    int outPipe[2], errPipe[2];
    // After a failed pipe the object stays valid: pid is -1 and no reader exists, which the other
    // methods check for.
    if (pipe2(outPipe, O_CLOEXEC) != 0)
        return;
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return;
    }
    std::vector<char*> arguments;
    for (const std::string& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    SpawnEnvironment environment(extraEnvironment);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicates on 1 and 2 lose close-on-exec, while the pipe's own descriptors keep it and
    // vanish in the new program.
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    // A spawned program inherits the caller's signal mask. Starting from an empty one means that a
    // signal seen by WaitUntilBlocking was blocked by the program itself.
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    if (posix_spawn(&pid, arguments[0], &actions, &attributes, arguments.data(), environment.Envp()) != 0)
        pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // While this process held a write end, the readers would never see the end of the stream and
    // joining them would hang.
    close(outPipe[1]);
    close(errPipe[1]);
    outReader = std::thread([this, fd = outPipe[0]] { Collect(fd, out); });
    errReader = std::thread([this, fd = errPipe[0]] { Collect(fd, err); });
}

ChildProcess::~ChildProcess()
{
    // A zero limit still polls once, so a program that has already ended is reaped here and not
    // killed.
    if (pid > 0 && Wait(std::chrono::milliseconds(0)) < 0) {
        kill(pid, SIGKILL);
        Wait(std::chrono::seconds(10));
    }
    WaitForStreamsToClose();
}

void ChildProcess::Collect(int fd, std::string& into)
{
    char chunk[4096];
    for (;;) {
        ssize_t count = read(fd, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        std::lock_guard guard(mutex);
        into.append(chunk, static_cast<size_t>(count));
        changed.notify_all();
    }
    close(fd);
}

bool ChildProcess::WaitForOutput(const std::string& text, std::chrono::milliseconds limit)
{
    std::unique_lock guard(mutex);
    // The whole text so far is searched, so a match split over two reads is found. Errors wake
    // this wait as well, and the condition is then simply tested again.
    return changed.wait_for(guard, limit, [&] { return out.find(text) != std::string::npos; });
}

std::string ChildProcess::Output()
{
    std::lock_guard guard(mutex);
    return out;
}

std::string ChildProcess::Errors()
{
    std::lock_guard guard(mutex);
    return err;
}

bool ChildProcess::WaitUntilBlocking(int signal, std::chrono::milliseconds limit) const
{
    if (pid <= 0)
        return false;
    // The kernel shows the main thread's blocked signals as a hexadecimal
    // mask in which signal n is bit n - 1.
    auto deadline = std::chrono::steady_clock::now() + limit;
    std::string wanted = "SigBlk:";
    do {
        std::ifstream statusFile("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(statusFile, line)) {
            if (line.compare(0, wanted.size(), wanted) != 0)
                continue;
            // For SIGTERM, 15, the tested bit is 14, so a mask of 0000000000004000 matches.
            unsigned long long mask = std::stoull(line.substr(wanted.size()), nullptr, 16);
            if (mask & (1ull << (signal - 1)))
                return true;
        }
        std::this_thread::yield();
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

void ChildProcess::WaitForStreamsToClose()
{
    if (outReader.joinable())
        outReader.join();
    if (errReader.joinable())
        errReader.join();
}

void ChildProcess::Signal(int signal) const
{
    if (pid > 0)
        kill(pid, signal);
}

int ChildProcess::Wait(std::chrono::milliseconds limit)
{
    if (pid <= 0)
        return -1;
    // A process can be reaped only once, so later calls answer from the stored status.
    if (status >= 0)
        return status;
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int raw = 0;
        pid_t done = waitpid(pid, &raw, WNOHANG);
        if (done == pid) {
            // Exit status 3 gives 3; an end by SIGKILL, signal 9, gives 137.
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            // Everything it wrote is collected before anyone looks.
            if (outReader.joinable())
                outReader.join();
            if (errReader.joinable())
                errReader.join();
            return status;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}
