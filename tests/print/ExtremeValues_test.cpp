// Hand-edited files with extreme numbers (negative, 2^31 - 1, 1e308, NaN) in
// sizes, positions, page numbers and counts go the program's whole road
// under the sanitizers: the template is loaded from its file as the report
// list loads it and shown (prepared into the preview window, which paints
// its pages and its outline), exported to PDF from the preview and printed
// from it into the private scheduler; a prepared report is opened in the
// preview and goes the same way. The sanitizers see no undefined
// behaviour; the preview shows pages and the PDF, read by poppler, holds as
// many; what the report keeps is what a page can hold, and a number that is
// no number is reported as the file loads. The drawing of absurd widths
// alone is core/AbsurdValues.

#include "CapturedPdf.h"
#include "Modal.h"
#include "ScriptedServices.h"
#include "zdClass_band.h"
#include "zdClass_memo.h"
#include "zdClass_page.h"
#include "zdClass_report.h"
#include "zdEngine.h"
#include "zdExportPDF.h"
#include "zdPreview.h"
#include "zdPreviewForm.h"
#include "zdPreviewPages.h"
#include "zdReportWindows.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <cmath>

namespace {

void startExtremeUnits()
{
    static const bool once = [] {
        zd::startReportUnit();
        zd::startEngineUnit();
        zd::startPreviewUnit();
        return true;
    }();
    (void)once;
}

// More pages than the template's three rows can fill.
constexpr int kEndlessPages = 20;

const char* const kValues[] = {"-2147483648", "2147483647", "1e308", "-1e308", "NaN"};

// A title with a memo, a line and a shape, a data band of three rows with a
// growing memo and an outline entry per row, and a page footer.
const char* const kTemplate = R"xml(<?xml version="1.0" encoding="utf-8"?>
<TzdReport ReportOptions.Name="Krajni hodnoty">
  <TzdReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" TopMargin="10" RightMargin="10" BottomMargin="10">
    <TzdReportTitle Name="ReportTitle1" Left="0" Top="20" Width="718" Height="60">
      <TzdMemoView Name="Memo1" Left="10" Top="5" Width="300" Height="22" Text="Nadpis"/>
      <TzdLineView Name="Line1" Left="320" Top="5" Width="100" Height="0" ArrowEnd="True"/>
      <TzdShapeView Name="Shape1" Left="440" Top="5" Width="100" Height="40" Shape="skRoundRectangle"/>
    </TzdReportTitle>
    <TzdMasterData Name="MasterData1" Left="0" Top="100" Width="718" Height="30" RowCount="3" OutlineText="'Řádek ' + IntToStr(&lt;Line&gt;)">
      <TzdMemoView Name="Memo2" Left="10" Top="2" Width="400" Height="24" StretchMode="smActualHeight" WordWrap="True" Text="Řádek [Line] a text, který se zalomí do více řádků, když je úzký"/>
    </TzdMasterData>
    <TzdPageFooter Name="PageFooter1" Left="0" Top="200" Width="718" Height="30">
      <TzdMemoView Name="Memo3" Left="500" Top="2" Width="200" Height="22" HAlign="haRight" Text="Strana [Page#] z [TotalPages#]"/>
    </TzdPageFooter>
  </TzdReportPage>
</TzdReport>
)xml";

// The element that starts with Start (an object's `Name="X"`, or the
// opening of an element) with Attribute set to Value, in place of the one
// it had.
QByteArray withAttribute(const QByteArray& Xml, const QString& Start, const char* Attribute, const char* Value)
{
    const QString xml = QString::fromUtf8(Xml), attribute = QString::fromLatin1(Attribute);
    const qsizetype at = xml.indexOf(Start);
    EXPECT_GE(at, 0) << Start.toStdString();
    if (at < 0)
        return Xml;
    qsizetype end = xml.indexOf(u'>', at);
    if (xml[end - 1] == u'/')
        --end;
    QString element = xml.mid(at, end - at);
    element.remove(QRegularExpression(QStringLiteral(" %1=\"[^\"]*\"").arg(QRegularExpression::escape(attribute))));
    element += QStringLiteral(" %1=\"%2\"").arg(attribute, QLatin1String(Value));
    return (xml.left(at) + element + xml.mid(end)).toUtf8();
}

struct Field {
    const char* element; // an object's name, or the start of an element
    const char* attribute;
};

