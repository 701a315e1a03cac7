/*
 * Supports tests that run programs and work on files in a throwaway folder. Both ways of running a
 * program go through one helper that spawns it, waits and reports either no start, an abnormal end
 * or the exit status. The tool runner folds the first two into -1, while the child runner throws
 * when nothing started and also returns the captured output. The temporary folder restores the
 * owner's rights throughout its tree before deleting it.
 */
#include "support/test_files.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>

extern char** environ;

namespace vantor::testing {

namespace fs = std::filesystem;

namespace {

// Gives the owner full rights on folder and on every folder below it (links are not followed),
// so that everything in it can be listed and removed.
void makeRemovable(const fs::path& folder) {
    std::error_code ignored;
    // The rights come before the listing, because a folder without read and search rights cannot
    // be walked.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        // symlink_status looks at the link itself, so a link to a folder is not entered and rights
        // outside the tree stay as they are.
        if (entry->symlink_status(ignored).type() == fs::file_type::directory) {
            makeRemovable(entry->path());
        }
    }
}

// arguments is a reference, so the list must outlive the Spawn; its first entry is the program to
// start.
struct Spawn {
    const std::vector<std::string>& arguments;
    bool searchPath = false;
    std::string stdoutPath;  // empty: inherited
    std::string stderrPath;  // empty: inherited
    fs::path folder;         // empty: the current one
};

// Starts the child and waits for it; no value when it could not be started, else its exit status
// or -1 when it did not exit normally.
std::optional<int> spawnAndWait(const Spawn& spawn) {
    if (spawn.arguments.empty()) {
        return std::nullopt;
    }
    std::vector<char*> argv;
    for (const std::string& argument : spawn.arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in the child in the order they were added, so the folder changes before the
    // output files are opened.
    if (!spawn.folder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, spawn.folder.c_str());
    }
    if (!spawn.stdoutPath.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, spawn.stdoutPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    if (!spawn.stderrPath.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, spawn.stderrPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    pid_t child = 0;
    const int started =
        spawn.searchPath ? ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ)
                         : ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
        return std::nullopt;
    }
    int status = 0;
    pid_t waited = 0;
    // A signal can interrupt the wait while the child still runs; only that case is tried again.
    do {
        waited = ::waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

}  // namespace

TempFolder::TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "vantor-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    std::error_code error;
    // path_ gets the name with symbolic links resolved, or the plain name if resolving fails.
    path_ = fs::canonical(pattern, error);
    if (error) {
        path_ = pattern;
    }
}

TempFolder::~TempFolder() {
    // This has to come first, as remove_all cannot empty a folder whose owner lacks the rights.
    makeRemovable(path_);
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

// A file that cannot be opened gives an empty buffer, not an error.
ByteBuffer readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return ByteBuffer(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const fs::path& file, Bytes data) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

int runTool(const std::vector<std::string>& arguments, const std::string& stdoutPath,
            const std::string& stderrPath) {
    // An empty stdoutPath discards the output, while an empty stderrPath leaves the child writing
    // to the test's own standard error.
    return spawnAndWait({.arguments = arguments,
                         .searchPath = true,
                         .stdoutPath = stdoutPath.empty() ? "/dev/null" : stdoutPath,
                         .stderrPath = stderrPath,
                         .folder = {}})
        .value_or(-1);
}

ChildResult runChild(const std::string& program, const std::vector<std::string>& args,
                     const fs::path& folder) {
    // The name is fixed, so children sharing a folder must run one after another.
    const fs::path outFile = folder / ".child-stdout";
    std::vector<std::string> arguments = {program};
    arguments.insert(arguments.end(), args.begin(), args.end());
    const std::optional<int> status = spawnAndWait({.arguments = arguments,
                                                    .searchPath = false,
                                                    .stdoutPath = outFile.string(),
                                                    .stderrPath = {},
                                                    .folder = folder});
    // No value means the program never started; an abnormal end arrives as -1 in exitCode instead.
    if (!status) {
        throw std::runtime_error("cannot start " + program);
    }
    const ByteBuffer output = readBytes(outFile);
    ChildResult result;
    result.exitCode = *status;
    result.output.assign(output.begin(), output.end());
    std::error_code ignored;
    fs::remove(outFile, ignored);
    return result;
}

}  // namespace vantor::testing
