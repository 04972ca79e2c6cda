/*
 * Starts long-running helper programs for tests by pid and ends them again. StartInBackground
 * hands back a bare pid and keeps no record of it, so the caller owns it. StopInBackground reaps
 * that pid, after which the number may be given to another process and must not be passed in
 * again.
 */
#include "BackgroundProgram.h"

#include "TestFiles.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testing_support {

pid_t StartInBackground(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment,
    int keepOpen)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    // The exec family reads argv up to a null pointer. The other pointers borrow from arguments,
    // which outlives the spawn call.
    argv.push_back(nullptr);
    SpawnEnvironment environment(extraEnvironment);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (keepOpen >= 0)
        posix_spawn_file_actions_adddup2(&actions, keepOpen, keepOpen);  // clears close-on-exec
    pid_t pid = -1;
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environment.Envp());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        // posix_spawnp returns its error number instead of setting errno.
        errno = spawned;
        return -1;
    }
    return pid;
}

void StopInBackground(pid_t pid, std::chrono::milliseconds grace)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    auto deadline = std::chrono::steady_clock::now() + grace;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // SIGKILL cannot be caught or ignored, so the wait below needs no limit.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

}
