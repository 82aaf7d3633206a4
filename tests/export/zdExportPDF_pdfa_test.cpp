// PDF/A output: well-formed XMP agreeing with the information dictionary,
// embedded fonts and the sRGB output intent.
#include "PdfCheck.h"
#include "../TestUtil.h"

#include "zdExportPDF.h"
#include "zdrcExports.h"

#include "Exceptions.h"
#include "Graphics.h"
#include "zdClass_memo.h"
#include "zdClass_shape.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace pdftest;

namespace pdf_pdfa_test {
namespace {

// The export is one PDF/A page of 794 × 1123 px, which is A4 at 96 px per inch. The caller's
// settings come before StartExport. The page is opened from a TzdPDFPageInfo rather than a report
// page, so ClosePage gets nullptr.
QString exportPdfA(QTemporaryDir& dir, const std::function<void(TzdPDFExport&)>& setUp)
{
    const QString file = dir.filePath(QStringLiteral("a.pdf"));
    TzdPDFExport pdf(nullptr);
    pdf.PdfA = true;
    pdf.FileName = file;
    setUp(pdf);
    EXPECT_TRUE(pdf.StartExport());
    TzdPDFPageInfo page;
    page.Width = 794;
    page.Height = 1123;
    pdf.OpenPageInfo(page, 0);
    plat::TFont font;
    font.SetName(QStringLiteral("Arial"));
    font.SetSize(12);
    TzdShapeView box(nullptr);
    box.SetBounds(40, 40, 400, 30);
    // The URL on the shape is what makes the single link annotation checked later.
    box.SetURL(QStringLiteral("https://example.cz/štítky"));
    TzdPDFTextParams p;
    p.View = &box;
    p.Font = &font;
    // The lines are given directly to WriteTextObject instead of coming from a memo.
    p.Lines = {QStringLiteral("Archivní štítek")};
    p.WordWrap = false;
    pdf.WriteTextObject(p);
    pdf.ClosePage(nullptr, 0);
    pdf.FinishExport();
    return file;
}

QString xmpValue(const QString& xmp, const QString& element)
{
    // Captures an element's text, either directly or inside the first rdf:li of an rdf:Alt or
    // rdf:Seq. For example, "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">A</" gives "A". The
    // capture stops at the first '<', so entities come back escaped ("&amp;"). The result is empty
    // when nothing matches.
    const QRegularExpression re(QStringLiteral("<%1>\\s*(?:<rdf:(?:Alt|Seq)>\\s*<rdf:li[^>]*>)?([^<]*)<").arg(element));
    return re.match(xmp).captured(1);
}

} // namespace

TEST(PdfA, XmpValuesAreEscapedAndTimesCarryTheirZone)
{
    zd::PdfXmpValues v;
    v.Title = QStringLiteral("A & <B> {2}");
    v.Author = QStringLiteral("O'Neil \"Q\"");
    v.Time = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), QTimeZone(3600));
    v.FileID = "0123456789abcdef0123456789abcdef";
    // Each numbered placeholder is replaced by its value. The "{2}" inside the title itself is not
    // replaced again, and all five XML special characters are escaped. Here {8}{9} gives "2B".
    const QByteArray xmp = zd::pdfXmpPacket("<t>{2}</t><a>{10}</a><d>{3}</d><i>{6}</i><p>{8}{9}</p>", v);
    EXPECT_EQ(xmp, QByteArray("<t>A &amp; &lt;B&gt; {2}</t><a>O&apos;Neil &quot;Q&quot;</a>"
                              "<d>2024-03-05T14:07:09+01:00</d><i>0123456789abcdef0123456789abcdef</i><p>2B</p>"));
    // An offset of minus three and a half hours is written as -03:30.
    v.Time = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), QTimeZone(-(3 * 3600 + 1800)));
    EXPECT_TRUE(zd::pdfXmpPacket("{3}", v).endsWith("-03:30"));
}

