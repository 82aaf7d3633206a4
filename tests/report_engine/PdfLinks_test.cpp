// Links in the PDF the preview window's PDF button writes, against what a
// click on the same object does in the preview: each kind of hyperlink, an
// anchor a script put on the second page among them.

#include "EngineFixture.h"

#include "Modal.h"
#include "ScriptedServices.h"
#include "zdExportPDF.h"
#include "zdPreview.h"
#include "zdPreviewForm.h"
#include "zdPreviewTabs.h"
#include "zdXML.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace enginetest;

namespace {

// A memo of the page header (on every page) and where it leads.
struct LinkCase {
    const char* name;
    TzdHyperlinkKind kind;
    const char* value; // the hyperlink's value; for kind -1 the URL written
    bool url;          // set through URL instead of the hyperlink
    int previewPage;   // the page a click shows (1-based; 1: it stays)
    const char* pdf;   // the file's link: "" none, "page N@top" or "uri:..."
};

// The anchor's top of 210 pixels (below the header of page 2) is 126
// points above the bottom of a page 378 pixels (283.5 points) high; a
// page's own top is 284.
const LinkCase kLinks[] = {
    {"Web", hkURL, "https://example.cz/cil", false, 1, "uri:https://example.cz/cil"},
    {"Anchor", hkAnchor, "cil", false, 2, "page 2@126"},
    {"AnchorOtherCase", hkAnchor, "CIL", false, 2, "page 2@126"},
    {"AnchorUnknown", hkAnchor, "nikde", false, 1, ""},
    {"PageThree", hkPageNumber, "3", false, 3, "page 3@284"},
    {"PageBeyond", hkPageNumber, "99", false, 3, "page 3@284"},
    {"DetailReport", hkDetailReport, "podrobnosti", false, 1, ""},
    {"DetailPage", hkDetailPage, "strana", false, 1, ""},
    {"Custom", hkCustom, "vlastni", false, 1, ""},
    {"UrlAnchor", hkURL, "#cil", true, 2, "page 2@126"},
    {"UrlPage", hkURL, "@3", true, 3, "page 3@284"},
};

constexpr int kRowHeight = 150;
constexpr int kLinkHeight = 19;

// Three pages: a header of one link memo per case, then one row each; the
// header of page 2 puts the anchor "cil" below itself.
struct LinkedReport {
    Fixture f;
    TzdPDFExport pdf{nullptr}; // as the report list owns one: it offers itself to the preview
    TzdPreviewForm form;

