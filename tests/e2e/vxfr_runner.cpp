// Running vxfr in a child process with pipes for stdout and stderr.
#include "vxfr_runner.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vxfr::e2e {

std::string VxfrBinary() { return std::string(VXFRPCS_BINARY_DIR) + "/app/vxfr"; }

namespace {

// Forks the child, then gathers both pipes in the parent until each reaches its end, and reaps the
// child after that. If the pipes cannot be made, the result keeps its initial status of -1.
RunResult Run(const std::vector<std::string>& args, const std::string& folder,
              const std::string& interruptAfter, int interrupts, int signal, int delayMs,
              const std::string& user, const std::string& locale, bool classic) {
    int outPipe[2], errPipe[2];
    RunResult result;
    if (::pipe(outPipe) != 0 || ::pipe(errPipe) != 0) return result;
    pid_t pid = ::fork();
    if (pid == 0) {
        int devnull = ::open("/dev/null", O_RDONLY);
        ::dup2(devnull, 0);
        ::dup2(outPipe[1], 1);
        ::dup2(errPipe[1], 2);
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        // The groups go before the user id, because a process that has given up root may no longer
        // change them. When the tests do not run as root, `user` has no effect. Exit status 126
        // marks a failed switch, 127 a failed chdir or exec.
        if (!user.empty() && ::geteuid() == 0) {
            const passwd* account = ::getpwnam(user.c_str());
            if (!account || ::setgroups(0, nullptr) != 0 || ::setgid(account->pw_gid) != 0 ||
                ::setuid(account->pw_uid) != 0) {
                ::_exit(126);
            }
        }
        if (::chdir(folder.c_str()) != 0) ::_exit(127);
        ::setenv("HOME", folder.c_str(), 1);
        ::unsetenv("VXFR_PROFILE");
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("XDG_DATA_HOME");
        // vxfr's PC encoding follows the locale: a test chooses it, never the environment.
        ::setenv("LC_ALL", locale.empty() ? "C" : locale.c_str(), 1);
        std::string binary = VxfrBinary();
        // argv points into `binary` and `copies`, so --classic is inserted before any pointer is
        // taken: inserting later would move the strings. {"show", "X/T"} becomes the path,
        // --classic, show, X/T and the closing null that execv needs.
        std::vector<char*> argv{binary.data()};
        std::vector<std::string> copies = args;
        if (classic) copies.insert(copies.begin(), "--classic");
        for (std::string& arg : copies) argv.push_back(arg.data());
        argv.push_back(nullptr);
        ::execv(binary.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    // Both pipes are polled together, since a child blocked on a full stderr pipe would never
    // finish the stdout being read.
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    int open = 2;
    int sent = 0;
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) break;
        for (int i = 0; i < 2; ++i) {
            // A closed pipe with nothing left may report POLLHUP alone; the read then returns 0
            // and the slot is retired below.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buffer[4096];
            ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                ::close(fds[i].fd);
                // poll skips negative descriptors, so slot 0 stays stdout and slot 1 stderr after
                // either ends.
                fds[i].fd = -1;
                --open;
                continue;
            }
            (i == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(n));
            // Each further interrupt waits for the previous one's answer on stderr.
            if (i == 1 && !interruptAfter.empty() && sent < interrupts &&
                result.err.find(sent == 0 ? interruptAfter : "Ctrl-C again") != std::string::npos) {
                // The search covers all of stderr so far, so a text split over two reads is still
                // found. Each read sends at most one signal.
                if (delayMs > 0) ::usleep(static_cast<useconds_t>(delayMs) * 1000);
                ::kill(pid, signal);
                ++sent;
            }
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

}  // namespace

RunResult RunVxfr(const std::vector<std::string>& args, const std::string& folder,
                  const std::string& interruptAfter, int interrupts, int signal, int delayMs,
                  const std::string& user) {
    return Run(args, folder, interruptAfter, interrupts, signal, delayMs, user, {}, true);
}

RunResult RunVxfrWithItsDefaults(const std::vector<std::string>& args, const std::string& folder) {
    // With an empty `interruptAfter` no signal is sent, so the SIGINT here is only a filler.
    return Run(args, folder, {}, 0, SIGINT, 0, {}, {}, false);
}

RunResult RunVxfrInLocale(const std::vector<std::string>& args, const std::string& folder,
                          const std::string& locale) {
    return Run(args, folder, {}, 0, SIGINT, 0, {}, locale, true);
}

// "a\n\nb\n" gives "a", "" and "b": empty lines count, the final line end adds none, and a
// carriage return stays in its line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace vxfr::e2e
