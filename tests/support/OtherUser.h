#pragma once
// Runs a check in a child process as a user who owns none of the test's
// files, the way a player meets a save left by a run under another account.
// The tests run as root, who may write any file; the child drops to the
// unprivileged user. Run as another user, the child keeps it and only
// read-only files can be shown.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

namespace other_user {

inline constexpr uid_t kUid = 65534;  // nobody

// Whether a file of this process's user can be made unwritable to the child.
inline bool CanSwitch() { return ::geteuid() == 0; }

// The user the child runs as.
inline uid_t ChildUid() { return CanSwitch() ? kUid : ::geteuid(); }

// Hands path to the child's user with this mode.
inline void Give(const std::string& path, mode_t mode) {
    if (CanSwitch() && ::chown(path.c_str(), kUid, kUid) != 0) std::perror("chown");
    ::chmod(path.c_str(), mode);
}

// What `check` answered in the child: empty when everything held.
inline std::string Run(const std::function<std::string()>& check) {
    int fds[2];
    if (::pipe(fds) != 0) return "no pipe";
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid < 0) return "no fork";
    if (pid == 0) {
        ::close(fds[0]);
        std::string result;
        if (CanSwitch() && (::setgid(kUid) != 0 || ::setuid(kUid) != 0)) result = "cannot switch user";
        if (result.empty()) result = check();
        ssize_t unused = ::write(fds[1], result.data(), result.size());
        (void)unused;
        ::close(fds[1]);
        std::fflush(nullptr);
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string result;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) result.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) result += " (the child did not end normally)";
    return result;
}

}  // namespace other_user