    LinkedReport()
    {
        auto* header = f.band<TzdPageHeader>(QStringLiteral("Header"), 0, 210);
        header->OnAfterPrint = QStringLiteral("HeaderAfter");
        int top = 0;
        for (const LinkCase& c : kLinks) {
            TzdMemoView* m = f.memo(header, QString::fromLatin1(c.name), 10, top, 200, kLinkHeight,
                                    QString::fromLatin1(c.name));
            if (c.url) {
                m->SetURL(QString::fromLatin1(c.value));
            } else {
                m->Hyperlink()->Kind = c.kind;
                m->Hyperlink()->Value = QString::fromLatin1(c.value);
            }
            top += kLinkHeight;
        }
        auto* rows = f.band<TzdMasterData>(QStringLiteral("Rows"), 240, kRowHeight);
        rows->SetRowCount(3);
        f.memo(rows, QStringLiteral("Row"), 0, 0, 200, 20, QStringLiteral("Řádek [Line]"));
        f.report.SetScriptLanguage(QStringLiteral("PascalScript"));
        f.report.ScriptText()->SetText(QStringLiteral(R"(
var n: Integer;
procedure HeaderAfter(Sender: TObject);
begin
  n := n + 1;
  if n = 2 then
    Engine.AddAnchor('cil');
end;
begin
  n := 0;
end.
)"));
        EXPECT_TRUE(f.prepare()) << f.report.ErrorList().join(u'\n').toStdString();
        f.report.EngineOptions()->NewSilentMode = simMessageBoxes;
        f.report.PreviewOptions()->Maximized = false;
        form.resize(900, 700);
        form.Init(&f.report, f.store());
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.Preview()->SetZoom(1);
    }

    TzdPreviewWorkspace* area() const { return form.Preview()->Workspace(); }

    // Clicks page 1 where the memo of case k is.
    void clickLink(int k)
    {
        form.Preview()->SetPageNo(1);
        QCoreApplication::processEvents();
        const plat::TRect r = area()->PageBounds(0);
        const long double zoom = area()->Zoom();
        const QPoint at(int(r.Left - area()->HorzPosition() + 60 * zoom),
                        int(r.Top - area()->VertPosition() + (k * kLinkHeight + kLinkHeight / 2) * zoom));
        QTest::mouseClick(area()->viewport(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    }
};

// The link annotations of each page of a file, as qpdf reads them: "page
// N@top" (N 1-based) or "uri:..." per link, in the order of the page's list.
std::vector<QStringList> linksOfPages(const QString& file)
{
    QProcess qpdf;
    qpdf.start(QStringLiteral("/usr/bin/qpdf"), {QStringLiteral("--json=2"), file});
    EXPECT_TRUE(qpdf.waitForFinished(-1));
    const QJsonObject json = QJsonDocument::fromJson(qpdf.readAllStandardOutput()).object();
    QJsonObject objects;
    for (const QJsonValue part : json.value(QStringLiteral("qpdf")).toArray()) {
        const QJsonObject these = part.toObject();
        for (auto it = these.begin(); it != these.end(); ++it)
            if (it.key().startsWith(QStringLiteral("obj:")))
                objects.insert(it.key().mid(4), it.value().toObject().value(QStringLiteral("value")));
    }
    QStringList pageObjects;
    for (const QJsonValue page : json.value(QStringLiteral("pages")).toArray())
        pageObjects << page.toObject().value(QStringLiteral("object")).toString();
    std::vector<QStringList> links;
    for (const QString& page : pageObjects) {
        QStringList these;
        for (const QJsonValue ref : objects.value(page).toObject().value(QStringLiteral("/Annots")).toArray()) {
            const QJsonObject annot = objects.value(ref.toString()).toObject();
            if (annot.value(QStringLiteral("/Subtype")).toString() != QStringLiteral("/Link"))
                continue;
            const QJsonArray dest = annot.value(QStringLiteral("/Dest")).toArray();
            if (!dest.isEmpty())
                these << QStringLiteral("page %1@%2")
                             .arg(pageObjects.indexOf(dest[0].toString()) + 1)
                             .arg(dest[3].toInt());
            else if (annot.contains(QStringLiteral("/A")))
                these << QStringLiteral("uri:") +
                             annot.value(QStringLiteral("/A")).toObject().value(QStringLiteral("/URI")).toString().mid(2);
            else
                these << QStringLiteral("nowhere");
        }
        links.push_back(these);
    }
    return links;
}

} // namespace

// Every link kind leads in the file where a click leads in the preview; a
// link the preview follows outside the pages (a detail tab, the report's
// own handling) and an anchor no script put are no link in the file.
TEST(PdfLinks, EachKindLeadsInTheFileWhereTheClickLeadsInThePreview)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/qpdf")))
        GTEST_SKIP() << "qpdf is needed";
    plat::ScriptedServices ui;
    plat::ScopedServices use(ui);
    QApplication::setDoubleClickInterval(1); // clicks of the test follow each other closely
    LinkedReport w;
    ASSERT_EQ(w.f.store()->GetPageCount(), 3);
    TzdXMLItem* anchor = w.f.store()->FindAnchor(QStringLiteral("cil"));
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(anchor->GetAttr("page"), QByteArray("1"));
    EXPECT_EQ(anchor->GetAttr("top"), QByteArray("210"));

    // The preview: where a click on each goes.
    for (int k = 0; k < int(std::size(kLinks)); ++k) {
        const LinkCase& c = kLinks[k];
        SCOPED_TRACE(c.name);
        const qsizetype opened = ui.CallsOf(QStringLiteral("ShellOpen")).size();
        w.clickLink(k);
        EXPECT_EQ(w.form.Preview()->PageNo(), c.previewPage);
        const auto shellOpens = ui.CallsOf(QStringLiteral("ShellOpen"));
        if (QByteArray(c.pdf).startsWith("uri:")) {
            ASSERT_EQ(shellOpens.size(), opened + 1);
            EXPECT_EQ(shellOpens.back().text, QString::fromLatin1(c.value));
        } else {
            EXPECT_EQ(shellOpens.size(), opened);
        }
    }
    EXPECT_EQ(w.form.Preview()->Tabs()->Count(), 1);

    // The file the PDF button writes: the same links on every page.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("odkazy.pdf"));
    plat::ScopedModalRunner settings([](QDialog&) { return 1; });
    ui.AnswerFile({file});
    w.form.Preview()->SetPageNo(1);
    QTest::mouseClick(w.form.Button(QStringLiteral("PdfB")), Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(file));
    QStringList expected;
    for (const LinkCase& c : kLinks)
        if (*c.pdf)
            expected << QString::fromLatin1(c.pdf);
    const std::vector<QStringList> pages = linksOfPages(file);
    ASSERT_EQ(pages.size(), 3u);
    for (size_t p = 0; p < pages.size(); ++p)
        EXPECT_EQ(pages[p].join(u'\n').toStdString(), expected.join(u'\n').toStdString()) << "page " << p + 1;
}

namespace {

// The top edge of a word's box on a page, in points from the page's bottom
// as a link's destination counts, as poppler reads the file; -1 when the
// page has no such word.
double wordTop(const QString& file, int page, const QString& word)
{
    QProcess poppler;
    poppler.start(QStringLiteral("/usr/bin/pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"),
                                                         QString::number(page), QStringLiteral("-l"),
                                                         QString::number(page), file, QStringLiteral("-")});
    EXPECT_TRUE(poppler.waitForFinished(-1));
    const QString boxes = QString::fromUtf8(poppler.readAllStandardOutput());
    const QRegularExpression height(QStringLiteral("<page width=\"[0-9.]+\" height=\"([0-9.]+)\""));
    const QRegularExpression box(QStringLiteral("<word xMin=\"[0-9.]+\" yMin=\"([0-9.]+)\"[^>]*>") +
                                 QRegularExpression::escape(word) + QStringLiteral("</word>"));
    const QRegularExpressionMatch h = height.match(boxes), w = box.match(boxes);
    if (!h.hasMatch() || !w.hasMatch())
        return -1;
    return h.captured(1).toDouble() - w.captured(1).toDouble();
}

} // namespace

// Sections of two page sizes and top margins: a link to an anchor leads to
// where the band after the anchor is drawn on the anchor's own page (its
// height and margin, not those of the page the link is on), a page link to
// the top of its page, and the outline to its band, as the preview scrolls
// there; both ways between the pages.
TEST(PdfLinks, ALinkToAPageOfAnotherSizeOrMarginLeadsWhereItsTargetIsDrawn)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/qpdf")) || !QFile::exists(QStringLiteral("/usr/bin/pdftotext")))
        GTEST_SKIP() << "qpdf and poppler-utils are needed";
    plat::ScriptedServices ui;
    plat::ScopedServices use(ui);
    QApplication::setDoubleClickInterval(1);
    Fixture f;
    TzdPDFExport pdf{nullptr};
    // Page 1: 100 × 100 mm, a top margin of 10 mm; the anchor "zpet" below
    // the title, where the summary's "Zpatky" stands.
    f.page->TopMargin = 10;
    auto* title = f.band<TzdReportTitle>(QStringLiteral("Title"), 0, 80);
    title->OnAfterPrint = QStringLiteral("TitleAfter");
    TzdMemoView* byKind = f.memo(title, QStringLiteral("ByKind"), 10, 0, 200, 19, QStringLiteral("Druh"));
    byKind->Hyperlink()->Kind = hkAnchor;
    byKind->Hyperlink()->Value = QStringLiteral("cil");
    f.memo(title, QStringLiteral("ByUrl"), 10, 19, 200, 19, QStringLiteral("Adresa"))->SetURL(QStringLiteral("#cil"));
    TzdMemoView* toPage = f.memo(title, QStringLiteral("ToPage"), 10, 38, 200, 19, QStringLiteral("Strana"));
    toPage->Hyperlink()->Kind = hkPageNumber;
    toPage->Hyperlink()->Value = QStringLiteral("2");
    auto* summary = f.band<TzdReportSummary>(QStringLiteral("Summary"), 100, 40);
    f.memo(summary, QStringLiteral("Back"), 0, 0, 200, 20, QStringLiteral("Zpatky"));
    // Page 2: 100 × 200 mm, a top margin of 20 mm; the anchor "cil" after a
    // band of 400 pixels, where the row's "Cilovy" stands, in the outline.
    TzdReportPage* second = f.addPage(QStringLiteral("Page2"));
    second->SetPaperFormat(256, 100, 200);
    second->TopMargin = 20;
    auto* before = f.band<TzdReportTitle>(QStringLiteral("Before"), 0, 400, second);
    before->OnAfterPrint = QStringLiteral("BeforeAfter");
    f.memo(before, QStringLiteral("ToBack"), 10, 0, 200, 19, QStringLiteral("Nazpet"))->SetURL(QStringLiteral("#zpet"));
    auto* rows = f.band<TzdMasterData>(QStringLiteral("Rows"), 420, 40, second);
    rows->SetRowCount(1);
    rows->OutlineText = QStringLiteral("'Cil'");
    f.memo(rows, QStringLiteral("Target"), 0, 0, 200, 20, QStringLiteral("Cilovy"));
    f.report.SetScriptLanguage(QStringLiteral("PascalScript"));
    f.report.ScriptText()->SetText(QStringLiteral(R"(
procedure TitleAfter(Sender: TObject);
begin
  Engine.AddAnchor('zpet');
end;
procedure BeforeAfter(Sender: TObject);
begin
  Engine.AddAnchor('cil');
end;
begin
end.
)"));
    ASSERT_TRUE(f.prepare()) << f.report.ErrorList().join(u'\n').toStdString();
    ASSERT_EQ(f.store()->GetPageCount(), 2);
    f.report.EngineOptions()->NewSilentMode = simMessageBoxes;
    f.report.PreviewOptions()->Maximized = false;
    f.report.PreviewOptions()->OutlineVisible = true;
    TzdPreviewForm form;
    form.resize(900, 700);
    form.Init(&f.report, f.store());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.Preview()->SetZoom(1);

    // The preview: a click on each link goes to the other page, the target
    // at the top of the view.
    TzdPreviewWorkspace* area = form.Preview()->Workspace();
    auto click = [&](int page, long double top) {
        form.Preview()->SetPageNo(page);
        QCoreApplication::processEvents();
        const plat::TRect r = area->PageBounds(page - 1);
        const long double zoom = area->Zoom();
        const long double margin = (page == 1 ? 10 : 20) * zd01cm;
        QTest::mouseClick(area->viewport(), Qt::LeftButton, {},
                          QPoint(int(r.Left - area->HorzPosition() + 60 * zoom),
                                 int(r.Top - area->VertPosition() + (margin + top + 9) * zoom)));
        QCoreApplication::processEvents();
        return form.Preview()->PageNo();
    };
    EXPECT_EQ(click(1, 0), 2);
    EXPECT_EQ(click(1, 19), 2);
    EXPECT_EQ(click(1, 38), 2);
    EXPECT_EQ(click(2, 0), 1);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("velikosti.pdf"));
    plat::ScopedModalRunner settings([](QDialog&) { return 1; });
    ui.AnswerFile({file});
    form.Preview()->SetPageNo(1);
    QTest::mouseClick(form.Button(QStringLiteral("PdfB")), Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_TRUE(pdf.Outline);

    // The destinations, against the tops of the words a click shows.
    const double target = wordTop(file, 2, QStringLiteral("Cilovy"));
    const double back = wordTop(file, 1, QStringLiteral("Zpatky"));
    ASSERT_GT(target, 0);
    ASSERT_GT(back, 0);
    const std::vector<QStringList> pages = linksOfPages(file);
    ASSERT_EQ(pages.size(), 2u);
    ASSERT_EQ(pages[0].size(), 3) << pages[0].join(u' ').toStdString();
    ASSERT_EQ(pages[1].size(), 1) << pages[1].join(u' ').toStdString();
    // Just above the word: its memo's top, over the room above its letters.
    auto leadsTo = [](const QString& link, int page, double top) {
        const QString prefix = QStringLiteral("page %1@").arg(page);
        if (!link.startsWith(prefix))
            return false;
        const double at = link.mid(prefix.size()).toDouble();
        return at >= top - 0.5 && at <= top + 3;
    };
    EXPECT_TRUE(leadsTo(pages[0][0], 2, target)) << pages[0][0].toStdString() << " for " << target;
    EXPECT_TRUE(leadsTo(pages[0][1], 2, target)) << pages[0][1].toStdString() << " for " << target;
    EXPECT_EQ(pages[0][2].toStdString(), "page 2@567"); // 200 mm: 567 points
    EXPECT_TRUE(leadsTo(pages[1][0], 1, back)) << pages[1][0].toStdString() << " for " << back;

    QProcess qpdf;
    qpdf.start(QStringLiteral("/usr/bin/qpdf"), {QStringLiteral("--json=2"), file});
    ASSERT_TRUE(qpdf.waitForFinished(-1));
    const QJsonArray outlines =
        QJsonDocument::fromJson(qpdf.readAllStandardOutput()).object().value(QStringLiteral("outlines")).toArray();
    ASSERT_EQ(outlines.size(), 1);
    const QJsonObject cil = outlines[0].toObject();
    EXPECT_EQ(cil.value(QStringLiteral("title")).toString(), QStringLiteral("Cil"));
    EXPECT_EQ(cil.value(QStringLiteral("destpageposfrom1")).toInt(), 2);
    const double outlineTop = cil.value(QStringLiteral("dest")).toArray()[3].toDouble();
    EXPECT_TRUE(outlineTop >= target - 0.5 && outlineTop <= target + 3) << outlineTop << " for " << target;
}