// Sizes, positions and counts of a template.
const Field kTemplateFields[] = {
    {"Memo1", "Left"},
    {"Memo1", "Top"},
    {"Memo1", "Width"},
    {"Memo1", "Height"},
    {"Memo1", "Font.Size"},
    {"Memo1", "Frame.Width"},
    {"Memo1", "GapX"},
    {"Memo1", "GapY"},
    {"Memo1", "ParagraphGap"},
    {"Memo1", "LineSpacing"},
    {"Memo1", "CharSpacing"},
    {"Memo1", "Rotation"},
    {"Memo2", "Width"},
    {"Memo2", "Height"},
    {"Line1", "Width"},
    {"Line1", "ArrowLength"},
    {"Shape1", "Curve"},
    {"ReportTitle1", "Top"},
    {"ReportTitle1", "Height"},
    {"MasterData1", "Height"},
    {"MasterData1", "RowCount"},
    {"MasterData1", "Columns"},
    {"MasterData1", "ColumnWidth"},
    {"MasterData1", "ColumnGap"},
    {"Page1", "PaperWidth"},
    {"Page1", "PaperHeight"},
    {"Page1", "PaperSize"},
    {"Page1", "LeftMargin"},
    {"Page1", "TopMargin"},
    {"Page1", "RightMargin"},
    {"Page1", "BottomMargin"},
    {"Page1", "PageCount"},
    {"Page1", "Columns"},
    {"Page1", "ColumnWidth"},
    {"<TzdReport ", "PreviewOptions.Zoom"},
    {"<TzdReport ", "PreviewOptions.OutlineWidth"},
    {"<TzdReport ", "PreviewOptions.PagesInCache"},
    {"<TzdReport ", "PrintOptions.Copies"},
};

// Page numbers, positions and counts of a prepared report (the template
// above prepared: one page, an outline entry per row).
const Field kPreparedFields[] = {
    {"<item text=\"Řádek 2\"", "page"},
    {"<item text=\"Řádek 2\"", "top"},
    {"<logicalpagenumbers><page ", "n"},
    {"<logicalpagenumbers><page ", "t"},
    {"<page0", "c"},
    {"<page0", "cp"},
    {"<b2 ", "t"},
    {"<m1 ", "l"},
    {"<m1 ", "w"},
    {"<m1 ", "h"},
    {"<TzdReport DotMatrixReport", "PreviewOptions.OutlineWidth"},
};

// Every object of the report, and its pages, within what a page holds.
void expectHeldOnAPage(TzdReport& Report)
{
    const auto held = [](long double v, long double limit) {
        return std::isfinite(double(v)) && std::fabs(v) <= limit;
    };
    const long double mm = zd::kMaxPageExtent / zd01cm;
    for (TzdComponent* c : Report.AllObjects()) {
        EXPECT_TRUE(held(c->Left(), zd::kMaxPageExtent) && held(c->Top(), zd::kMaxPageExtent) &&
                    held(c->Width(), zd::kMaxPageExtent) && held(c->Height(), zd::kMaxPageExtent))
            << c->Name().toStdString();
        if (auto* page = dynamic_cast<TzdReportPage*>(c))
            for (long double v : {page->PaperWidth(), page->PaperHeight(), page->LeftMargin, page->TopMargin,
                                  page->RightMargin, page->BottomMargin, page->ColumnWidth})
                EXPECT_TRUE(held(v, mm)) << c->Name().toStdString();
        if (auto* memo = dynamic_cast<TzdCustomMemoView*>(c))
            for (long double v : {memo->GapX, memo->GapY, memo->LineSpacing, memo->CharSpacing, memo->ParagraphGap})
                EXPECT_TRUE(held(v, zd::kMaxPageExtent)) << c->Name().toStdString();
    }
}

