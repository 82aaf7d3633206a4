#include "ErrorText.h"

#include "Exceptions.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>

using namespace plat;

namespace {

QString textOfFileError(bool create, int osError)
{
    try {
        RaiseFileError(create, QStringLiteral("/data/kody.xml"), osError);
    } catch (const Exception& e) {
        return ErrorText(e);
    }
    return {};
}

} // namespace

// What a window says about a file that could not be written or read: the
// file and the cause in Czech; the platform's message stays for scripts.
TEST(ErrorText, FileFailuresAreToldInCzechWithTheirCause)
{
    struct Case {
        bool create;
        int osError;
        const char* expected;
    };
    const Case cases[] = {
        {true, ENOSPC, "Soubor \"/data/kody.xml\" nelze uložit: na disku není dost místa."},
        {true, EROFS, "Soubor \"/data/kody.xml\" nelze uložit: disk je jen pro čtení."},
        {true, EACCES, "Soubor \"/data/kody.xml\" nelze uložit: přístup byl odepřen."},
        {false, ENOENT, "Soubor \"/data/kody.xml\" nelze otevřít: soubor nebo složka neexistuje."},
        {true, 0, "Soubor \"/data/kody.xml\" nelze uložit."},
        {true, EXDEV, "Soubor \"/data/kody.xml\" nelze uložit: systémová chyba 18."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textOfFileError(c.create, c.osError), QString::fromUtf8(c.expected)) << c.osError;
}

TEST(ErrorText, TheExceptionKeepsThePlatformsMessage)
{
    try {
        RaiseFileError(true, QStringLiteral("/data/kody.xml"), ENOSPC);
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot create file \"/data/kody.xml\". No space left on device"));
        EXPECT_EQ(e.osError(), ENOSPC);
    }
}

TEST(ErrorText, OtherFailuresKeepTheirMessage)
{
    EXPECT_EQ(ErrorText(EConvertError(QStringLiteral("'x' is not a valid integer value"))),
              QStringLiteral("'x' is not a valid integer value"));
    EXPECT_EQ(ErrorText(std::runtime_error("boom")), QStringLiteral("boom"));
}

// A file the report library's XML reader refuses (damaged, nested too deep,
// decrypted with a wrong key) is told in Czech; the exception keeps the
// platform's message.
TEST(ErrorText, AFileTheXmlReaderRefusesIsToldInCzech)
{
    const TzdInvalidXMLException e(QStringLiteral("Invalid file format"));
    EXPECT_EQ(ErrorText(e), QString::fromUtf8("Neplatný formát souboru"));
    EXPECT_EQ(e.message(), QStringLiteral("Invalid file format"));
}