TEST(PdfA, TheResourcesAreThereAndAMissingOneIsAResourceError)
{
    // The metadata template begins with an xpacket header carrying the UTF-8 byte order mark.
    EXPECT_TRUE(zd::exportResource(QStringLiteral("Metafile")).startsWith("<?xpacket begin=\"\xEF\xBB\xBF\""));
    const QByteArray profile = zd::exportResource(QStringLiteral("Profile"));
    ASSERT_GT(profile.size(), 128);
    // These are ICC profile header fields: the "acsp" signature at offset 36, and at offset 12 the
    // device class, colour space and connection space (monitor, RGB, XYZ).
    EXPECT_EQ(profile.mid(36, 4), QByteArray("acsp"));
    EXPECT_EQ(profile.mid(12, 12), QByteArray("mntrRGB XYZ "));
    // An unknown name must throw EResNotFound. The empty catch is the passing path.
    try {
        zd::exportResource(QStringLiteral("Nothing"));
        FAIL() << "no error";
    } catch (const plat::EResNotFound&) {
    }
}

TEST(PdfA, MetadataIsWellFormedAgreesWithInfoAndFontsAreEmbedded)
{
    if (!haveTools() || !QFile::exists(QStringLiteral("/usr/bin/xmllint")))
        GTEST_SKIP() << "qpdf, poppler-utils and xmllint are needed";
    QTemporaryDir dir;
    const QString file = exportPdfA(dir, [](TzdPDFExport& pdf) {
        pdf.Title = QStringLiteral("A & <B>");
        pdf.Author = QStringLiteral("Sklad Brno");
        pdf.Subject = QStringLiteral("Štítky");
        pdf.Keywords = QStringLiteral("sklad, štítky");
        pdf.Creator = QStringLiteral("Sorvamet");
        pdf.Producer = QStringLiteral("Sorvamet PDF");
        pdf.Clock = [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), QTimeZone(3600)); };
    });
    checkPdf(file);
    // pdfinfo -meta prints the XMP packet, which is then saved for xmllint.
    const Tool meta = runTool(QStringLiteral("/usr/bin/pdfinfo"), {QStringLiteral("-meta"), file});
    ASSERT_EQ(meta.exitCode, 0);
    QTemporaryDir xmlDir;
    const QString xmlFile = xmlDir.filePath(QStringLiteral("meta.xml"));
    {
        QFile f(xmlFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(meta.out);
    }
    // xmllint --noout only checks that the packet is well-formed XML.
    const Tool lint = runTool(QStringLiteral("/usr/bin/xmllint"), {QStringLiteral("--noout"), xmlFile});
    EXPECT_EQ(lint.exitCode, 0) << lint.err.toStdString();
    const QString xmp = QString::fromUtf8(meta.out);
    // The title keeps its escaping in the raw XMP text.
    EXPECT_EQ(xmpValue(xmp, QStringLiteral("dc:title")), QStringLiteral("A &amp; &lt;B&gt;"));
    EXPECT_EQ(xmpValue(xmp, QStringLiteral("dc:creator")), QStringLiteral("Sklad Brno"));
    EXPECT_EQ(xmpValue(xmp, QStringLiteral("xmp:CreatorTool")), QStringLiteral("Sorvamet"));
    EXPECT_EQ(xmpValue(xmp, QStringLiteral("pdf:Producer")), QStringLiteral("Sorvamet PDF"));
    EXPECT_EQ(xmpValue(xmp, QStringLiteral("pdf:Keywords")), QStringLiteral("sklad, štítky"));
    // The fixed Clock gives a known creation time with a +01:00 zone.
    EXPECT_EQ(xmpValue(xmp, QStringLiteral("xmp:CreateDate")), QStringLiteral("2024-03-05T14:07:09+01:00"));
    EXPECT_EQ(xmpValue(xmp, QStringLiteral("pdfaid:part")), QStringLiteral("2"));
    EXPECT_EQ(xmpValue(xmp, QStringLiteral("pdfaid:conformance")), QStringLiteral("B"));

    const QString info = QString::fromUtf8(runTool(QStringLiteral("/usr/bin/pdfinfo"), {file}).out);
    // pdfinfo prints the information dictionary unescaped, with values padded to a column.
    for (const QString& line : {QStringLiteral("Title:           A & <B>"), QStringLiteral("Author:          Sklad Brno"),
                                QStringLiteral("Subject:         Štítky"), QStringLiteral("Creator:         Sorvamet"),
                                QStringLiteral("Producer:        Sorvamet PDF")})
        EXPECT_TRUE(info.contains(line)) << line.toStdString() << "\n" << info.toStdString();

    const QString fonts = QString::fromUtf8(runTool(QStringLiteral("/usr/bin/pdffonts"), {file}).out);
    // The first two lines of pdffonts output are the header and the rule under it.
    const QStringList rows = fonts.split(u'\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(rows.isEmpty());
    // Every font must use Identity-H encoding and show "yes" in the emb column that follows it.
    for (const QString& row : rows)
        EXPECT_TRUE(row.contains(QRegularExpression(QStringLiteral("Identity-H\\s+yes\\s")))) << row.toStdString(); // emb
}

TEST(PdfA, HeaderLinksAndDatesAreAsPdfA2Asks)
{
    QTemporaryDir dir;
    const QString file = exportPdfA(dir, [](TzdPDFExport& pdf) {
        pdf.Clock = [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), QTimeZone(-(3 * 3600 + 1800))); };
    });
    const QByteArray bytes = fileBytes(file);
    // The header, then a comment of four bytes above 127 on a line of its own.
    const QList<QByteArray> lines = bytes.left(40).split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], QByteArray("%PDF-1.5\r"));
    // The comment line is '%', four bytes of 128 or more, and CR.
    ASSERT_EQ(lines[1].size(), 6);
    EXPECT_EQ(lines[1][0], '%');
    for (int k = 1; k <= 4; ++k)
        EXPECT_GE(quint8(lines[1][k]), 128);
    EXPECT_EQ(lines[1][5], '\r');
    // The link is printed with the page.
    EXPECT_EQ(bytes.count("/Subtype /Link"), 1);
    EXPECT_TRUE(bytes.contains("/Subtype /Link\r\n/Rect ["));
    // /F 4 sets the annotation's Print flag.
    EXPECT_TRUE(bytes.contains("]\r\n/F 4\r\n"));
    // The dates carry the zone the metadata gives them.
    EXPECT_TRUE(bytes.contains("/CreationDate (D:20240305140709-03'30')"));
    EXPECT_TRUE(bytes.contains("/ModDate (D:20240305140709-03'30')"));
    EXPECT_TRUE(bytes.contains("<xmp:CreateDate>2024-03-05T14:07:09-03:30</xmp:CreateDate>"));
    EXPECT_TRUE(bytes.contains("<xmp:ModifyDate>2024-03-05T14:07:09-03:30</xmp:ModifyDate>"));
    // The structural check runs only when the tools are installed.
    if (haveTools())
        checkPdf(file);
}

