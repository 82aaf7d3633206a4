#pragma once
// The text a window shows for a failure. The platform's messages are its
// own (scripts see them as they are); a file that could not be written or
// opened is told in the program's language instead, with the cause the
// system gave.

#include <QString>

#include <exception>

namespace plat {

// The message of e; for a file failure (e.fileName() set) its Czech form:
// "Soubor "…" nelze uložit: na disku není dost místa." and the like; for a
// file the report library's XML reader refused, "Neplatný formát souboru".
QString ErrorText(const std::exception& e);
// The cause of a file failure by the system's error number, in Czech, as a
// part of a sentence ("na disku není dost místa"); empty when unknown.
QString FileErrorCause(int osError);
// The whole sentence about a file that could not be read (reading) or
// written: "Soubor "…" nelze otevřít: <cause>." or "… nelze uložit …".
QString FileErrorText(bool reading, const QString& fileName, int osError);

} // namespace plat
