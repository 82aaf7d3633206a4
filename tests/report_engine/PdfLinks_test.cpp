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
