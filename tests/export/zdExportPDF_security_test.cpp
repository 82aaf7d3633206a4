// Encrypted PDF files: the cipher and digest against published vectors,
// then whole files opened by qpdf and poppler with and without passwords.
#include "PdfCheck.h"
#include "../TestUtil.h"

#include "zdExportPDF.h"

#include "Exceptions.h"
#include "Graphics.h"
#include "zdClass_shape.h"
#include "zdClass_view.h"

#include <QJsonArray>
#include <QTimeZone>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pdftest;

namespace pdf_security_test {
namespace {

// Turns the hex digits of the tables into raw bytes, so keys, ids and expected keystreams can be
// written as readable text.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// One keystream check: the key in hex, the offset where comparison starts, and the 16 expected
// keystream bytes at that offset in hex.
struct Rc4Vector {
    const char* key;
    // The test encrypts offset + 16 zero bytes and keeps the last 16. For example, offset 4096
    // needs 4112 bytes of input.
    qsizetype offset;
    const char* stream;
};

// RFC 6229, keystream bytes at offsets 0, 16, 240 and 4096.
const Rc4Vector kRfc6229[] = {
    {"0102030405", 0, "b2396305f03dc027ccc3524a0a1118a8"},
    {"0102030405", 16, "6982944f18fc82d589c403a47a0d0919"},
    {"0102030405", 240, "28cb1132c96ce286421dcaadb8b69eae"},
    {"0102030405", 4096, "ff25b58995996707e51fbdf08b34d875"},
    {"0102030405060708090a0b0c0d0e0f10", 0, "9ac7cc9a609d1ef7b2932899cde41b97"},
    {"0102030405060708090a0b0c0d0e0f10", 16, "5248c4959014126a6e8a84f11d1a9e1c"},
    {"0102030405060708090a0b0c0d0e0f10", 4096, "a36a4c301ae8ac13610ccbc12256cacc"},
};

// Runs f and returns the message of a plat::Exception it raises, or an empty string when f returns
// normally. Exceptions of other types pass through to the test.
QString exportError(const std::function<void()>& f)
{
    try {
        f();
    } catch (const plat::Exception& e) {
        return e.message();
    }
    return {};
}

// One page with a text, a web link and a bookmark; the filter as set up.
void exportSample(TzdPDFExport& pdf, const QString& file, const QString& text = QStringLiteral("Tajná zpráva 42"))
{
    // Only the file name and title are set here. Passwords, protection flags, PdfA and Clock stay
    // as the caller set them, so each test shapes the filter before calling. The title is the info
    // text later read back through pdfinfo.
    pdf.FileName = file;
    pdf.Title = QStringLiteral("Šifrovaný dokument");
    // ASSERT_TRUE in a void helper only returns from exportSample. The calling test goes on and
    // fails later on the missing file.
    ASSERT_TRUE(pdf.StartExport());
    TzdPDFPageInfo page;
    page.Width = 794;
    page.Height = 1123;
    pdf.OpenPageInfo(page, 0);
    plat::TFont font;
    font.SetName(QStringLiteral("Arial"));
    font.SetSize(14);
    // The box gives both the text's area and its link. The URL holds a backslash and parentheses
    // so that the writer must escape them; the security test later expects the backslash as %5C.
    TzdShapeView box(nullptr);
    box.SetBounds(40, 40, 600, 40);
    box.SetURL(QStringLiteral("https://example.org/a\\b(c)?q=1"));
    TzdPDFTextParams p;
    p.View = &box;
    p.Font = &font;
    p.Lines = {text};
    p.WordWrap = false;
    pdf.WriteTextObject(p);
    // The file is only complete after FinishExport; every test reads it only after this call.
    pdf.ClosePage(nullptr, 0);
    pdf.FinishExport();
}

// The password always goes first as --password=…, so an empty one is passed as "--password=" and
// qpdf tries the empty password. The tool is run from a fixed path.
Tool qpdfWith(const QString& password, const QStringList& args)
{
    QStringList all = {QStringLiteral("--password=") + password};
    all += args;
    return runTool(QStringLiteral("/usr/bin/qpdf"), all);
}

// Runs pdftotext with the user password, in UTF-8, writing to stdout ("-"). The output is trimmed
// so it can be compared across files. The wrong-password check expects an empty result here.
QString textWith(const QString& file, const QString& password)
{
    return QString::fromUtf8(runTool(QStringLiteral("/usr/bin/pdftotext"),
                                     {QStringLiteral("-upw"), password, QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                      file, QStringLiteral("-")})
                                 .out)
        .trimmed();
}

// qpdf's JSON of the decrypted file.
QJsonObject decryptedJson(const QString& file, const QString& password)
{
    // Invalid or empty output, for instance after a refused password, parses to a null document
    // whose object() is empty. Lookups then fail quietly instead of crashing.
    return QJsonDocument::fromJson(qpdfWith(password, {QStringLiteral("--json"), file}).out).object();
}

} // namespace

TEST(PdfSecurity, Rc4MatchesRfc6229)
{
    for (const Rc4Vector& v : kRfc6229) {
        // Encrypting zeros yields the keystream itself, since RC4 XORs its keystream into the
        // input. For offset 240, 256 zero bytes are encrypted and bytes 240 to 255 are compared.
        const QByteArray zeros(v.offset + 16, '\0');
        const QByteArray stream = zd::rc4(hex(v.key), zeros).mid(v.offset);
        EXPECT_EQ(stream.toHex(), QByteArray(v.stream)) << v.key << " @" << v.offset;
    }
    // Encrypting twice gives the plain text back.
    const QByteArray text("Attack at dawn");
    EXPECT_EQ(zd::rc4("Secret", text).toHex(), QByteArray("4543cb48deea40ac797757fb1333"));
    // Decrypting is the same XOR with the same keystream, so applying rc4 twice with one key must
    // restore the input.
    EXPECT_EQ(zd::rc4("Secret", zd::rc4("Secret", text)), text);
    // An empty key has to be refused with a plat::Exception instead of producing output.
    EXPECT_FALSE(exportError([] { zd::rc4(QByteArray(), "x"); }).isEmpty());
}

TEST(PdfSecurity, Md5MatchesRfc1321)
{
    // The empty input is included so that a zero-length message is checked as well.
    EXPECT_EQ(zd::md5("").toHex(), QByteArray("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(zd::md5("abc").toHex(), QByteArray("900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_EQ(zd::md5("message digest").toHex(), QByteArray("f96b697d7cb7938d525a2f31aaf161d0"));
}

TEST(PdfSecurity, PasswordsArePaddedCutAndEncodedInPdfDocEncoding)
{
    // With no password the padded result is the 32-byte pad on its own. The later cases show where
    // that pad appears.
    const QByteArray empty = zd::pdfPadPassword({});
    EXPECT_EQ(empty.toHex(), QByteArray("28bf4e5e4e758a4164004e56fffa01082e2e00b6d0683e802f0ca9fe6453697a"));
    // A short password is followed by the start of the pad: after "abc" come 28 BF, the same first
    // two bytes as the empty case.
    EXPECT_EQ(zd::pdfPadPassword("abc").left(5), QByteArray("abc\x28\xBF"));
    // Anything past 32 bytes is cut off, so 40 'x' become 32.
    EXPECT_EQ(zd::pdfPadPassword(QByteArray(40, 'x')), QByteArray(32, 'x'));

    // A string with its expected PDFDocEncoding bytes, or nullopt when the string must be refused.
    struct Case {
        QString text;
        std::optional<QByteArray> bytes;
    } cases[] = {
        {QStringLiteral("heslo"), QByteArray("heslo")},
        {QStringLiteral("café"), QByteArray("caf\xE9")},
        {QStringLiteral("Šž€"), QByteArray("\x97\x9E\xA0")},
        {QStringLiteral("žluťoučký"), std::nullopt}, // ť has no byte
        {QStringLiteral("日本"), std::nullopt},
    };
    // Refusal is all or nothing. "žluťoučký" gives nullopt because of ť alone, even though ž has a
    // byte, as the "Šž€" case shows.
    for (const Case& c : cases)
        EXPECT_EQ(zd::pdfDocEncode(c.text), c.bytes) << c.text.toStdString();
}

TEST(PdfSecurity, UserEntryEndsWithSixteenZeroBytesAndDependsOnTheFileId)
{
    const QByteArray id = hex("0123456789abcdef0123456789abcdef");
    // The arguments are owner, user, permission value P and file id. The result carries the
    // encryption key and the O and U entries.
    const zd::PdfSecurityValues a = zd::pdfComputeSecurity("owner", "user", -4, id);
    // A 16-byte key matches the "/Length 128" the encrypted-file test expects in the encryption
    // dictionary.
    EXPECT_EQ(a.EncKey.size(), 16);
    EXPECT_EQ(a.OwnerEntry.size(), 32);
    ASSERT_EQ(a.UserEntry.size(), 32);
    EXPECT_EQ(a.UserEntry.right(16), QByteArray(16, '\0'));
    // Only the first id byte differs from id, which is enough to change the key.
    const zd::PdfSecurityValues b = zd::pdfComputeSecurity("owner", "user", -4, hex("ff23456789abcdef0123456789abcdef"));
    EXPECT_NE(a.EncKey, b.EncKey);
    EXPECT_EQ(a.OwnerEntry, b.OwnerEntry); // O does not involve the id
    // Changing P from -4 to -64 changes the key, so the permission value enters the key
    // computation.
    EXPECT_NE(zd::pdfComputeSecurity("owner", "user", -64, id).EncKey, a.EncKey);
}

TEST(PdfSecurity, EncryptedFilesOpenWithTheirPasswordsOnly)
{
    if (!haveTools())
        GTEST_SKIP() << "qpdf and poppler-utils are needed";
    QTemporaryDir dir;
    // The unencrypted export gives the reference text that every encrypted case must extract
    // unchanged.
    const QString plainFile = dir.filePath(QStringLiteral("plain.pdf"));
    {
        TzdPDFExport plain(nullptr);
        exportSample(plain, plainFile);
    }
    checkPdf(plainFile);
    const QString plainText = textWith(plainFile, QString());
    ASSERT_TRUE(plainText.contains(QStringLiteral("Tajná zpráva 42"))) << plainText.toStdString();

    // One protection set-up. An empty owner or user string means that password is not set, and
    // permission is a line qpdf's --show-encryption prints when the file is opened with the user
    // password.
    struct Case {
        const char* name;
        QString owner, user;
        TzdPDFEncBits flags;
        const char* permission; // qpdf's line for the user
    } cases[] = {
        {"both", QStringLiteral("vlastnik"), QStringLiteral("uzivatel"), TzdPDFEncBits{ePrint, eModify, eCopy, eAnnot},
         "extract for any purpose: allowed"},
        {"owner-only", QStringLiteral("vlastnik"), QString(), TzdPDFEncBits{}, "extract for any purpose: not allowed"},
        {"user-only", QString(), QStringLiteral("uzivatel"), TzdPDFEncBits{ePrint}, "print high resolution: allowed"},
        {"copy", QStringLiteral("o"), QStringLiteral("u"), TzdPDFEncBits{eCopy}, "print low resolution: not allowed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".pdf"));
        TzdPDFExport pdf(nullptr);
        pdf.OwnerPassword = c.owner;
        pdf.UserPassword = c.user;
        pdf.SetProtectionFlags(c.flags);
        exportSample(pdf, file);
        const QByteArray bytes = fileBytes(file);
        // The sample text's start must not show in the raw bytes, so content streams and strings
        // are encrypted.
        EXPECT_FALSE(bytes.contains("Tajn")); // nothing readable without the key
        EXPECT_FALSE(bytes.contains("Adobe"));

        // The user opens with the user password (empty when none was set).
        const Tool user = qpdfWith(c.user, {QStringLiteral("--check"), QStringLiteral("--show-encryption"), file});
        EXPECT_EQ(user.exitCode, 0) << user.out.toStdString() << user.err.toStdString();
        EXPECT_TRUE(user.out.contains("R = 3")) << user.out.toStdString();
        // P has to be exactly what the filter reports through PermissionValue for the flags set
        // above.
        EXPECT_TRUE(user.out.contains("P = " + QByteArray::number(pdf.PermissionValue())));
        EXPECT_TRUE(user.out.contains(c.permission)) << user.out.toStdString();
        EXPECT_TRUE(user.out.contains("No syntax or stream encoding errors found"));
        EXPECT_FALSE(user.out.contains("WARNING") || user.err.contains("WARNING")) << user.err.toStdString();
        EXPECT_EQ(textWith(file, c.user), plainText);

        // The owner password opens it as owner; a wrong one is refused.
        if (!c.owner.isEmpty()) {
            const Tool owner = qpdfWith(c.owner, {QStringLiteral("--show-encryption"), file});
            EXPECT_TRUE(owner.out.contains("Supplied password is owner password")) << owner.out.toStdString();
        }
        // The wrong-password checks need a user password, since a file with an empty user password
        // opens without one.
        if (!c.user.isEmpty()) {
            const Tool asUser = qpdfWith(c.user, {QStringLiteral("--show-encryption"), file});
            EXPECT_TRUE(asUser.out.contains("Supplied password is user password")) << asUser.out.toStdString();
            const Tool wrong = qpdfWith(QStringLiteral("spatne"), {QStringLiteral("--check"), file});
            EXPECT_NE(wrong.exitCode, 0);
            EXPECT_TRUE(wrong.err.contains("invalid password")) << wrong.err.toStdString();
            EXPECT_TRUE(textWith(file, QStringLiteral("spatne")).isEmpty());
        }

        // Strings decrypt: the title, the link and the fonts' system info.
        const QJsonObject json = decryptedJson(file, c.user);
        const QByteArray text = QJsonDocument(json).toJson();
        // The backslash is percent-encoded as %5C while the parentheses are kept, as the link
        // tests in the other file also expect.
        EXPECT_TRUE(text.contains("https://example.org/a%5Cb(c)?q=1")) << text.toStdString().substr(0, 4000);
        // qpdf marks decoded text strings with "u:". The font's Registry and Ordering must read
        // back as plain text once decrypted.
        EXPECT_TRUE(text.contains("\"/Registry\": \"u:Adobe\"")) << text.toStdString().substr(0, 2000);
        EXPECT_TRUE(text.contains("\"/Ordering\": \"u:Identity\""));
        // pdfinfo gets the user password and has to show the decrypted title with its Czech
        // letters.
        const Tool info = runTool(QStringLiteral("/usr/bin/pdfinfo"), {QStringLiteral("-upw"), c.user, file});
        EXPECT_TRUE(QString::fromUtf8(info.out).contains(QStringLiteral("Šifrovaný dokument"))) << info.out.toStdString();
    }
}

TEST(PdfSecurity, WithoutAnOwnerPasswordTheUserPasswordDoesNotOpenAsOwner)
{
    if (!haveTools())
        GTEST_SKIP() << "qpdf is needed";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("user.pdf"));
    TzdPDFExport pdf(nullptr);
    pdf.UserPassword = QStringLiteral("uzivatel");
    // No permission flags at all, so nothing may be modified by whoever opens the file with the
    // user password.
    pdf.SetProtectionFlags(TzdPDFEncBits{});
    exportSample(pdf, file);
    // The export must not fill the empty owner password with the user's.
    EXPECT_TRUE(pdf.OwnerPassword.isEmpty());
    const Tool t = qpdfWith(QStringLiteral("uzivatel"), {QStringLiteral("--show-encryption"), file});
    EXPECT_TRUE(t.out.contains("Supplied password is user password")) << t.out.toStdString();
    // "Modify anything: not allowed" together with "user password" shows that the user password
    // did not also open the file as owner.
    EXPECT_TRUE(t.out.contains("modify anything: not allowed")) << t.out.toStdString();
}

TEST(PdfSecurity, APasswordOutsidePdfDocEncodingIsRefusedAndNoFileWritten)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("refused.pdf"));
    TzdPDFExport pdf(nullptr);
    pdf.FileName = file;
    pdf.UserPassword = QStringLiteral("žluťoučký");
    // The password check happens in StartExport, before any file or temporary file exists.
    const QString message = exportError([&] { pdf.StartExport(); });
    EXPECT_TRUE(message.contains(QString::fromUtf8("Heslo uživatele"))) << message.toStdString();
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty()); // not even a temporary file
    // FinishExport after a refused start must neither raise nor write; an uncaught exception here
    // would fail the test.
    pdf.FinishExport();
    EXPECT_FALSE(QFile::exists(file));
}

