// The shipped label templates printed the way a user prints them: a data
// file opened in the main window, Ctrl+P, the template picked in the report
// list, "Tisk" and OK in the print dialog. The job the private CUPS
// scheduler captured is rendered at 300 dpi and every record's code must
// decode from it (zbar and zxing-cpp). The same through "Náhled" and the preview's PDF button.

#include "ReportListSession.h"
#include "TypedData_fixture.h"

using namespace e2etest;

namespace {

// The modulo-10 check digit of an EAN-13's first twelve digits.
QChar eanCheckDigit(const QString& twelve)
{
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += twelve[i].digitValue() * (i % 2 ? 3 : 1);
    return QChar(u'0' + (10 - sum % 10) % 10);
}

// 20 codes of 12 digits, which the EAN-13 labels complete with their check
// digit, and 16 whole EAN-13 codes.
QStringList recordCodes()
{
    QStringList codes;
    for (int i = 0; i < 20; ++i)
        codes << QStringLiteral("85940%1").arg(1234567 + i * 7919, 7, 10, QChar(u'0'));
    for (int i = 0; i < 16; ++i) {
        const QString twelve = QStringLiteral("40%1").arg(6381333 + i * 104729, 10, 10, QChar(u'0'));
        codes << twelve + eanCheckDigit(twelve);
    }
    return codes;
}

// What a scanner reads from a code's label: an EAN-13 label carries the
// check digit of a 12-digit code.
QString scannedAs(const QString& templateFile, const QString& code)
{
    if (templateFile == u"EAN13.zd3" && code.size() == 12)
        return code + eanCheckDigit(code);
    return code;
}

// The codes one list lacks of the other, for a readable failure.
std::string missing(const QStringList& expected, const QStringList& decoded)
{
    QStringList out;
    for (const QString& code : expected)
        if (!decoded.contains(code))
            out << code;
    return out.join(u' ').toStdString();
}

class ShippedTemplate : public ReportListSession, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        ReportListSession::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The program's folder holds the templates the program ships.
        for (const QString& f : QDir(templateFolder()).entryList({QStringLiteral("*.zd3")}, QDir::Files))
            ASSERT_TRUE(QFile::copy(templateFolder() + u'/' + f, dir.filePath(QStringLiteral("Ses/") + f)));
        writeDataFile();
    }

    // A data file of the program, closed; then opened as a user opens it.
    void writeDataFile()
    {
        newFile("stitky.xml");
        int n = 0;
        for (const QString& code : recordCodes())
            addRecord(code, QStringLiteral("Zboží %1").arg(++n), QStringLiteral("Šarže"));
        QTest::keyClick(window.get(), Qt::Key_W, Qt::ControlModifier);
        ASSERT_FALSE(table().Active());
        openDataFile(path("stitky.xml"));
        ASSERT_EQ(table().RecordCount(), recordCodes().size());
    }

    // The PDF of the preview; then the preview is closed.
    Step exportPdfFromPreview(const QString& pdf)
    {
        return [this, pdf](QDialog& d) -> int {
            expectAboveTheList(d);
            exportPdf(waitForPreparedPreview(d), pdf);
            return int(QDialog::Rejected);
        };
    }

    QStringList decodePdf(const QString& pdf) { return decodeCodes(renderPdf(pdf, QStringLiteral("page"))); }

    QStringList expectedCodes(const QString& file) const
    {
        QStringList codes;
        for (const QString& code : recordCodes())
            codes << scannedAs(file, code);
        codes.sort();
        return codes;
    }
};

// The printing and the preview in suites of their own, which run side by side.
class PrintedTemplate : public ShippedTemplate {};
class PreviewedTemplate : public ShippedTemplate {};

TEST_P(PrintedTemplate, PrintsEveryRecordFromTheReportList)
{
    const QString file = QString::fromLatin1(GetParam());
    const printtest::CapturedJob job = printFromTheList(file, printDialogOk());
    ASSERT_TRUE(job.data.startsWith("%PDF")) << job.type.toStdString();
    const QStringList decoded = decodePdf(job.dataFile);
    EXPECT_TRUE(decoded == expectedCodes(file)) << "not read: " << missing(expectedCodes(file), decoded)
                                                << "\nunexpected: " << missing(decoded, expectedCodes(file));
    std::printf("%s printed: %d of %d codes decoded\n", GetParam(), int(decoded.size()),
                int(recordCodes().size()));
}

TEST_P(PreviewedTemplate, ExportsEveryRecordToPdf)
{
    const QString file = QString::fromLatin1(GetParam());
    const QString pdf = path("stitky.pdf");
    onModal(pickAndPress(file, "Tl_Nahled"));
    onModal(exportPdfFromPreview(pdf));
    QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();

    ASSERT_TRUE(QFileInfo::exists(pdf));
    const QStringList decoded = decodePdf(pdf);
    EXPECT_TRUE(decoded == expectedCodes(file)) << "not read: " << missing(expectedCodes(file), decoded)
                                                << "\nunexpected: " << missing(decoded, expectedCodes(file));
    std::printf("%s previewed and exported: %d of %d codes decoded\n", GetParam(), int(decoded.size()),
                int(recordCodes().size()));
}

// A data file of another program, with a decimal field, opened in the main
// window (Ctrl+W, Ctrl+O), previewed from the report list (Ctrl+P, "Náhled") and
// exported from the preview: the PDF shows the numbers added and compared
// as numbers, not joined and compared as texts.
class TypedDataTemplate : public ShippedTemplate {
protected:
    QStringList readers() const override { return {QStringLiteral("pdftotext")}; }
};

TEST_F(TypedDataTemplate, DecimalsOfAnotherProgramsFileAddUpInThePreview)
{
    CzechFormats czech;
    ASSERT_TRUE(writeAll(path("ceny.xml"), typedPacket("fieldtype=\"r8\"", {"3.5", "0", "10.25", "", "1", "7"})));
    writeTypedTemplate(dir.filePath(QStringLiteral("Ses/ceny.zd3")), fkNumeric, QStringLiteral("%2.2f"), true);
    QTest::keyClick(window.get(), Qt::Key_W, Qt::ControlModifier);
    ui.AnswerFile({path("ceny.xml")});
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(table().RecordCount(), 6);
    const QString pdf = path("ceny.pdf");
    onModal(pickAndPress(QStringLiteral("ceny.zd3"), "Tl_Nahled"));
    onModal(exportPdfFromPreview(pdf));
    QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();

    const zdtest::ToolResult text = zdtest::runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
    const QString shown = QString::fromUtf8(text.out);
    EXPECT_TRUE(shown.contains(QStringLiteral("21,75|10,25"))) << shown.toStdString();
    for (const char* value : {"3,50", "0,00", "10,25", "1,00", "7,00"})
        EXPECT_TRUE(shown.contains(QString::fromLatin1(value))) << value;
}

std::string templateName(const ::testing::TestParamInfo<const char*>& info)
{
    return QString::fromLatin1(info.param).section(u'.', 0, 0).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Labels, PrintedTemplate, ::testing::Values("Code128.zd3", "EAN13.zd3", "QR.zd3"), templateName);
INSTANTIATE_TEST_SUITE_P(Labels, PreviewedTemplate, ::testing::Values("Code128.zd3", "EAN13.zd3", "QR.zd3"), templateName);

} // namespace
