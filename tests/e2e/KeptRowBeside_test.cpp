// Two subreports printed side by side, previewed from the report list
// ("Náhled"): the right one's last row, kept with its child band, does not
// fit on the first page and moves to the second, where the pages the
// preview shows hold it in the right subreport's place, its child band
// right under it.

#include "ReportListSession.h"
#include "zdClass_band.h"
#include "zdClass_memo.h"

using namespace e2etest;

namespace {

// A page of 100 × 100 mm without margins (377.95 pixels high) with a page
// header of 20 pixels; the left subreport prints twelve rows of 40 pixels
// (eight on the first page), the right one at X 180 four rows of 50 pixels,
// each kept with a child of 50: the fourth row (320 to 370) fits, its child
// does not.
QString besideTemplate()
{
    const QString page = QStringLiteral("PaperWidth=\"100\" PaperHeight=\"100\" PaperSize=\"256\" LeftMargin=\"0\" "
                                        "RightMargin=\"0\" TopMargin=\"0\" BottomMargin=\"0\"");
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<TzdReport ScriptLanguage=\"PascalScript\" ReportOptions.Name=\"Vedle sebe\">\n"
               "<TzdReportPage Name=\"Page1\" %1>\n"
               "<TzdPageHeader Name=\"PageHeader1\" Left=\"0\" Top=\"0\" Width=\"377.95\" Height=\"20\"/>\n"
               "<TzdMasterData Name=\"MasterData1\" Left=\"0\" Top=\"30\" Width=\"377.95\" Height=\"20\" RowCount=\"1\">\n"
               "<TzdSubreport Name=\"SubLeft\" Left=\"0\" Top=\"0\" Width=\"100\" Height=\"20\" Page=\"PageLeft\"/>\n"
               "<TzdSubreport Name=\"SubRight\" Left=\"180\" Top=\"0\" Width=\"100\" Height=\"20\" Page=\"PageRight\"/>\n"
               "</TzdMasterData>\n</TzdReportPage>\n"
               "<TzdReportPage Name=\"PageLeft\" %1>\n"
               "<TzdMasterData Name=\"Rows1\" Left=\"0\" Top=\"0\" Width=\"377.95\" Height=\"40\" RowCount=\"12\">\n"
               "<TzdMemoView Name=\"LeftText\" Left=\"0\" Top=\"0\" Width=\"80\" Height=\"40\" Text=\"L[Line]\"/>\n"
               "</TzdMasterData>\n</TzdReportPage>\n"
               "<TzdReportPage Name=\"PageRight\" %1>\n"
               "<TzdMasterData Name=\"Rows2\" Left=\"0\" Top=\"0\" Width=\"377.95\" Height=\"50\" RowCount=\"4\" "
               "KeepChild=\"True\" Child=\"Child2\">\n"
               "<TzdMemoView Name=\"RightText\" Left=\"0\" Top=\"0\" Width=\"80\" Height=\"50\" Text=\"R[Line]\"/>\n"
               "</TzdMasterData>\n"
               "<TzdChild Name=\"Child2\" Left=\"0\" Top=\"100\" Width=\"377.95\" Height=\"50\">\n"
               "<TzdMemoView Name=\"ChildText\" Left=\"0\" Top=\"0\" Width=\"80\" Height=\"50\" Text=\"C[Line]\"/>\n"
               "</TzdChild>\n</TzdReportPage>\n</TzdReport>\n")
        .arg(page);
}

class KeptRowBesideASubreport : public ReportListSession {
protected:
    QStringList readers() const override { return {}; }
};

// "name left,top" of every band and text on a prepared page, in order.
QStringList placesOn(TzdCustomPreviewPages* Pages, int Page)
{
    QStringList out;
    for (TzdComponent* obj : Pages->GetPage(Page)->AllObjects()) {
        if (!dynamic_cast<TzdBand*>(obj) && !dynamic_cast<TzdCustomMemoView*>(obj))
            continue;
        QString text = obj->Name();
        if (auto* memo = dynamic_cast<TzdCustomMemoView*>(obj))
            text += u'=' + memo->Text().trimmed();
        out << text + u' ' + QString::number(double(obj->GetAbsLeft()), 'f', 2) + u',' +
                   QString::number(double(obj->GetAbsTop()), 'f', 2);
    }
    return out;
}

} // namespace

TEST_F(KeptRowBesideASubreport, MovesInItsOwnPlaceInThePreview)
{
    writeTemplate(QStringLiteral("vedle.zd3"), besideTemplate());
    newFile("vedle.xml");
    int pageCount = 0;
    QStringList second;
    onModal(pickAndPress(QStringLiteral("vedle.zd3"), "Tl_Nahled"));
    onModal([&](QDialog& d) -> int {
        waitForPreparedPreview(d);
        TzdCustomPreviewPages* pages = shownList->zdReport1->ActivePreviewPages();
        EXPECT_NE(pages, nullptr);
        if (pages) {
            pageCount = pages->GetPageCount();
            if (pageCount > 1)
                second = placesOn(pages, 1);
        }
        QTest::mouseClick(child<QToolButton>(d, "CancelB"), Qt::LeftButton);
        return int(QDialog::Rejected);
    });
    QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
    ASSERT_EQ(pageCount, 2);
    const QString shown = second.join(u'\n');
    EXPECT_TRUE(second.contains(QStringLiteral("Rows2 180.00,20.00"))) << shown.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("RightText=R4 180.00,20.00"))) << shown.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("Child2 180.00,70.00"))) << shown.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("ChildText=C4 180.00,70.00"))) << shown.toStdString();
    // The left rows 9 to 12 stay where they were, at the left edge.
    EXPECT_TRUE(second.contains(QStringLiteral("LeftText=L9 0.00,20.00"))) << shown.toStdString();
}