class ExtremeValues : public SandboxTest {
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        startExtremeUnits();
        printtest::UseQueue("ZdA4");
    }

    // What became of one file.
    struct Outcome {
        QStringList messages;
        int pages = 0;
        QString pdfInfo;
    };

    // The report as the report list has it, shown in its preview window.
    Outcome showExportAndPrint(TzdReport& Report, const std::function<void(TzdPreviewForm&)>& Opened = {})
    {
        Outcome out;
        Report.PreviewOptions()->Modal = false;
        Report.PreviewOptions()->Maximized = false;
        Report.PrintOptions()->ShowDialog = false;
        QPointer<TzdPreviewForm> form;
        const auto findForm = [&form] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* f = dynamic_cast<TzdPreviewForm*>(w); f && f->isVisible())
                    form = f;
        };
        // A count that gives pages without end (rows of a data band) is
        // work the user stops: the preview's Close button, once it shows
        // more pages than the report has rows.
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            findForm();
            if (form && form->Preview()->Running() && form->Preview()->PageCount() > kEndlessPages)
                form->Preview()->CancelPrepare();
        });
        user.start(10);
        // The window shows at once and prepares the report from its loop.
        Report.ShowReport();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                findForm();
                return !Report.PrepareTimerEnabled() && !Report.EngineRunning() &&
                       (!form || !form->Preview()->Running());
            },
            120000));
        user.stop();
        if (form) {
            if (Opened)
                Opened(*form);
            TzdPreview* preview = form->Preview();
            out.pages = preview->PageCount();
            form->grab();
            preview->LastPage();
            form->grab();
            const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
            QFile::remove(pdf);
            TzdPDFExport filter(nullptr);
            filter.ShowDialog = false;
            filter.Outline = true;
            filter.FileName = pdf;
            preview->ExportPages(&filter);
            out.pdfInfo = printtest::jobInfo(pdf);
            preview->PrintPages();
            delete form.data();
        }
        for (const plat::ServiceCall& c : ui.Calls())
            if (c.kind == u"MessageBox" || c.kind == u"MessageDlg")
                out.messages << c.text;
        out.messages << Report.ErrorList();
        ui.Reset();
        return out;
    }

    plat::ScriptedServices ui;
    plat::ScopedServices use{ui};
    QTemporaryDir dir;
};

} // namespace

TEST_F(ExtremeValues, ATemplateGoesToPreviewPdfAndPrinterHeldWithinAPage)
{
    const QString file = dir.filePath(QStringLiteral("krajni.zd3"));
    for (const Field& f : kTemplateFields)
        for (const char* value : kValues) {
            SCOPED_TRACE(testing::Message() << f.element << '.' << f.attribute << " = " << value);
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            const QString element = *f.element == '<' ? QString::fromUtf8(f.element)
                                                       : QStringLiteral("Name=\"%1\"").arg(QLatin1String(f.element));
            out.write(withAttribute(kTemplate, element, f.attribute, value));
            out.close();
            TzdReport report;
            ASSERT_TRUE(report.LoadFromFile(file));
            expectHeldOnAPage(report);
            const Outcome o = showExportAndPrint(report);
            EXPECT_GT(o.pages, 0);
            EXPECT_EQ(printtest::jobPageCount(o.pdfInfo), o.pages) << o.pdfInfo.toStdString();
            const QString messages = o.messages.join(u'\n');
            if (QByteArray(value) == "NaN")
                EXPECT_TRUE(messages.contains(QStringLiteral("'NaN'"))) << messages.toStdString();
        }
}

TEST_F(ExtremeValues, APreparedReportOpensInThePreviewAndGoesToPdfAndPrinter)
{
    const QString templateFile = dir.filePath(QStringLiteral("krajni.zd3"));
    const QString prepared = dir.filePath(QStringLiteral("krajni.zp3"));
    QByteArray xml;
    {
        QFile out(templateFile);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(kTemplate);
        out.close();
        TzdReport report;
        ASSERT_TRUE(report.LoadFromFile(templateFile));
        ASSERT_TRUE(report.Prepare());
        ASSERT_GT(report.ActivePreviewPages()->Outline()->ItemCount(), 0);
        report.ActivePreviewPages()->SaveToFile(prepared);
        QFile in(prepared);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        xml = in.readAll();
    }
    for (const Field& f : kPreparedFields)
        for (const char* value : kValues) {
            SCOPED_TRACE(testing::Message() << f.element << '.' << f.attribute << " = " << value);
            QFile out(prepared);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(withAttribute(xml, QString::fromUtf8(f.element), f.attribute, value));
            out.close();
            TzdReport report;
            ASSERT_TRUE(report.LoadFromFile(templateFile));
            // The preview's "Open" button on the file, then a click on each
            // entry of its outline.
            const Outcome o = showExportAndPrint(report, [this, &prepared](TzdPreviewForm& Form) {
                ui.AnswerFile({prepared});
                QToolButton* open = Form.Button(QStringLiteral("OpenB"));
                ASSERT_TRUE(open && open->isEnabled());
                open->click();
                ASSERT_EQ(ui.PendingAnswers(), 0) << "the file was not asked for";
                auto* tree = Form.findChild<QTreeWidget*>(QStringLiteral("OutlineTree"));
                ASSERT_NE(tree, nullptr);
                if (!tree->isVisible())
                    Form.Button(QStringLiteral("OutlineB"))->click();
                ASSERT_TRUE(tree->isVisible());
                tree->expandAll();
                for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                    tree->scrollToItem(*it);
                    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(*it).center());
                }
            });
            EXPECT_EQ(printtest::jobPageCount(o.pdfInfo), o.pages) << o.pdfInfo.toStdString();
        }
}
