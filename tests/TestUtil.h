#pragma once
// Helpers every test program shares.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

// The whole content of a file; empty when it cannot be read.
inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes a file whole, making its folder; false when that fails.
inline bool writeAll(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Sets an environment variable for a scope, and puts back what it was
// (or unsets it) afterwards. A fixture that points XDG_CONFIG_HOME into its
// own temporary folder keeps one, so that what the process saves after the
// fixture (at its exit, say) goes to the folder the process set up, not to a
// path under a removed temporary folder, which saving would make again.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value) : m_name(name), m_saved(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_saved.isNull())
            qunsetenv(m_name);
        else
            qputenv(m_name, m_saved);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    QByteArray m_saved;
};

// The test program's own configuration folder for its whole run, made
// before the application: the program's settings and Qt's own (the file
// dialogs' history in QtProject.conf) go there, and go with it at the end.
// Qt fixes the folder of its own settings at their first use, which may come
// inside a test whose fixture points XDG_CONFIG_HOME into its own folder for
// a while; Qt's folder is set here once, so that nothing is saved into a
// fixture's folder after the fixture removed it.
class TestConfigFolder {
public:
    TestConfigFolder()
    {
        qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
    }

private:
    QTemporaryDir m_dir;
};

#include <csignal>
#include <sys/resource.h>

// Stands in for a full disk while it lives: the process may write only
// limitBytes into any file, and a larger write fails with "File too large"
// instead of the signal that would end the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limitBytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_kept);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = m_kept;
        small.rlim_cur = limitBytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_kept);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_kept{};
    void (*m_handler)(int) = nullptr;
};
