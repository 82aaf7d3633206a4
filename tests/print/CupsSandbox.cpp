#include "CupsSandbox.h"

#include "Printers.h"
#include "zdPrinter.h"

#include <cups/cups.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <csignal>

#include <sys/types.h>

namespace printtest {

namespace {

QString g_folder;
QString g_socket;

QString script() { return QStringLiteral(SORVAMET_SOURCE_DIR "/tests/tools/cups-sandbox.sh"); }

QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

// Runs cups-sandbox.sh start: the new scheduler's folder and socket.
bool startScheduler(QString& folder, QString& socket, QString& error)
{
    QProcess p;
    p.start(QStringLiteral("/bin/bash"), {script(), QStringLiteral("start")});
    p.waitForFinished(-1);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        error = QString::fromUtf8(p.readAllStandardError()).trimmed();
        return false;
    }
    // export NAME='value' lines
    for (const QString& line : out.split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype eq = line.indexOf(u'=');
        if (!line.startsWith(QLatin1String("export ")) || eq < 0)
            continue;
        const QString name = line.mid(7, eq - 7);
        QString value = line.mid(eq + 1);
        value.remove(u'\'');
        if (name == QLatin1String("CUPS_SERVER"))
            socket = value;
        else if (name == QLatin1String("CUPS_SANDBOX"))
            folder = value;
    }
    if (folder.isEmpty() || socket.isEmpty()) {
        error = QStringLiteral("cups-sandbox.sh gave no sandbox: ") + out;
        return false;
    }
    return true;
}

void useServer(const QString& socket)
{
    qputenv("CUPS_SERVER", socket.toUtf8());
    cupsSetServer(socket.toUtf8().constData());
}

bool signalScheduler(const QString& folder, int signal)
{
    const pid_t pid = pid_t(readText(folder + QStringLiteral("/cupsd.pid")).toLongLong());
    return pid > 0 && ::kill(pid, signal) == 0;
}

} // namespace

bool StartSandbox(QString& error)
{
    if (!g_folder.isEmpty())
        return true;
    if (!startScheduler(g_folder, g_socket, error)) {
        g_folder.clear();
        g_socket.clear();
        return false;
    }
    useServer(g_socket);
    return true;
}

bool PauseScheduler(bool paused)
{
    if (g_folder.isEmpty() || !signalScheduler(g_folder, paused ? SIGSTOP : SIGCONT))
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
    if (startScheduler(m_folder, m_socket, m_error))
        useServer(m_socket);
    else
        m_folder.clear();
}

OwnSandbox::~OwnSandbox()
{
    if (m_folder.isEmpty())
        return;
    useServer(g_socket);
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
    if (g_folder.isEmpty())
        return;
    // The scheduler takes a moment to shut down; the test program need not wait for it.
    QProcess::startDetached(QStringLiteral("/bin/bash"), {script(), QStringLiteral("stop"), g_folder});
    g_folder.clear();
}

QString SandboxFolder() { return g_folder; }
QString SocketPath() { return g_socket; }

bool CapturedJob::HasOption(const QString& nameValue) const
{
    return options.split(u' ', Qt::SkipEmptyParts).contains(nameValue);
}

QList<CapturedJob> WaitForJobs(const QString& queue, int count)
{
    const QDir dir(g_folder + QStringLiteral("/capture/") + queue);
    QStringList done;
    for (int i = 0; i < 400; ++i) { // 20 s at most
        done = dir.entryList({QStringLiteral("job-*.done")}, QDir::Files);
        if (done.size() >= count)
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