TEST(PdfA, TheOutputIntentCarriesTheResourceProfile)
{
    if (!haveTools())
        GTEST_SKIP() << "qpdf and poppler-utils are needed";
    QTemporaryDir dir;
    const QString file = exportPdfA(dir, [](TzdPDFExport&) {});
    const QByteArray bytes = fileBytes(file);
    // GTS_PDFA1 is the output-intent subtype that PDF/A uses.
    EXPECT_TRUE(bytes.contains("/S /GTS_PDFA1"));
    EXPECT_TRUE(bytes.contains("/StructTreeRoot "));
    // Finds the object number of the ICC stream the output intent refers to.
    const QRegularExpression profileRef(QStringLiteral("/DestOutputProfile (\\d+) 0 R"));
    const QString number = profileRef.match(QString::fromLatin1(bytes)).captured(1);
    ASSERT_FALSE(number.isEmpty());
    // qpdf prints that object's decoded stream, which must equal the resource byte for byte.
    const Tool stream = runTool(QStringLiteral("/usr/bin/qpdf"),
                                {QStringLiteral("--show-object=") + number, QStringLiteral("--filtered-stream-data"), file});
    EXPECT_EQ(stream.out, zd::exportResource(QStringLiteral("Profile")));
}

// A character that no installed font has: the export shows the missing
// glyph (glyph 0) for it, which PDF/A forbids. A file that claims PDF/A
// leaves it out, keeps its room (what follows stands where it stands
// without PDF/A, spacing between characters included) and says so in
// Czech; a file without PDF/A is as before.
TEST(PdfA, ACharacterNoFontHasIsLeftOutAndSaid)
{
    if (!haveTools())
        GTEST_SKIP() << "qpdf and poppler-utils are needed";
    // U+1F9EA is the character taken to have no installed font. The plain export below asserts
    // that it really comes out as glyph 0.
    const QString text = QStringLiteral("Zkumavka \U0001F9EA ok");
    // Character spacing 2 checks that the dropped character's room still includes the spacing
    // around it.
    for (const int spacing : {0, 2}) {
        SCOPED_TRACE(spacing);
        struct Result {
            QByteArray bytes;
            QStringList messages;
            QString text;
            QString boxes;
        };
        // Exports the same memo with or without PDF/A. Messages are read after FinishExport.
        auto exportMemo = [&](QTemporaryDir& dir, bool pdfA) {
            const QString file = dir.filePath(pdfA ? QStringLiteral("a.pdf") : QStringLiteral("plain.pdf"));
            TzdPDFExport pdf(nullptr);
            pdf.PdfA = pdfA;
            pdf.Compressed = false;
            pdf.FileName = file;
            pdf.PreparedPageCount = 1;
            EXPECT_TRUE(pdf.StartExport());
            TzdPDFPageInfo page;
            page.Width = 794;
            page.Height = 1123;
            pdf.OpenPageInfo(page, 0);
            TzdMemoView memo(nullptr);
            memo.SetName(QStringLiteral("Zkumavka"));
            memo.SetBounds(40, 40, 500, 30);
            memo.Font()->SetName(QStringLiteral("DejaVu Sans"));
            memo.Font()->SetSize(14);
            memo.CharSpacing = spacing;
            memo.SetText(text);
            pdf.WriteObject(&memo);
            pdf.ClosePage(nullptr, 0);
            pdf.FinishExport();
            checkPdf(file);
            Result r;
            r.bytes = fileBytes(file);
            r.messages = pdf.Messages();
            r.text = pdfToText(file);
            // With -bbox, pdftotext gives each word with its coordinates, which okLeft reads.
            r.boxes = QString::fromUtf8(
                runTool(QStringLiteral("/usr/bin/pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")}).out);
            return r;
        };
        // The glyph strings of the text objects, as four hex digits each.
        auto glyphs = [](const QByteArray& bytes) {
            QStringList out;
            const QString all = QString::fromLatin1(bytes);
            static const QRegularExpression textObject(QStringLiteral("BT\r\n(.*?)ET\r\n"),
                                                       QRegularExpression::DotMatchesEverythingOption);
            static const QRegularExpression hexString(QStringLiteral("<([0-9A-F]*)>"));
            for (auto t = textObject.globalMatch(all); t.hasNext();) {
                const QString body = t.next().captured(1);
                for (auto h = hexString.globalMatch(body); h.hasNext();) {
                    const QString hex = h.next().captured(1);
                    for (qsizetype k = 0; k + 4 <= hex.size(); k += 4)
                        out << hex.mid(k, 4);
                }
            }
            return out;
        };
        // Returns the x where the word "ok" starts. It is 0 when the word is absent, which the
        // ASSERT_GT below rules out.
        auto okLeft = [](const QString& boxes) {
            static const QRegularExpression ok(QStringLiteral("<word xMin=\"([0-9.]+)\"[^>]*>ok</word>"));
            return ok.match(boxes).captured(1).toDouble();
        };
        QTemporaryDir dir;
        const Result plain = exportMemo(dir, false);
        // The character really is missing: without PDF/A it is glyph 0.
        ASSERT_TRUE(glyphs(plain.bytes).contains(QStringLiteral("0000"))) << plain.bytes.toStdString();
        EXPECT_TRUE(plain.messages.isEmpty()) << plain.messages.join(u'\n').toStdString();

        const Result a = exportMemo(dir, true);
        const QStringList written = glyphs(a.bytes);
        EXPECT_FALSE(written.isEmpty());
        EXPECT_FALSE(written.contains(QStringLiteral("0000"))) << a.bytes.toStdString();
        // Exactly one glyph fewer: only the missing character is dropped.
        EXPECT_EQ(written.size(), glyphs(plain.bytes).size() - 1);
        EXPECT_FALSE(a.text.contains(QChar(QChar::ReplacementCharacter))) << a.text.toStdString();
        EXPECT_TRUE(a.text.contains(QStringLiteral("Zkumavka")));
        EXPECT_TRUE(a.text.contains(QStringLiteral("ok")));
        ASSERT_GT(okLeft(plain.boxes), 0) << plain.boxes.toStdString();
        // The word after the gap starts within 0.2 of where it starts without PDF/A.
        EXPECT_NEAR(okLeft(a.boxes), okLeft(plain.boxes), 0.2) << a.boxes.toStdString();
        ASSERT_EQ(a.messages.size(), 1) << a.messages.join(u'\n').toStdString();
        // The message is the memo's name, the code point and a Czech sentence in the singular.
        EXPECT_EQ(a.messages[0],
                  QStringLiteral("Zkumavka: znak U+1F9EA nemá žádné nainstalované písmo, v souboru PDF/A byl vynechán"));
    }
}

