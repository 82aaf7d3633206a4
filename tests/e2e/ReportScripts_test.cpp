// A report template's script as the program runs it: the template in the
// program's "Ses" folder, picked in the report list and previewed with
// "Náhled", its JScript preparing inside the preview window. The script
// reaches the preview control through Report.Preview, creates a PNG
// picture, sets a canvas's copy modes, inserts lines into a memo's text
// (before the lines there), names a hyperlink kind, closes a form
// it showed, calls an engine page operation too early and finds no
// automation class; what it saw ends up on the prepared page. A stray brace
// after its last statement ends the program there.

#include "Dialogs_fixture.h"
#include "Sestavy_f.h"
#include "zdClass_memo.h"
#include "zdClass_report.h"
#include "zdPreview.h"
#include "zdPreviewPages.h"
#include "../EventWait.h"

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace dialogtest;

namespace {

const char kScript[] = R"(// what the script saw goes into Out
var s = "";
function P(x)
{
  s = s + VarToStr(x) + " ";
}
function Started(Sender)
{
  if (Report.Preview == nil)
    P("no preview");
  else
  {
    TzdPreview(Report.Preview).OutlineVisible = true;
    P(TzdPreview(Report.Preview).OutlineVisible);
  }
}
function TitleBefore(Sender)
{
  Out.Text = s;
}
var g, b, f, o;
g = new TPNGObject();
P(g.ClassName);
g.Free();
b = new TBitmap();
b.Canvas.CopyMode = 0x00660046;
P(b.Canvas.CopyMode);
b.Canvas.CopyMode = 0x005A0049;
P(b.Canvas.CopyMode);
b.Free();
Lines.Lines.Insert(0, "zero");
Lines.Lines.Insert(2, "two");
P(hkCustom);
f = new TForm(nil);
f.Show();
f.Close();
P(f.Visible);
f.Free();
o = Report.Preview;
try
{
  Engine.NewPage();
}
except
{
  P(ExceptionClassName);
}
try
{
  CreateOleObject("Excel.Application");
}
except
{
  P(ExceptionMessage);
}
}
Out.Text = "after the brace";
)";

// A template of one title band with the memo Out, in JScript.
QByteArray scriptTemplate()
{
    QString text = QString::fromLatin1(kScript);
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    text = text.toHtmlEscaped().replace(QStringLiteral("\r"), QStringLiteral("&#13;")).replace(QStringLiteral("\n"), QStringLiteral("&#10;"));
    return (QStringLiteral(
                "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                "<TzdReport Version=\"5.6.18\" ReportOptions.Name=\"Skript\" ScriptLanguage=\"JScript\" "
                "OnStartReport=\"Started\" ScriptText.Text=\"%1\">\n"
                "  <TzdReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\" "
                "LeftMargin=\"10\" RightMargin=\"10\" TopMargin=\"10\" BottomMargin=\"10\">\n"
                "    <TzdReportTitle Name=\"ReportTitle1\" Height=\"120\" Left=\"0\" Top=\"18.89765\" Width=\"0\" "
                "OnBeforePrint=\"TitleBefore\">\n"
                "      <TzdMemoView Name=\"Out\" Left=\"0\" Top=\"0\" Width=\"700\" Height=\"20\" Text=\"-\"/>\n"
                "      <TzdMemoView Name=\"Lines\" Left=\"0\" Top=\"20\" Width=\"200\" Height=\"80\" "
                "Text=\"one&#13;&#10;three\"/>\n"
                "    </TzdReportTitle>\n"
                "  </TzdReportPage>\n"
                "</TzdReport>\n")
                .arg(text))
        .toUtf8();
}

// The text of a prepared memo.
QString prepared(TzdCustomPreviewPages* Pages, const QString& Name)
{
    for (int p = 0; Pages && p < Pages->GetPageCount(); ++p)
        for (TzdComponent* obj : Pages->GetPage(p)->AllObjects())
            if (auto* memo = dynamic_cast<TzdCustomMemoView*>(obj); memo && memo->Name() == Name)
                return memo->Text().trimmed();
    return QStringLiteral("<no %1>").arg(Name);
}

class ReportScripts : public DialogTest {};

TEST_F(ReportScripts, AJScriptTemplatePreviewedFromTheReportListReachesTheAdapters)
{
    QDir().mkpath(dir.filePath(QStringLiteral("Ses")));
    QFile file(dir.filePath(QStringLiteral("Ses/skript.zd3")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(scriptTemplate());
    file.close();
    newFile();
    addRecord(QStringLiteral("K1"));

    TSestavyZazaDuzudi list(window->ClientDataSet1, window->AdresarProgramu);
    ASSERT_EQ(list.La_Nazev->text(), QStringLiteral("Skript"));
    QString out, lines;
    bool outlineShown = false;
    onModal([&](QDialog& d) {
        // The preview prepares inside its own loop; the user waits for it.
        EXPECT_TRUE(test::eventsUntil([&] {
            return !list.zdReport1->EngineRunning() && list.zdReport1->ActivePreviewPages() &&
                   list.zdReport1->ActivePreviewPages()->GetPageCount() > 0;
        }));
        auto* preview = d.findChild<TzdPreview*>(QStringLiteral("Preview"));
        EXPECT_NE(preview, nullptr);
        outlineShown = preview && preview->OutlineVisible();
        out = prepared(list.zdReport1->ActivePreviewPages(), QStringLiteral("Out"));
        lines = prepared(list.zdReport1->ActivePreviewPages(), QStringLiteral("Lines"));
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(list.Tl_Nahled, Qt::LeftButton);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
    EXPECT_EQ(out, QStringLiteral("TPNGObject 6684742 5898313 5 False EInvalidOperation Invalid class string True"));
    EXPECT_EQ(lines, QStringLiteral("zero\r\none\r\ntwo\r\nthree"));
    EXPECT_TRUE(outlineShown) << "the script's OutlineVisible reached the preview window";
}

} // namespace
