/*
 * Forks a child, puts a seccomp filter on it and runs the given code there, so the filter never
 * touches the test process. The child reports through its exit status, which the parent turns into
 * a GuardedOutcome: a death by SIGSYS means a forbidden call, and one reserved status means that
 * the filter could not be installed.
 */
#include "removal_guard.h"

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vantor::testing {
namespace {

// Shares the exit status with the code's own answers, which is why those must stay below 120.
constexpr int kGuardUnavailable = 120;

#if defined(__x86_64__)
constexpr std::uint32_t kArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t kArchitecture = AUDIT_ARCH_AARCH64;
#else
constexpr std::uint32_t kArchitecture = 0;
#endif

bool forbidRemovals() {
    if (kArchitecture == 0) {
        return false;
    }
    // Newer architectures such as aarch64 have just the "at" forms, so the older calls are added
    // where they exist.
    const std::vector<long> forbidden = {
        SYS_unlinkat, SYS_renameat, SYS_renameat2,
#ifdef SYS_unlink
        SYS_unlink,
#endif
#ifdef SYS_rmdir
        SYS_rmdir,
#endif
#ifdef SYS_rename
        SYS_rename,
#endif
    };
    // The two last numbers of a jump say how many instructions to skip when it holds and when it
    // does not: a matching architecture skips the kill.
    std::vector<sock_filter> filter = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArchitecture, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        // Calls of another ABI on the same architecture (x32) are refused outright.
        BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 0x40000000U, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
    };
    for (const long number : forbidden) {
        filter.push_back(
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(number), 0, 1));
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    // Without no_new_privs an unprivileged process may not install a filter, so it has to come
    // first.
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

}  // namespace

GuardedOutcome runWithoutRemovals(const std::function<int()>& code) {
    const pid_t child = ::fork();
    if (child < 0) {
        return {.unavailable = true};
    }
    if (child == 0) {
        // SIGSYS dumps core by default; the zero limit prevents that.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        if (!forbidRemovals()) {
            ::_exit(kGuardUnavailable);
        }
        ::_exit(code() & 0x7F);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return {.unavailable = true};
        }
    }
    // Death by another signal, such as a crash, leaves killedForRemoving false and the result at
    // -1.
    if (WIFSIGNALED(status)) {
        return {.killedForRemoving = WTERMSIG(status) == SIGSYS, .result = -1};
    }
    const int code_ = WEXITSTATUS(status);
    if (code_ == kGuardUnavailable) {
        return {.unavailable = true};
    }
    return {.result = code_};
}

}  // namespace vantor::testing
