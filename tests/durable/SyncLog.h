#pragma once
// The calls that make a save durable, as the test program makes them: this
// program's own fsync, fdatasync, rename, renameat, renameat2 and linkat
// stand in front of the C library's (the program and Qt reach them through
// the dynamic linker), note each call while a log is open and hand it on.

#include <QString>
#include <gtest/gtest.h>

#include <vector>

namespace synclog {

struct Call {
    enum Kind { Sync, DataSync, Rename, Link } kind;
    QString path; // what was synced (a file's or folder's path), or the name given
};

// Notes the calls while it lives.
class Log {
public:
    Log();
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;
    std::vector<Call> Calls() const;
};

// Whether the log shows fileName put in place durably: a file of its folder
// synced (fsync, not the data-only fdatasync) before the rename or link
// that gave fileName its content, and the folder synced after it.
::testing::AssertionResult SavedDurably(const Log& log, const QString& fileName);

} // namespace synclog
