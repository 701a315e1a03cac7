#include "platform/system/command_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/system/posix_io.h"
#include "platform/system/program_lookup.h"

extern char** environ;

namespace vantor {
namespace {

Descriptor openOutputFile(const CommandLineParts& parts) {
    if (!parts.redirected) {
        return Descriptor(-1);
    }
    const int mode = O_WRONLY | O_CREAT | O_CLOEXEC | (parts.append ? O_APPEND : O_TRUNC);
    return Descriptor(::open(parts.outputFile.c_str(), mode, 0666));
}

// Spawns the program with the given descriptors as its standard input and output (-1 keeps ours).
int spawnAndWait(const Text& program, const std::vector<Text>& arguments, int input, int output) {
    std::vector<char*> argv;
    for (const Text& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        return -1;
    }
    // dup2 clears close-on-exec on the copies the child keeps.
    bool prepared = posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO) == 0;
    if (output >= 0) {
        prepared =
            prepared && posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO) == 0;
    }
    pid_t child = -1;
    const bool started = prepared && posix_spawn(&child, program.c_str(), &actions, nullptr,
                                                 argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!started) {
        return -1;
    }

    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    if (WIFSIGNALED(status)) {
        return 128 + WTERMSIG(status);
    }
    return -1;
}

}  // namespace

int runCommandLine(const Text& line) {
    if (line.find('\0') != Text::npos) {
        return -1;
    }
    const CommandLineParts parts = splitCommandLine(dropInterpreterPrefix(line));
    if (!parts.valid) {
        return -1;
    }
    // Made before the program is looked for, as the interpreter does: a stale output file must not
    // survive a program that cannot be started.
    const Descriptor output = openOutputFile(parts);
    if (parts.redirected && !output.valid()) {
        return -1;
    }
    if (parts.arguments.empty()) {
        return -1;
    }
    const Text program = findProgram(parts.arguments.front());
    if (program.empty()) {
        return -1;
    }
    const Descriptor input(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (!input.valid()) {
        return -1;
    }
    return spawnAndWait(program, parts.arguments, input.get(), output.get());
}

}  // namespace vantor
