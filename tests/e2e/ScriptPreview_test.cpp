// A template whose script shows the report on a form of its own: previewed
// from the report list, a click on the page runs the script, which makes a
// form with a preview control, gives it to the report and shows the report
// there. The preview window forgets the pages it no longer shows, stays
// usable and closes; the list frees the report while the script's form is
// still there, and the form and its preview go with the report's script.

#include "Dialogs_fixture.h"
#include "Sestavy_f.h"
#include "StdCtrls.h"
#include "zdClass_band.h"
#include "zdClass_memo.h"
#include "zdClass_page.h"
#include "zdClass_report.h"
#include "zdPreview.h"
#include "../EventWait.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace dialogtest;

namespace {

const char kOwnPreviewScript[] = R"(var f: TForm; p: TzdPreview;
procedure Closing(Sender: TObject; var Action: TCloseAction);
begin
  Action := caFree;
end;
procedure OutClick(Sender: TzdView; Button: TMouseButton; Shift: Integer; var Modified: Boolean);
begin
  f := TForm.Create(nil);
  f.Caption := 'Moje sestava';
  f.SetBounds(50, 50, 500, 400);
  f.OnClose := 'Closing';
  p := TzdPreview.Create(f);
  p.Parent := f;
  p.Align := alClient;
  Report.Preview := p;
  Report.ShowReport;
  f.Show;
end;
begin
end.
)";
// One title band at the page's top-left corner with the memo Out, which
// runs OutClick when clicked in the preview.
void writeOwnPreviewTemplate(const QString& File)
{
    plat::TComponent host(nullptr);
    TzdReport r(&host);
    r.ReportOptions()->Name = QStringLiteral("Vlastni nahled");
    r.SetScriptLanguage(QStringLiteral("PascalScript"));
    r.ScriptText()->SetText(QString::fromLatin1(kOwnPreviewScript));
    auto* page = new TzdReportPage(&r);
    page->SetParent(&r);
    page->SetName(QStringLiteral("Page1"));
    page->LeftMargin = page->RightMargin = page->TopMargin = page->BottomMargin = 0;
    auto* title = new TzdReportTitle(page);
    title->SetParent(page);
    title->SetName(QStringLiteral("ReportTitle1"));
    title->SetBounds(0, 0, 400, 40);
    auto* memo = new TzdMemoView(title);
    memo->SetParent(title);
    memo->SetName(QStringLiteral("Out"));
    memo->SetBounds(0, 0, 400, 40);
    memo->SetText(QStringLiteral("Klikni sem"));
    memo->OnPreviewClick = QStringLiteral("OutClick");
    QDir().mkpath(QFileInfo(File).path());
    r.SaveToFile(File);
}

class ScriptPreview : public DialogTest {};

} // namespace

TEST_F(ScriptPreview, AScriptShowsTheReportInAPreviewOnItsOwnFormAndEveryWindowStaysUsable)
{
    writeOwnPreviewTemplate(dir.filePath(QStringLiteral("Ses/nahled.zd3")));
    newFile();
    addRecord(QStringLiteral("K1"));

    auto list = std::make_unique<TSestavyZazaDuzudi>(window->ClientDataSet1, window->AdresarProgramu);
    TzdReport* report = list->zdReport1;
    QPointer<TzdPreview> windowPreview;
    QPointer<TzdPreview> own;
    QPointer<QWidget> ownForm;
    int ownPages = -1;
    bool aligned = false;
    bool windowForgot = false;
    bool ownHidden = false;
    onModal([&](QDialog& d) {
        // The preview window prepares in its own loop; the user waits.
        EXPECT_TRUE(test::eventsUntil([&] {
            return !report->EngineRunning() && report->ActivePreviewPages() &&
                   report->ActivePreviewPages()->GetPageCount() > 0;
        }));
        windowPreview = d.findChild<TzdPreview*>(QStringLiteral("Preview"));
        EXPECT_TRUE(windowPreview);
        if (!windowPreview)
            return int(QDialog::Rejected);
        windowPreview->SetZoom(1);
        TzdPreviewWorkspace* area = windowPreview->Workspace();
        area->SetVertPosition(0);
        area->SetHorzPosition(0);
        const plat::TRect page = area->PageBounds(0);
        // A click on the memo Out runs the script, which shows its form
        // with the report in it.
        QTest::mouseClick(area->viewport(), Qt::LeftButton, {}, QPoint(page.Left + 50, page.Top + 20));
        own = TzdPreview::Of(report->Preview());
        EXPECT_TRUE(own) << "the report has the script's preview";
        if (!own)
            return int(QDialog::Rejected);
        ownForm = own->window();
        EXPECT_TRUE(test::eventsUntil(
            [&] { return !report->EngineRunning() && !report->PrepareTimerEnabled() && own->PageCount() > 0; }));
        EXPECT_EQ(ownForm->windowTitle(), QStringLiteral("Moje sestava"));
        EXPECT_TRUE(ownForm->isVisible());
        ownPages = own->PageCount();
        aligned = own->geometry() == ownForm->contentsRect();
        windowForgot = windowPreview->PageCount() == 0 && !windowPreview->Running();
        // The user pages through the script's preview and closes its form
        // with the close box. Its handler went with the program that bound
        // it (showing the report compiled the script anew): the form hides.
        QTest::keyClick(own->Workspace(), Qt::Key_End);
        QTest::mouseClick(own->Workspace()->viewport(), Qt::LeftButton, {}, QPoint(200, 200)); // below the memo
        ownForm->close();
        QApplication::processEvents();
        ownHidden = ownForm && !ownForm->isVisible() && own && TzdPreview::Of(report->Preview()) == own.data();
        // The window is still the user's: a key and a click do no harm, and
        // Escape closes it.
        QTest::keyClick(area, Qt::Key_End);
        QTest::mouseClick(area->viewport(), Qt::LeftButton, {}, QPoint(40, 40));
        QTest::keyClick(&d, Qt::Key_Escape);
        return d.isVisible() ? int(QDialog::Rejected) : d.result();
    });
    QTest::mouseClick(list->Tl_Nahled, Qt::LeftButton);
    EXPECT_EQ(ownPages, 1);
    EXPECT_TRUE(aligned) << "the preview fills its form";
    EXPECT_TRUE(windowForgot) << "the preview window no longer shows pages that are built elsewhere";
    EXPECT_TRUE(ownHidden);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
    EXPECT_FALSE(windowPreview) << "the preview window went when it closed";
    // The list goes, with its report before the script's form: the form
    // and its preview go with the report's script.
    list.reset();
    EXPECT_FALSE(ownForm);
    ASSERT_TRUE(test::eventsUntil([&] { return !own; }));
}
