#pragma once
// The private CUPS scheduler of the print tests (tests/tools/cups-sandbox.sh):
// started on first use for the whole test program, with the queues ZdA4
// (the default) and ZdLetter and a capture backend that keeps every job.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace printtest {

struct Scheduler;

// Starts the sandbox when it is not running yet and points libcups at it,
// with a home and a server root of its own: the user's own printer
// settings (a default or options in ~/.cups/lpoptions or in the machine's
// lpoptions, LPDEST, PRINTER) stay out of the tests.
// False when there is no cupsd; the test should then skip (or fail on CI,
// which the fixture below decides).
bool StartSandbox(QString& error);
// Stops the scheduler and removes its folder, before it returns. The
// scheduler also stops when the program ends without this (normally or by a
// crash), and ends with the test's processes when CTest kills them.
void StopSandbox();
QString SandboxFolder();
QString SocketPath();
// Stops (SIGSTOP) or resumes (SIGCONT) the sandbox's scheduler: a print
// service that takes connections but does not answer. Resuming waits until
// it answers again.
bool PauseScheduler(bool paused);

// A scheduler of its own besides the shared one, for a test that ends it;
// libcups talks to it while the object lives, then to the shared one again.
// Like the shared one it stops with the object, or with the program.
class OwnSandbox {
public:
    OwnSandbox();
    ~OwnSandbox();
    bool Started() const { return !m_folder.isEmpty(); }
    const QString& Error() const { return m_error; }
    // Ends its scheduler at once (SIGKILL), as a crash would.
    void KillScheduler();

private:
    std::unique_ptr<Scheduler> m_own;
    QString m_folder, m_socket, m_error;
};

// A captured job of a queue, as the backend wrote it.
struct CapturedJob {
    int id = 0;
    QByteArray data;
    QString copies, options, type, title;
    QString dataFile;
    bool HasOption(const QString& nameValue) const;
};

// Waits (a bounded number of polls) until the queue has captured count jobs
// and returns them in job order; fewer when they did not come.
QList<CapturedJob> WaitForJobs(const QString& queue, int count);
// Runs a command with the sandbox's environment; its exit status.
int Run(const QString& command, QByteArray* output = nullptr);
// Makes the queue the current printer, the printer list filled from the
// sandbox's scheduler first when it does not know the queues yet.
void UseQueue(const char* name);

} // namespace printtest

#include <gtest/gtest.h>

// Tests that print derive from this: the sandbox is there, libcups talks to
// it, and the user-interface services are a scripted double.
class SandboxTest : public ::testing::Test {
protected:
    void SetUp() override;
};
