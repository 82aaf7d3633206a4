// What the report list's preview, its print button and its PDF button give
// for templates that once went wrong there: two page columns under a page
// header with a child band, a damaged run-length logo named by FileLink,
// scanned pages just past what an image of the PDF holds, and a script
// converting a number no float holds.

#include "ReportPictures_fixture.h"

#include "zdClass_memo.h"
#include "../PictureFormats.h"
#include "../core/zdToolRunner.h"

#include <algorithm>
#include <map>

// A namespace of its own: the test files share units in the build.
namespace reportlistoutputs {

using namespace reportpictures;

constexpr long double kHeaderHeight = 20, kChildHeight = 20, kColumnHeaderHeight = 20, kRowHeight = 40;

class ReportListOutputs : public ReportListPictures {
protected:
    // The template Ses/File, made by Build on a page of A4 over the record
    // table, as the designer saves it.
    template <class Build>
    void writeTemplate(const QString& File, Build build)
    {
        plat::TComponent host(nullptr);
        auto* adapter = new TzdDBDataset(&host);
        adapter->SetName(QStringLiteral("zdDBDataset1"));
        adapter->SetUserName(QStringLiteral("zdDBDataset1"));
        TzdReport r(&host);
        r.DataSets()->AddDataSet(adapter);
        auto* page = new TzdReportPage(&r);
        page->SetParent(&r);
        page->SetName(QStringLiteral("Page1"));
        page->SetPaperFormat(9, 210, 297);
        build(r, *page);
        QDir().mkpath(dir.filePath(QStringLiteral("Ses")));
        r.SaveToFile(dir.filePath(QStringLiteral("Ses/") + File));
    }

    template <class T>
    static T* band(TzdReportPage& Page, const QString& Name, long double Top, long double Height)
    {
        auto* b = new T(&Page);
        b->SetParent(&Page);
        b->SetName(Name);
        b->SetBounds(0, Top, 718, Height);
        return b;
    }

    static TzdMemoView* memo(TzdBand* Band, const QString& Name, long double Width, const QString& Text)
    {
        auto* m = new TzdMemoView(Band);
        m->SetParent(Band);
        m->SetName(Name);
        m->SetBounds(0, 0, Width, Band->Height());
        m->SetText(Text);
        return m;
    }

