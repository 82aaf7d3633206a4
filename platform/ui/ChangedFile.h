#pragma once
// A save that would write over a file another program changed since this
// one read or last wrote it asks first, so that the other program's work
// is never replaced unseen. The data file and the designer's templates
// both come here.

#include <QString>

namespace plat {

struct FileStamp;

enum class TOverwriteChoice { Overwrite, SaveAs, Cancel };

// Overwrite, without a question, when fileName is as stamp recorded it (or
// is gone); otherwise the user's answer: overwrite it, save under another
// name instead, or write nothing.
TOverwriteChoice AskOverwriteChanged(const QString& fileName, const FileStamp& stamp);

} // namespace plat
