// Runs a program of ours as a child process and takes what it printed: the tests' way to run
// kxtool. The child is started with posix_spawn from this process's own code, where the thread
// checker sees the start as a fork (a start made inside Qt is out of its sight, and the test
// process's own threads that follow it were then reported as racing).
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace kxtest {

struct ProgramRun {
    int status = -1; // the exit status; -1 when the program did not end by itself in time
    QByteArray out, err;
};

// Runs `program` with `args` (and `env` in place of this process's environment, when not empty)
// and waits at most `timeoutMs` for it to end; a program still running then is killed.
ProgramRun runProgram(const QString& program, const QStringList& args,
                      const QProcessEnvironment& env = {}, int timeoutMs = 60000);

} // namespace kxtest
