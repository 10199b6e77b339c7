// Starting a real program the way a player would, for end-to-end tests:
// in a folder of its own, headless, with the environment the test wants.
#pragma once

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tsrtest {

// Environment changes for the child: a value sets the variable, none
// removes it. Applied in order, after the headless defaults.
using EnvChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Long enough for the slowest program under the sanitizers, short enough
// that a hung program fails its test well before CTest's own limit.
inline constexpr std::chrono::milliseconds kProgramTimeout{240000};

// Runs `program` with `args` from `folder` (the current folder when empty)
// and waits for it, at most `timeout`. The child always gets the offscreen
// video and dummy audio drivers unless `env` says otherwise. Its output
// (stdout and stderr) is passed on to ours. Returns the exit status, -1
// when the program did not exit normally; a program still running at the
// timeout is killed and fails the test with its output so far.
inline int RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& folder = {}, const EnvChanges& env = {},
                      std::chrono::milliseconds timeout = kProgramTimeout)
{
    int out[2];
    if (pipe(out) != 0)
        return -1;
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(out[0]);
        close(out[1]);
        return -1;
    }
    if (pid == 0) {
        close(out[0]);
        dup2(out[1], STDOUT_FILENO);
        dup2(out[1], STDERR_FILENO);
        close(out[1]);
        if (!folder.empty() && chdir(folder.c_str()) != 0)
            _exit(127);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        for (const auto& [key, value] : env) {
            if (value)
                setenv(key.c_str(), value->c_str(), 1);
            else
                unsetenv(key.c_str());
        }
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(out[1]);
    // The child's end is seen through a process descriptor, so a grandchild
    // holding the output open cannot keep us waiting.
    const int exited = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    std::string output;
    bool open = true, done = false;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd fds[2] = {{exited, POLLIN, 0}, {open ? out[0] : -1, POLLIN, 0}};
        if (poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR)
            break;
        if (fds[1].revents) {
            char buffer[4096];
            const ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n > 0)
                output.append(buffer, static_cast<size_t>(n));
            else
                open = false;
        }
        done = exited >= 0 ? (fds[0].revents != 0 && (!open || !fds[1].revents)) : !open;
    }
    int status = 0;
    if (!done) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    // Whatever is still buffered in the pipe belongs to the output too.
    for (char buffer[4096];;) {
        pollfd fd{open ? out[0] : -1, POLLIN, 0};
        if (!open || poll(&fd, 1, 0) <= 0)
            break;
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        output.append(buffer, static_cast<size_t>(n));
    }
    close(out[0]);
    if (exited >= 0)
        close(exited);
    std::fwrite(output.data(), 1, output.size(), stdout);
    std::fflush(stdout);
    if (!done) {
        ADD_FAILURE() << program << " was still running after " << timeout.count()
                      << " ms and was killed; its output:\n"
                      << output;
        return -1;
    }
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace tsrtest
