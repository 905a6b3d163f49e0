// A child process started with posix_spawn, its standard output and error read through pipes.
#include "common/runprogram.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The environment the child inherits when runProgram is given an empty one.
extern char** environ;

namespace kxtest {

ProgramRun runProgram(const QString& program, const QStringList& args,
                      const QProcessEnvironment& env, int timeoutMs) {
    ProgramRun run;
    // texts owns the strings that argv points into, and it is filled completely before any pointer
    // is taken, so no later growth can move those buffers while argv uses them.
    std::vector<std::string> texts;
    texts.push_back(program.toStdString());
    for (const QString& a : args)
        texts.push_back(a.toStdString());
    std::vector<char*> argv;
    for (std::string& t : texts)
        argv.push_back(t.data());
    argv.push_back(nullptr);
    std::vector<std::string> envTexts;
    std::vector<char*> envp;
    // With an empty env, envp stays empty and the spawn below passes environ instead.
    if (!env.isEmpty()) {
        for (const QString& e : env.toStringList())
            envTexts.push_back(e.toStdString());
        for (std::string& t : envTexts)
            envp.push_back(t.data());
        envp.push_back(nullptr);
    }

    int outPipe[2], errPipe[2];
    // O_CLOEXEC keeps the pipes out of the child; the dup2 actions below give the child fresh
    // descriptors 1 and 2, which do not carry the flag. On any failure the run comes back with
    // status -1 and no output.
    if (::pipe2(outPipe, O_CLOEXEC) != 0) return run;
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard input is /dev/null, so it never waits for input from the test.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so the program must be given as a path.
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(),
                                      env.isEmpty() ? environ : envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    if (spawned != 0) {
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        return run;
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Both pipes are drained in one loop, so a child filling one pipe is never blocked while the
    // other is being waited on.
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    QByteArray* into[2] = {&run.out, &run.err};
    int open = 2;
    bool timedOut = false;
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        // An interrupted poll just goes round again, with the time left worked out afresh.
        if (::poll(fds, 2, int(left.count())) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            // A pipe that has ended has fd -1, which poll ignores and this loop skips.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[65536];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                into[i]->append(buffer, n);
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (pollfd& f : fds)
        if (f.fd >= 0) ::close(f.fd);
    // Only a timed-out child is killed; either way waitpid reaps it, retrying when interrupted.
    if (timedOut) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal, including the kill above, leaves status at -1.
    if (!timedOut && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    return run;
}

} // namespace kxtest
