/*
 * Turns a failure into the text a window shows: what() for a plain exception, the platform
 * Exception's own message, or, for one tied to a file, a Czech sentence built by FileErrorText
 * from the file name and a cause looked up by the system error number in kCauses.
 */
#include "ErrorText.h"

#include "Exceptions.h"

#include <cerrno>

namespace plat {

namespace {

// One row of the cause table. EACCES and EPERM share a phrase, as do EMFILE and ENFILE.
struct Cause {
    int osError;
    const char* text;
};

// The causes a user can do something about; others go by their number.
constexpr Cause kCauses[] = {
    {ENOSPC, "na disku není dost místa"},
    {EDQUOT, "byl překročen diskový limit"},
    {EFBIG, "soubor je příliš velký"},
    {EROFS, "disk je jen pro čtení"},
    {EACCES, "přístup byl odepřen"},
    {EPERM, "přístup byl odepřen"},
    {ENOENT, "soubor nebo složka neexistuje"},
    {ENOTDIR, "složka v cestě neexistuje"},
    {EISDIR, "jde o složku, ne o soubor"},
    {ENAMETOOLONG, "název je příliš dlouhý"},
    {EMFILE, "je otevřeno příliš mnoho souborů"},
    {ENFILE, "je otevřeno příliš mnoho souborů"},
    {EBUSY, "soubor právě používá jiný program"},
    {EIO, "chyba čtení nebo zápisu na disku"},
};

} // namespace

QString FileErrorCause(int osError)
{
    // A linear search in which the first matching row wins.
    for (const Cause& c : kCauses)
        if (c.osError == osError)
            return QString::fromUtf8(c.text);
    // An unknown positive number gives "systémová chyba N". Zero or a negative number gives an
    // empty string, so FileErrorText adds no cause.
    return osError > 0 ? QStringLiteral("systémová chyba %1").arg(osError) : QString();
}

QString ErrorText(const std::exception& e)
{
    const auto* platform = dynamic_cast<const Exception*>(&e);
    if (!platform)
        return QString::fromUtf8(e.what());
    if (platform->fileName().isEmpty()) {
        // The report library's XML reader refuses a file it cannot read
        // (damaged, nested too deep, decrypted with a wrong key).
        if (dynamic_cast<const TzdInvalidXMLException*>(platform))
            return QString::fromUtf8("Neplatný formát souboru");
        return platform->message();
    }
    // The sentence says "otevřít" when the exception inherits from EFOpenError, otherwise
    // "uložit".
    return FileErrorText(platform->inheritsFrom(QStringLiteral("EFOpenError")), platform->fileName(),
                         platform->osError());
}

QString FileErrorText(bool reading, const QString& fileName, int osError)
{
    QString text = (reading ? QStringLiteral("Soubor \"%1\" nelze otevřít") : QStringLiteral("Soubor \"%1\" nelze uložit"))
                       .arg(fileName);
    // For example, osError ENOSPC with reading false gives "Soubor "x" nelze uložit: na disku není
    // dost místa."
    if (const QString cause = FileErrorCause(osError); !cause.isEmpty())
        text += QStringLiteral(": ") + cause;
    return text + u'.';
}

} // namespace plat
