// The preview a user opens from the report list ("Náhled"): its search
// leaves no hit drawn inverted that it no longer holds, and a preparation
// cancelled with Escape in its first pass, with no page left, shows page 0
// of 0.

#include "ReportListSession.h"
#include "zdPreview.h"
#include "zdPreviewForm.h"
#include "zdSearchForm.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>

#include <cstring>
#include <functional>


namespace preview_road {
namespace {

using namespace dialogtest;

// Five records to a page, each shown as "kod" and its code.
QByteArray codesTemplate(bool doublePass)
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<TzdReport ScriptLanguage=\"PascalScript\" ReportOptions.Name=\"Kódy\"%1>\n"
               "<Datasets>\n<item DataSet=\"zdDBDataset1\" DataSetName=\"zdDBDataset1\"/>\n</Datasets>\n"
               "<TzdReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\" LeftMargin=\"10\" "
               "RightMargin=\"10\" TopMargin=\"10\" BottomMargin=\"10\">\n"
               "<TzdMasterData Name=\"MasterData1\" Left=\"0\" Top=\"0\" Width=\"718.11\" Height=\"200\" "
               "DataSetName=\"zdDBDataset1\" RowCount=\"0\">\n"
               "<TzdMemoView Name=\"Kod\" Left=\"20\" Top=\"20\" Width=\"300\" Height=\"40\" Font.Height=\"-27\" "
               "Text=\"kod [zdDBDataset1.&#34;kod&#34;]\"/>\n"
               "</TzdMasterData>\n</TzdReportPage>\n</TzdReport>\n")
        .arg(doublePass ? QStringLiteral(" EngineOptions.DoublePass=\"True\"") : QString())
        .toUtf8();
}

// Records K11 to K50: "kod K3" is first found with K30, on page 4, and ten
// times in all (K30 to K39).
QString codes(int first, int count)
{
    QString rows;
    for (int i = 0; i < count; ++i)
        rows += QStringLiteral("<ROW id=\"%1\" kod=\"K%2\"/>").arg(i + 1).arg(first + i);
    return rows;
}

// What the window shows of a widget, from the screen.
QImage onScreen(QWidget& widget)
{
    QWidget* window = widget.window();
    const QPoint at = widget.mapTo(window, QPoint(0, 0));
    return window->screen()
        ->grabWindow(window->winId(), at.x(), at.y(), widget.width(), widget.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The rows where two pictures differ.
std::string differingRows(const QImage& a, const QImage& b)
{
    std::string rows;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(std::min(a.width(), b.width())) * 4) != 0)
            rows += std::to_string(y) + ' ';
    return rows.empty() ? std::string("none") : rows;
}

