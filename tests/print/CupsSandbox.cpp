#include "CupsSandbox.h"

#include "Printers.h"
#include "zdPrinter.h"

#include "../EventWait.h"

#include <cups/cups.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace printtest {

// What a scheduler's clients are told: its folder, its socket, and the
// environment that keeps every other printer setting out; and its keeper
// (cups-sandbox.sh serve), which stops the scheduler and removes its folder
// once its input ends: when this program closes it, or ends by whatever
// road (a crash included), so that no scheduler outlives its test.
struct Scheduler {
    QString folder, socket;
    QList<std::pair<QByteArray, QByteArray>> exported;
    QList<QByteArray> unset;
    pid_t keeper = -1;
    int keeperInput = -1;
};

namespace {

// Ends the keeper's input and waits until it has stopped the scheduler.
void stopScheduler(Scheduler& s)
{
    if (s.keeperInput >= 0)
        ::close(s.keeperInput);
    if (s.keeper > 0)
        while (::waitpid(s.keeper, nullptr, 0) < 0 && errno == EINTR) {
        }
    s = {};
}

// The shared scheduler stops at the latest when the program ends normally,
// also one whose main does not stop it.
struct SharedScheduler : Scheduler {
    ~SharedScheduler() { stopScheduler(*this); }
};

SharedScheduler g_shared;

QString script() { return QStringLiteral(SORVAMET_SOURCE_DIR "/tests/tools/cups-sandbox.sh"); }

QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

// Starts cups-sandbox.sh serve with a pipe on its input that only this
// process holds (close-on-exec: the programs a test starts do not keep it
// open), and reads what it printed until it closed its output.
bool spawnKeeper(Scheduler& s, QByteArray& printed, QString& error)
{
    int input[2], output[2];
    if (::pipe2(input, O_CLOEXEC) != 0) {
        error = QStringLiteral("no pipe: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (::pipe2(output, O_CLOEXEC) != 0) {
        error = QStringLiteral("no pipe: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        ::close(input[0]);
        ::close(input[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    const QByteArray path = script().toLocal8Bit();
    char bash[] = "/bin/bash", serve[] = "serve";
    char* argv[] = {bash, const_cast<char*>(path.constData()), serve, nullptr};
    const int spawned = ::posix_spawn(&s.keeper, bash, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    if (spawned != 0) {
        error = QStringLiteral("cannot start cups-sandbox.sh: %1").arg(QString::fromLocal8Bit(std::strerror(spawned)));
        s.keeper = -1;
        ::close(input[1]);
        ::close(output[0]);
        return false;
    }
    s.keeperInput = input[1];
    char buffer[4096];
    for (ssize_t n; (n = ::read(output[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            printed.append(buffer, qsizetype(n));
        else if (errno != EINTR)
            break;
    }
    ::close(output[0]);
    return true;
}

// Runs cups-sandbox.sh serve: the new scheduler and its environment.
bool startScheduler(Scheduler& started, QString& error)
{
    Scheduler s;
    QByteArray printed;
    if (!spawnKeeper(s, printed, error))
        return false;
    const QString out = QString::fromUtf8(printed);
    // export NAME='value' and unset NAME... lines
    for (const QString& line : out.split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1String("unset "))) {
            for (const QString& name : line.mid(6).split(u' ', Qt::SkipEmptyParts))
                s.unset << name.toUtf8();
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (!line.startsWith(QLatin1String("export ")) || eq < 0)
            continue;
        const QString name = line.mid(7, eq - 7);
        QString value = line.mid(eq + 1);
        value.remove(u'\'');
        s.exported.append({name.toUtf8(), value.toUtf8()});
        if (name == QLatin1String("CUPS_SERVER"))
            s.socket = value;
        else if (name == QLatin1String("CUPS_SANDBOX"))
            s.folder = value;
    }
    if (s.folder.isEmpty() || s.socket.isEmpty()) {
        int status = 0;
        ::close(s.keeperInput);
        while (::waitpid(s.keeper, &status, 0) < 0 && errno == EINTR) {
        }
        error = WIFEXITED(status) && WEXITSTATUS(status) == 3
                    ? QStringLiteral("cupsd is not installed")
                    : QStringLiteral("cups-sandbox.sh serve started no scheduler (its messages are above): ") + out;
        return false;
    }
    started = std::move(s);
    return true;
}

// libcups reads its environment in each thread it is first used in, and the
// print service calls it from a new thread each time.
void useServer(const Scheduler& s)
{
    for (const auto& [name, value] : s.exported)
        qputenv(name.constData(), value);
    for (const QByteArray& name : s.unset)
        qunsetenv(name.constData());
    cupsSetServer(s.socket.toUtf8().constData());
}

bool signalScheduler(const QString& folder, int signal)
{
    const pid_t pid = pid_t(readText(folder + QStringLiteral("/cupsd.pid")).toLongLong());
    return pid > 0 && ::kill(pid, signal) == 0;
}

} // namespace

bool StartSandbox(QString& error)
{
    if (!g_shared.folder.isEmpty())
        return true;
    if (!startScheduler(g_shared, error))
        return false;
    useServer(g_shared);
    return true;
}

bool PauseScheduler(bool paused)
{
    if (g_shared.folder.isEmpty() || !signalScheduler(g_shared.folder, paused ? SIGSTOP : SIGCONT))
        return false;
    for (int i = 0; !paused && i < 100; ++i) { // the first answer ends the program's memory of the silence
        QString error;
        if (!plat::ListPrinters(&error).empty())
            return true;
        QThread::msleep(50);
    }
    return true;
}

OwnSandbox::OwnSandbox() : m_own(std::make_unique<Scheduler>())
{
    if (startScheduler(*m_own, m_error)) {
        m_folder = m_own->folder;
        m_socket = m_own->socket;
        useServer(*m_own);
    }
}

OwnSandbox::~OwnSandbox()
{
    if (m_folder.isEmpty())
        return;
    useServer(g_shared);
    stopScheduler(*m_own);
}

void OwnSandbox::KillScheduler()
{
    signalScheduler(m_folder, SIGKILL);
    // Gone once its pid no longer answers to signal 0.
    for (int i = 0; i < 100 && signalScheduler(m_folder, 0); ++i)
        QThread::msleep(20);
}

void StopSandbox()
{
    stopScheduler(g_shared);
}

QString SandboxFolder() { return g_shared.folder; }
QString SocketPath() { return g_shared.socket; }

bool CapturedJob::HasOption(const QString& nameValue) const
{
    return options.split(u' ', Qt::SkipEmptyParts).contains(nameValue);
}

QList<CapturedJob> WaitForJobs(const QString& queue, int count)
{
    const QDir dir(g_shared.folder + QStringLiteral("/capture/") + queue);
    QStringList done;
    // The scheduler and its backend take their time on a busy machine.
    const QDeadlineTimer deadline(test::kStateTimeoutMs);
    for (;;) {
        done = dir.entryList({QStringLiteral("job-*.done")}, QDir::Files);
        if (done.size() >= count || deadline.hasExpired())
            break;
        QThread::msleep(50);
    }
    QList<CapturedJob> jobs;
    for (const QString& name : done) {
        CapturedJob job;
        job.id = name.mid(4, name.size() - 9).toInt();
        const QString base = dir.filePath(QStringLiteral("job-%1").arg(job.id));
        job.dataFile = base + QStringLiteral(".data");
        QFile data(job.dataFile);
        if (data.open(QIODevice::ReadOnly))
            job.data = data.readAll();
        job.copies = readText(base + QStringLiteral(".copies"));
        job.options = readText(base + QStringLiteral(".options"));
        job.type = readText(base + QStringLiteral(".type"));
        job.title = readText(base + QStringLiteral(".title"));
        jobs.append(job);
    }
    std::sort(jobs.begin(), jobs.end(), [](const CapturedJob& a, const CapturedJob& b) { return a.id < b.id; });
    return jobs;
}

int Run(const QString& command, QByteArray* output)
{
    QProcess p;
    p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    p.waitForFinished(-1);
    if (output)
        *output = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

void UseQueue(const char* name)
{
    TzdPrinters* printers = zdPrinters();
    if (printers->IndexOf(QStringLiteral("ZdA4")) < 0)
        printers->FillPrinters();
    printers->SetPrinterIndex(printers->IndexOf(QString::fromLatin1(name)));
}

} // namespace printtest

void SandboxTest::SetUp()
{
    QString error;
    if (printtest::StartSandbox(error)) {
        // One sandbox serves the whole run: each test sees only its own jobs.
        for (const char* queue : {"ZdA4", "ZdLetter"}) {
            QDir dir(printtest::SandboxFolder() + QStringLiteral("/capture/") + QLatin1String(queue));
            for (const QString& f : dir.entryList(QDir::Files))
                dir.remove(f);
        }
        return;
    }
    if (qgetenv("CI") == "true")
        FAIL() << "The print tests need cupsd (cups-daemon): " << error.toStdString();
    GTEST_SKIP() << "No private CUPS scheduler: " << error.toStdString();
}
