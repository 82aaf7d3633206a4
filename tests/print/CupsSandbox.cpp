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
#include <csignal>

#include <sys/types.h>

namespace printtest {

namespace {

// What a scheduler's clients are told: its folder, its socket, and the
// environment that keeps every other printer setting out.
struct Scheduler {
    QString folder, socket;
    QList<std::pair<QByteArray, QByteArray>> exported;
    QList<QByteArray> unset;
};

Scheduler g_shared;

QString script() { return QStringLiteral(SORVAMET_SOURCE_DIR "/tests/tools/cups-sandbox.sh"); }

QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

// Runs cups-sandbox.sh start: the new scheduler and its environment.
bool startScheduler(Scheduler& started, QString& error)
{
    QProcess p;
    p.start(QStringLiteral("/bin/bash"), {script(), QStringLiteral("start")});
    p.waitForFinished(-1);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        error = QString::fromUtf8(p.readAllStandardError()).trimmed();
        return false;
    }
    Scheduler s;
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
        error = QStringLiteral("cups-sandbox.sh gave no sandbox: ") + out;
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
    if (!startScheduler(g_shared, error)) {
        g_shared = {};
        return false;
    }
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

OwnSandbox::OwnSandbox()
{
    Scheduler own;
    if (startScheduler(own, m_error)) {
        m_folder = own.folder;
        m_socket = own.socket;
        useServer(own);
    }
}

OwnSandbox::~OwnSandbox()
{
    if (m_folder.isEmpty())
        return;
    useServer(g_shared);
    QProcess::startDetached(QStringLiteral("/bin/bash"), {script(), QStringLiteral("stop"), m_folder});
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
    if (g_shared.folder.isEmpty())
        return;
    // The scheduler takes a moment to shut down; the test program need not wait for it.
    QProcess::startDetached(QStringLiteral("/bin/bash"), {script(), QStringLiteral("stop"), g_shared.folder});
    g_shared = {};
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
