#include "desktop_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "x11_client.h"

extern char** environ;

namespace vantor::testing {

namespace {

constexpr auto kStartLimit = std::chrono::seconds(60);
constexpr int kDisplayFd = 9;

bool running(pid_t pid) {
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, WNOHANG) == 0;
}

pid_t spawn(const std::vector<std::string>& arguments, const std::string& logPath,
            int passFd = -1) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    if (passFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, passFd, kDisplayFd);
    }
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        throw std::runtime_error("cannot start " + arguments[0] + ": " + std::strerror(failed));
    }
    return pid;
}

}  // namespace

DesktopSession::DesktopSession() {
    try {
        startServer();
        startWindowManager();
    } catch (...) {
        stop(windowManager_);
        stop(server_);
        throw;
    }
}

DesktopSession::~DesktopSession() {
    stop(windowManager_);
    stop(server_);
}

void DesktopSession::startServer() {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        throw std::runtime_error("no pipe for the X server");
    }
    // The server writes its display number once it accepts connections.
    server_ = spawn({"Xvfb", "-displayfd", std::to_string(kDisplayFd), "-screen", "0",
                     "1024x768x24", "-nolisten", "tcp", "-noreset"},
                    (folder_ / "xvfb.log").string(), pipeFds[1]);
    ::close(pipeFds[1]);
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    while (number.empty() || number.back() != '\n') {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd readable{pipeFds[0], POLLIN, 0};
        if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        char buffer[16];
        const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
        if (got <= 0) {
            break;  // the server ended without a display
        }
        number.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeFds[0]);
    if (number.empty() || number.back() != '\n') {
        throw std::runtime_error("Xvfb did not come up; see " + (folder_ / "xvfb.log").string());
    }
    number.pop_back();
    display_ = ":" + number;
    ::setenv("DISPLAY", display_.c_str(), 1);
}

void DesktopSession::startWindowManager() {
    X11Client client(display_);
    client.watchRootProperties();
    // The distribution's settings, not those of whoever runs the tests.
    ::setenv("XDG_CONFIG_HOME", folder_.path().c_str(), 1);
    windowManager_ = spawn({"openbox", "--sm-disable"}, (folder_ / "openbox.log").string());
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    while (!client.windowManagerRunning()) {
        if (!running(windowManager_) || std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error("openbox did not take the screen; see " +
                                     (folder_ / "openbox.log").string());
        }
        client.waitForEvent(deadline);
    }
    if (!client.windowManagerAnswers(deadline)) {
        throw std::runtime_error("openbox does not answer; see " +
                                 (folder_ / "openbox.log").string());
    }
}

void DesktopSession::stop(pid_t& pid) {
    if (pid <= 0) {
        return;
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
}

}  // namespace vantor::testing
