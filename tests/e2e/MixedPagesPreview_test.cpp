// A report of pages of mixed sizes previewed from the report list, as a
// user previews it: the first row of pages stands centred in the window
// the preview opens in, where 100 % chosen again in its zoom box leaves it;
// whether the pages come as the window shows them or (with the old-style
// progress) all before it shows.

#include "ReportListSession.h"
#include "zdCtrls.h"
#include "zdPreview.h"
#include "zdPreviewForm.h"
#include "zdReportWindows.h"

namespace {

// An A5 page, then an A4 one, each with a title.
QString mixedPagesTemplate(bool OldStyleProgress)
{
    QString pages;
    const struct {
        int width, height, size;
    } sizes[] = {{148, 210, 11}, {210, 297, 9}};
    for (int i = 0; i < 2; ++i)
        pages += QStringLiteral("<TzdReportPage Name=\"Page%1\" PaperWidth=\"%2\" PaperHeight=\"%3\" PaperSize=\"%4\" "
                                "LeftMargin=\"10\" RightMargin=\"10\" TopMargin=\"10\" BottomMargin=\"10\">\n"
                                "<TzdReportTitle Name=\"Titulek%1\" Left=\"0\" Top=\"0\" Width=\"400\" Height=\"40\">\n"
                                "<TzdMemoView Name=\"Nadpis%1\" Left=\"0\" Top=\"0\" Width=\"300\" Height=\"30\" "
                                "Text=\"Strana %1\"/>\n</TzdReportTitle>\n</TzdReportPage>\n")
                     .arg(i + 1)
                     .arg(sizes[i].width)
                     .arg(sizes[i].height)
                     .arg(sizes[i].size);
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                          "<TzdReport ReportOptions.Name=\"Smíšené strany\" OldStyleProgress=\"%1\">\n")
               .arg(OldStyleProgress ? QStringLiteral("True") : QStringLiteral("False")) +
           pages + QStringLiteral("</TzdReport>\n");
}

class MixedPagesPreview : public e2etest::ReportListSession {
protected:
    QStringList readers() const override { return {}; }
};

QList<QRect> pageBounds(TzdPreviewWorkspace* area, int count)
{
    QList<QRect> pages;
    for (int i = 0; i < count; ++i) {
        const plat::TRect r = area->PageBounds(i);
        pages << QRect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom));
    }
    return pages;
}

} // namespace

TEST_F(MixedPagesPreview, TheFirstRowStandsCentredInTheWindow)
{
    for (const bool oldStyle : {false, true}) {
        SCOPED_TRACE(oldStyle ? "pages before the window" : "pages as the window shows");
        const QString file = oldStyle ? QStringLiteral("smisene-predem.zd3") : QStringLiteral("smisene.zd3");
        writeTemplate(file, mixedPagesTemplate(oldStyle));
        if (!oldStyle)
            newFile("data.xml");
        QList<QRect> shown, again;
        int width = 0;
        onModal(pickAndPress(file, "Tl_Nahled"));
        onModal([&](QDialog& d) -> int {
            waitForPreparedPreview(d);
            TzdPreviewForm* form = zd::PreviewReportWindows::FormOf(shownList->zdReport1->PreviewWindow);
            EXPECT_NE(form, nullptr);
            if (!form)
                return int(QDialog::Rejected);
            QCoreApplication::processEvents();
            TzdPreviewWorkspace* area = form->Preview()->Workspace();
            EXPECT_EQ(form->Preview()->PageCount(), 2);
            shown = pageBounds(area, 2);
            width = area->viewport()->width();
            auto* zoom = form->findChild<TzdComboBox*>(QStringLiteral("ZoomCB"));
            EXPECT_NE(zoom, nullptr);
            if (zoom && zoom->OnClick) {
                zoom->SetText(QStringLiteral("100%"));
                zoom->OnClick();
            }
            again = pageBounds(area, 2);
            QTest::mouseClick(child<QToolButton>(d, "CancelB"), Qt::LeftButton);
            return int(QDialog::Rejected);
        });
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
        EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
        ASSERT_EQ(shown.size(), 2);
        EXPECT_EQ(shown, again);
        // The first row (the A5 page, and the A4 one beside it where the
        // window is wide enough) is centred: as much room on its left as on
        // its right.
        const int rowEnd = shown[1].top() == shown[0].top() ? shown[1].right() : shown[0].right();
        ASSERT_GT(width, rowEnd + 20);
        EXPECT_GT(shown[0].left(), 20);
        EXPECT_NEAR(shown[0].left(), width - rowEnd, 30);
    }
}