class PreviewFromTheList : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        QDir().mkpath(dir.filePath(QStringLiteral("Ses")));
    }

    void writeTemplate(bool doublePass)
    {
        QFile file(dir.filePath(QStringLiteral("Ses/kody.zd3")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(codesTemplate(doublePass));
    }

    void openRecords(int first, int count)
    {
        QFile data(path("kody.xml"));
        ASSERT_TRUE(data.open(QIODevice::WriteOnly));
        data.write(e2etest::dataPacket(codes(first, count), count));
        data.close();
        ui.AnswerFile({path("kody.xml")});
        window->activateWindow();
        ASSERT_TRUE(test::eventsUntil([&] { return window->isActiveWindow(); }));
        QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
        ASSERT_EQ(table().RecordCount(), count);
    }

    // "Náhled" in the report list; inPreview runs in the preview window.
    void previewed(const std::function<void(TSestavyZazaDuzudi&, TzdPreviewForm&)>& inPreview)
    {
        TSestavyZazaDuzudi list(window->ClientDataSet1, window->AdresarProgramu);
        bool ran = false;
        onModal([&](QDialog& d) {
            auto* form = d.findChild<TzdPreviewForm*>();
            EXPECT_NE(form, nullptr) << d.objectName().toStdString();
            if (form) {
                inPreview(list, *form);
                ran = true;
            }
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(list.Tl_Nahled, Qt::LeftButton);
        EXPECT_TRUE(ran);
    }

    // The preparation is over and its pages are shown: the PDF button is
    // enabled.
    static bool prepared(TSestavyZazaDuzudi& list, TzdPreviewForm& form)
    {
        return form.Button(QStringLiteral("PdfB"))->isEnabled() && !list.zdReport1->EngineRunning() &&
               !list.zdReport1->PrepareTimerEnabled();
    }

    // The page area on the screen is what a repaint of it draws now.
    static void expectScreenCurrent(TzdPreview& preview, const char* after)
    {
        QWidget* area = preview.Workspace()->viewport();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const QImage shown = onScreen(*area);
        const QImage fresh = area->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), fresh.size()) << after;
        EXPECT_TRUE(shown == fresh) << after << ": rows that differ from a repaint: " << differingRows(shown, fresh);
    }

    // Ctrl+F in the preview, the text typed into the find panel.
    static TzdSearchForm* openFind(TzdPreviewForm& form, const QString& text)
    {
        TzdPreview* preview = form.Preview();
        EXPECT_TRUE(test::eventsUntil([&] { return form.isActiveWindow(); }));
        preview->Workspace()->setFocus();
        QTest::keyClick(preview->Workspace(), Qt::Key_F, Qt::ControlModifier);
        EXPECT_TRUE(preview->FindFmVisible());
        TzdSearchForm* find = preview->FindForm();
        EXPECT_TRUE(test::eventsUntil([&] { return find->edtFind->hasFocus(); }));
        QTest::keyClicks(find->edtFind, text);
        return find;
    }
};

int hits(QTreeWidget* tree)
{
    int n = 0;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        n += tree->topLevelItem(i)->childCount();
    return n;
}


TEST_F(PreviewFromTheList, FindAllLeavesNoEarlierHitInverted)
{
    writeTemplate(false);
    openRecords(11, 40);
    previewed([](TSestavyZazaDuzudi& list, TzdPreviewForm& form) {
        ASSERT_TRUE(test::eventsUntil([&] { return prepared(list, form); }));
        ASSERT_EQ(form.Preview()->PageCount(), 8);
        TzdPreview* preview = form.Preview();
        TzdSearchForm* find = openFind(form, QStringLiteral("kod K3"));
        QTest::keyClick(find->edtFind, Qt::Key_Return);
        EXPECT_EQ(preview->PageNo(), 4);
        expectScreenCurrent(*preview, "K30 found");
        const QImage withHit = onScreen(*preview->Workspace()->viewport());

        // A click on the box's mark.
        QTest::mouseClick(find->chkFindAll, Qt::LeftButton, {}, QPoint(8, find->chkFindAll->height() / 2));
        EXPECT_TRUE(find->chkFindAll->isChecked());
        QTest::mouseClick(find->btnFind, Qt::LeftButton);
        EXPECT_EQ(hits(find->trvFind), 10);
        expectScreenCurrent(*preview, "Find All");
        EXPECT_FALSE(onScreen(*preview->Workspace()->viewport()) == withHit) << "the hit stays inverted";
    });
}

// The search once and twice, with and without "Find All", and past the last
// hit: each time the screen shows what the preview holds.
TEST_F(PreviewFromTheList, EverySearchShowsOnlyItsOwnHit)
{
    writeTemplate(false);
    openRecords(11, 40);
    previewed([this](TSestavyZazaDuzudi& list, TzdPreviewForm& form) {
        ASSERT_TRUE(test::eventsUntil([&] { return prepared(list, form); }));
        ASSERT_EQ(form.Preview()->PageCount(), 8);
        TzdPreview* preview = form.Preview();
        TzdSearchForm* find = openFind(form, QStringLiteral("kod K4"));
        const auto search = [&](bool all) {
            find->chkFindAll->setChecked(all);
            QTest::mouseClick(find->btnFind, Qt::LeftButton);
        };
        search(false);
        EXPECT_EQ(preview->PageNo(), 6); // K40
        expectScreenCurrent(*preview, "first hit");
        search(false);
        EXPECT_EQ(preview->PageNo(), 7); // K41
        expectScreenCurrent(*preview, "second hit");
        search(true);
        EXPECT_EQ(hits(find->trvFind), 10);
        expectScreenCurrent(*preview, "Find All");
        search(true); // the same search again does nothing
        EXPECT_EQ(hits(find->trvFind), 10);
        expectScreenCurrent(*preview, "Find All again");
        // A hit, then a text found nowhere: "not found", and no hit shown.
        find->edtFind->setText(QStringLiteral("kod K50"));
        search(false);
        EXPECT_EQ(preview->PageNo(), 8);
        expectScreenCurrent(*preview, "K50 found");
        ok();
        find->edtFind->setText(QStringLiteral("kod K99"));
        search(false);
        EXPECT_EQ(messages().size(), 1);
        expectScreenCurrent(*preview, "not found");
    });
}

TEST_F(PreviewFromTheList, CancelledInTheFirstPassShowsPageZeroOfZero)
{
    writeTemplate(true);
    openRecords(1, 40000);
    int pageNo = -1;
    QString pageBox, status;
    previewed([&](TSestavyZazaDuzudi& list, TzdPreviewForm& form) {
        // The preparation runs inside this loop and lets events run at each
        // page: Escape goes from a poll there, in the first pass.
        bool pressed = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!pressed && form.Preview()->Running() && form.PanelText(0).startsWith(QString::fromUtf8("První průchod"))) {
                pressed = true;
                QTest::keyClick(&form, Qt::Key_Escape);
            }
        });
        poll.start();
        EXPECT_TRUE(test::eventsUntil([&] { return pressed && !list.zdReport1->EngineRunning() && !form.Preview()->Running(); }));
        poll.stop();
        EXPECT_TRUE(form.isVisible()) << "Escape cancels the preparation, not the window";
        EXPECT_EQ(form.Preview()->PageCount(), 0);
        pageNo = form.Preview()->PageNo();
        pageBox = form.PageE->text();
        status = form.PanelText(0);
    });
    EXPECT_EQ(pageNo, 0);
    EXPECT_EQ(pageBox, QStringLiteral("0"));
    EXPECT_EQ(status, QStringLiteral("Strana 0 z 0"));
}

} // namespace
} // namespace preview_road