    // "Náhled" on the only template; Seen runs in the preview once its
    // pages are there.
    void preview(const std::function<void(TzdReport&, TzdPreviewForm&)>& Seen)
    {
        auto d = list();
        onModal([&](QDialog& dialog) {
            if (TzdPreviewForm* form = preparedPreview(dialog, *d->zdReport1))
                Seen(*d->zdReport1, *form);
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(d->Tl_Nahled, Qt::LeftButton);
    }
};

// The tops of the objects named Name on each page, left to right.
std::map<int, std::vector<std::pair<long double, long double>>> placesOf(TzdCustomPreviewPages& Pages,
                                                                          const QString& Name)
{
    std::map<int, std::vector<std::pair<long double, long double>>> places;
    for (int p = 0; p < Pages.GetPageCount(); ++p)
        for (TzdComponent* c : Pages.GetPage(p)->AllObjects())
            if (c->Name() == Name)
                places[p].push_back({c->GetAbsLeft(), c->GetAbsTop()});
    for (auto& [page, list] : places)
        std::sort(list.begin(), list.end());
    return places;
}

// Two columns under a page header with a full-width child band: on every
// page both column headers stand below the child, where they stand on the
// first page, and the columns of a full page hold as many rows each.
TEST_F(ReportListOutputs, TheColumnsOfEveryPageStartBelowThePageHeadersChild)
{
    newFile();
    addRecords(160);
    writeTemplate(QStringLiteral("sloupce.zd3"), [](TzdReport&, TzdReportPage& page) {
        page.SetColumns(2);
        page.ColumnWidth = 95;
        auto* header = band<TzdPageHeader>(page, QStringLiteral("PageHeader1"), 0, kHeaderHeight);
        memo(header, QStringLiteral("Hlavicka"), 300, QStringLiteral("Strana [Page#]"));
        auto* child = band<TzdChild>(page, QStringLiteral("Child1"), 30, kChildHeight);
        memo(child, QStringLiteral("PodHlavickou"), 700, QStringLiteral("Pod hlavičkou přes celou šířku"));
        header->SetChild(child);
        auto* columns = band<TzdColumnHeader>(page, QStringLiteral("ColumnHeader1"), 60, kColumnHeaderHeight);
        memo(columns, QStringLiteral("Sloupec"), 200, QStringLiteral("Kód"));
        auto* rows = band<TzdMasterData>(page, QStringLiteral("MasterData1"), 90, kRowHeight);
        rows->SetDataSetName(QStringLiteral("zdDBDataset1"));
        memo(rows, QStringLiteral("Kod"), 200, QStringLiteral("[zdDBDataset1.\"kod\"]"));
    });
    std::map<int, std::vector<std::pair<long double, long double>>> headers, codes;
    int pages = 0;
    preview([&](TzdReport& report, TzdPreviewForm&) {
        TzdCustomPreviewPages* store = report.ActivePreviewPages();
        ASSERT_NE(store, nullptr);
        pages = store->GetPageCount();
        headers = placesOf(*store, QStringLiteral("ColumnHeader1"));
        codes = placesOf(*store, QStringLiteral("Kod"));
    });
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
    ASSERT_GE(pages, 3);
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p + 1);
        ASSERT_EQ(headers[p].size(), 2u);
        for (const auto& [left, top] : headers[p])
            EXPECT_NEAR(double(top), double(kHeaderHeight + kChildHeight), 1e-4) << "at " << double(left);
        const auto& rows = codes[p];
        const long double middle = (rows.front().first + rows.back().first) / 2;
        const auto inFirst = std::count_if(rows.begin(), rows.end(), [&](const auto& r) { return r.first < middle; });
        EXPECT_EQ(inFirst, qsizetype(rows.size()) - inFirst);
    }
}

// The same columns where a group starts every page and each column ends
// with its footer: a page begun for the group has its columns below the
// page header's child too, the second one starting where the first does.
TEST_F(ReportListOutputs, TheColumnsOfAPageAGroupStartsBeginBelowThePageHeadersChild)
{
    newFile();
    addRecords(150);
    writeTemplate(QStringLiteral("skupiny.zd3"), [](TzdReport&, TzdReportPage& page) {
        page.SetColumns(2);
        page.ColumnWidth = 95;
        auto* header = band<TzdPageHeader>(page, QStringLiteral("PageHeader1"), 0, kHeaderHeight);
        memo(header, QStringLiteral("Hlavicka"), 300, QStringLiteral("Strana [Page#]"));
        auto* child = band<TzdChild>(page, QStringLiteral("Child1"), 30, kChildHeight);
        memo(child, QStringLiteral("PodHlavickou"), 700, QStringLiteral("Pod hlavičkou přes celou šířku"));
        header->SetChild(child);
        auto* columns = band<TzdColumnHeader>(page, QStringLiteral("ColumnHeader1"), 60, kColumnHeaderHeight);
        memo(columns, QStringLiteral("Sloupec"), 200, QStringLiteral("Kód"));
        auto* group = band<TzdGroupHeader>(page, QStringLiteral("GroupHeader1"), 90, kRowHeight);
        group->Condition = QStringLiteral("Copy(<zdDBDataset1.\"kod\">, 1, 3)");
        group->StartNewPage = true;
        memo(group, QStringLiteral("Skupina"), 200, QStringLiteral("Skupina"));
        auto* rows = band<TzdMasterData>(page, QStringLiteral("MasterData1"), 140, kRowHeight);
        rows->SetDataSetName(QStringLiteral("zdDBDataset1"));
        memo(rows, QStringLiteral("Kod"), 200, QStringLiteral("[zdDBDataset1.\"kod\"]"));
        auto* footer = band<TzdColumnFooter>(page, QStringLiteral("ColumnFooter1"), 190, kColumnHeaderHeight);
        memo(footer, QStringLiteral("Pata"), 200, QStringLiteral("Konec sloupce"));
    });
    std::map<int, std::vector<std::pair<long double, long double>>> headers, codes, groups;
    int pages = 0;
    preview([&](TzdReport& report, TzdPreviewForm&) {
        TzdCustomPreviewPages* store = report.ActivePreviewPages();
        ASSERT_NE(store, nullptr);
        pages = store->GetPageCount();
        headers = placesOf(*store, QStringLiteral("ColumnHeader1"));
        codes = placesOf(*store, QStringLiteral("Kod"));
        groups = placesOf(*store, QStringLiteral("Skupina"));
    });
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
    ASSERT_GE(pages, 3);
    for (int p = 0; p < pages; ++p) {
        SCOPED_TRACE(p + 1);
        ASSERT_FALSE(headers[p].empty());
        for (const auto& [left, top] : headers[p])
            EXPECT_NEAR(double(top), double(kHeaderHeight + kChildHeight), 1e-4) << "at " << double(left);
        for (const auto& [left, top] : groups[p])
            EXPECT_NEAR(double(top), double(kHeaderHeight + kChildHeight + kColumnHeaderHeight), 1e-4);
        std::map<long double, long double> topOfColumn;
        for (const auto& [left, top] : codes[p])
            if (!topOfColumn.count(left) || top < topOfColumn[left])
                topOfColumn[left] = top;
        ASSERT_FALSE(topOfColumn.empty());
        const long double firstRow = kHeaderHeight + kChildHeight + kColumnHeaderHeight;
        for (const auto& [left, top] : topOfColumn)
            if (left != topOfColumn.begin()->first || groups[p].empty())
                EXPECT_NEAR(double(top), double(firstRow), 1e-4) << "column at " << double(left);
    }
}

// The logo of a few rows, run-length coded, with its height read as
// 0x7F000017 (one byte changed) or its width as 2^31 - 1: printing stops
// with the reader's message at once, nothing goes to the printer.
TEST_F(ReportListOutputs, ADamagedRunLengthLogoByFileLinkStopsThePrintWithItsMessage)
{
    newFile();
    addRecords(2);
    const QImage logo = pictureformats::quarters(24, "wkkw").scaled(40, 23);
    const QByteArray good = pictureformats::bitmapFile(logo, 8, pictureformats::BmpHeader::Info,
                                                       pictureformats::BmpPixels::Rle);
    for (const auto& [field, value] : {std::pair<qsizetype, quint32>{22, 0x7F000017u}, {18, 0x7FFFFFFFu}}) {
        SCOPED_TRACE(field == 22 ? "height" : "width");
        QByteArray damaged = good;
        for (int i = 0; i < 4; ++i)
            damaged[field + i] = char(value >> (8 * i));
        const QString logoFile = dir.filePath(QStringLiteral("logo.bmp"));
        ASSERT_TRUE(writeAll(logoFile, damaged));
        writeLabels({}, logoFile);
        const int before = int(messages().size());
        ok();
        {
            auto d = list();
            QTest::mouseClick(d->Tl_Tisk, Qt::LeftButton);
        }
        const QStringList said = messages().mid(before);
        ASSERT_EQ(said.size(), 1) << messages().join(u'\n').toStdString();
        EXPECT_TRUE(said[0].contains(QStringLiteral("Bitmap image is not valid"))) << said[0].toStdString();
    }
}

// A scanned page by FileLink on a stretched picture of 690 x 690: a picture
// past the pixels an image of the PDF holds is written with nearly all of
// them, never coarser than a smaller one written whole.
TEST_F(ReportListOutputs, AScanPastTheImageLimitIsWrittenAtTheMostTheLimitHolds)
{
    if (!zdtest::toolAvailable(QStringLiteral("pdfimages")))
        GTEST_SKIP() << "poppler-utils is needed";
    newFile();
    addRecords(1);
    const QString scan = dir.filePath(QStringLiteral("sken.png"));
    writeTemplate(QStringLiteral("sken.zd3"), [&](TzdReport&, TzdReportPage& page) {
        auto* title = band<TzdReportTitle>(page, QStringLiteral("ReportTitle1"), 0, 700);
        auto* picture = new TzdPictureView(title);
        picture->SetParent(title);
        picture->SetName(QStringLiteral("Sken"));
        picture->SetBounds(0, 0, 690, 690);
        picture->FileLink = scan;
    });
    QList<QSize> written;
    for (int side : {4900, 5100}) {
        SCOPED_TRACE(side);
        ASSERT_TRUE(writeAll(scan, testpictures::squarePng(quint32(side), quint32(side))));
        const QString pdf = dir.filePath(QStringLiteral("sken%1.pdf").arg(side));
        preview([&](TzdReport&, TzdPreviewForm& form) { exportPdf(form, pdf, false); });
        const zdtest::ToolResult list = zdtest::runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
        const QList<QByteArray> fields = list.out.split('\n').value(2).simplified().split(' ');
        written << QSize(fields.value(3).toInt(), fields.value(4).toInt());
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
    ASSERT_EQ(written.size(), 2);
    EXPECT_EQ(written[0], QSize(4900, 4900));
    EXPECT_GE(written[1].width(), 4900) << written[1].width() << " x " << written[1].height();
    EXPECT_GE(written[1].height(), 4900) << written[1].width() << " x " << written[1].height();
    EXPECT_LE(qint64(written[1].width()) * written[1].height(), 25'000'000);
}

// A script converts a number no float holds: the conversion error, as for
// any text that is no number, and ValidFloat says so.
TEST_F(ReportListOutputs, AScriptConvertingANumberNoFloatHoldsGetsTheConversionError)
{
    newFile();
    addRecords(1);
    writeTemplate(QStringLiteral("skript.zd3"), [](TzdReport& r, TzdReportPage& page) {
        r.SetScriptLanguage(QStringLiteral("PascalScript"));
        r.ScriptText()->SetText(QStringLiteral(
            "procedure TitleBefore(Sender: TObject);\r\n"
            "var s: String;\r\n"
            "begin\r\n"
            "  if ValidFloat('1e400') then s := 'valid' else s := 'invalid';\r\n"
            "  try\r\n"
            "    s := s + ' ' + FloatToStr(StrToFloat('-1e400'));\r\n"
            "  except\r\n"
            "    s := s + ' ' + ExceptionClassName + ': ' + ExceptionMessage;\r\n"
            "  end;\r\n"
            "  s := s + ' ' + FloatToStr(StrToFloat('1e-400'));\r\n"
            "  Out.Text := s;\r\n"
            "end;\r\n"
            "begin\r\n"
            "end.\r\n"));
        auto* title = band<TzdReportTitle>(page, QStringLiteral("ReportTitle1"), 0, 40);
        title->OnBeforePrint = QStringLiteral("TitleBefore");
        memo(title, QStringLiteral("Out"), 700, QStringLiteral("-"));
    });
    QString out;
    preview([&](TzdReport& report, TzdPreviewForm&) {
        for (TzdComponent* c : report.ActivePreviewPages()->GetPage(0)->AllObjects())
            if (auto* m = dynamic_cast<TzdMemoView*>(c); m && m->Name() == QLatin1String("Out"))
                out = m->Text().trimmed();
    });
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
    EXPECT_EQ(out, QStringLiteral("invalid EConvertError: '-1e400' is not a valid floating point value 0"));
}

} // namespace reportlistoutputs