// What the message names is what no font has: a mark left out with the
// missing letter it sits on, the blank under a missing mark and a joiner
// between two missing characters are in the font and unnamed, and a
// character missing twice in one cluster is named once. Nothing of them
// is shown as the missing glyph, nor read back from the file's text.
TEST(PdfA, TheMessageNamesOnlyTheCharactersNoFontHas)
{
    if (!haveTools())
        GTEST_SKIP() << "qpdf and poppler-utils are needed";
    const struct {
        const char* name;
        QString text;
        const char* message;
    } cases[] = {
        {"MarkOnMissing", QStringLiteral("x\U0001F9EA\u0301y"), "znak U+1F9EA nemá"},
        {"MissingMarkOnBlank", QStringLiteral("a \u20DDb"), "znak U+20DD nemá"},
        {"Joined", QStringLiteral("a\U0001F9EA\u200D\U0001F9EAb"), "znak U+1F9EA nemá"},
        {"TwoMarks", QStringLiteral("ab\U0001E8D0\U0001E8D1c"), "znaky U+1E8D0, U+1E8D1 nemají"},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".pdf"));
        TzdPDFExport pdf(nullptr);
        pdf.PdfA = true;
        pdf.Compressed = false;
        pdf.FileName = file;
        pdf.PreparedPageCount = 1;
        ASSERT_TRUE(pdf.StartExport());
        TzdPDFPageInfo page;
        page.Width = 794;
        page.Height = 1123;
        pdf.OpenPageInfo(page, 0);
        TzdMemoView memo(nullptr);
        memo.SetName(QString::fromLatin1(c.name));
        memo.SetBounds(40, 40, 500, 30);
        memo.Font()->SetName(QStringLiteral("DejaVu Sans"));
        memo.Font()->SetSize(14);
        memo.SetText(c.text);
        pdf.WriteObject(&memo);
        pdf.ClosePage(nullptr, 0);
        pdf.FinishExport();
        checkPdf(file);
        const QStringList messages = pdf.Messages();
        ASSERT_EQ(messages.size(), 1) << messages.join(u'\n').toStdString();
        // The plural ending ("byly vynechány") is chosen when the expected text holds "nemají".
        EXPECT_EQ(messages[0], QString::fromLatin1(c.name) + QStringLiteral(": ") + QString::fromUtf8(c.message) +
                                   (QByteArray(c.message).contains("nemají")
                                        ? QStringLiteral(" žádné nainstalované písmo, v souboru PDF/A byly vynechány")
                                        : QStringLiteral(" žádné nainstalované písmo, v souboru PDF/A byl vynechán")))
            << messages[0].toStdString();
        // Nor does the text read back hold them, nor the blank a missing
        // mark sat on stand for the mark too.
        const QString read = pdfToText(file);
        EXPECT_FALSE(read.contains(QChar(QChar::ReplacementCharacter))) << read.toStdString();
        // Takes the U+ tokens of the message and strips a trailing comma. For example, "U+1E8D0,"
        // parses as hex 1E8D0, and that character must not be read back.
        for (const QString& code : QString::fromUtf8(c.message).split(u' ').filter(QStringLiteral("U+"))) {
            const char32_t ch = code.mid(2).remove(u',').toUInt(nullptr, 16);
            EXPECT_FALSE(read.contains(QString::fromUcs4(&ch, 1))) << code.toStdString() << " in " << read.toStdString();
        }
    }
}

} // namespace pdf_pdfa_test