TEST(PdfSecurity, InformationTextsAreLiteralWhenEncryptedAndHexWhenNot)
{
    QTemporaryDir dir;
    TzdPDFExport plain(nullptr);
    plain.Clock = [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), QTimeZone(-(3 * 3600 + 1800))); };
    exportSample(plain, dir.filePath(QStringLiteral("p.pdf")));
    const QByteArray p = fileBytes(dir.filePath(QStringLiteral("p.pdf")));
    // Unencrypted, the title is a hex UTF-16 string starting with the FEFF byte-order mark.
    EXPECT_TRUE(p.contains("/Title <FEFF"));
    EXPECT_TRUE(p.contains("/CreationDate (D:20240305140709-03'30')"));

    TzdPDFExport enc(nullptr);
    enc.UserPassword = QStringLiteral("u");
    enc.Clock = plain.Clock;
    exportSample(enc, dir.filePath(QStringLiteral("e.pdf")));
    const QByteArray e = fileBytes(dir.filePath(QStringLiteral("e.pdf")));
    // Encrypted, the title is a literal string holding ciphertext, so neither the FEFF hex form
    // nor the readable date appears.
    EXPECT_TRUE(e.contains("/Title ("));
    EXPECT_FALSE(e.contains("/Title <FEFF"));
    EXPECT_FALSE(e.contains("D:2024"));
    // The encryption dictionary is checked byte for byte, with CRLF line ends. P -4 is what
    // default flags give, as PermissionValue shows in the other file.
    EXPECT_TRUE(e.contains("/Filter /Standard\r\n/V 2\r\n/R 3\r\n/Length 128\r\n/P -4\r\n"));
}

TEST(PdfSecurity, PdfAIgnoresPasswordsAndSaysSoOnce)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.pdf"));
    TzdPDFExport pdf(nullptr);
    pdf.PdfA = true;
    pdf.UserPassword = QStringLiteral("u");
    exportSample(pdf, file);
    // Exactly one message is expected, however many passwords were set.
    ASSERT_EQ(pdf.Messages().size(), 1);
    // Said in Czech, as the export's other messages are.
    EXPECT_EQ(pdf.Messages().front(), QStringLiteral("Soubor PDF/A nelze zašifrovat: hesla nebyla použita"));
    EXPECT_FALSE(fileBytes(file).contains("/Encrypt"));
    // After a PDF/A export, EmbeddedFonts reads true.
    EXPECT_TRUE(pdf.EmbeddedFonts);
    if (haveTools())
        checkPdf(file);
}

} // namespace pdf_security_test
