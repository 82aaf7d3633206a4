// The frame and fill dialogs' own controls, reached from the designer's
// frame and fill buttons: a click on a side of the frame sample toggles it,
// the line-style list sets the style, and a colour box drops the colour
// picker down and takes the colour chosen there.

#include "WindowFixture.h"

#include "zdDesgnCtrls.h"
#include "zdDesgnCtrls_boxes.h"
#include "zdEditFill.h"
#include "zdEditFrame.h"

#include <QApplication>
#include <QPushButton>
#include <QToolButton>

namespace {

struct Boxes : windowtest::Window {
    TzdMemoView* memo = nullptr;

    void openWithMemo()
    {
        TzdReportPage* page = templatePages();
        memo = new TzdMemoView(page);
        memo->SetParent(page);
        memo->SetName(QStringLiteral("Memo1"));
        memo->SetBounds(10, 10, 120, 24);
        open();
        model().SelectTab(2);
        model().SetSelection({memo});
        form->syncFromModel();
    }
    static TzdColorSelector* openPicker()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = dynamic_cast<TzdColorSelector*>(w->findChild<QWidget*>(QStringLiteral("zdColorSelector")));
                p && w->isVisible())
                return p;
        return nullptr;
    }
    // Drops the box's picker down and chooses the table entry at (Column, Row).
    static void pickColor(TzdColorComboBox* Box, int Column, int Row)
    {
        TzdPopupForm::LastPopupCloseTick = -1000000;
        QTest::mouseClick(Box, Qt::LeftButton);
        TzdColorSelector* picker = openPicker();
        ASSERT_NE(picker, nullptr);
        QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(Column * 18 + 14, Row * 18 + 14));
        EXPECT_FALSE(picker->Popup()->isVisible());
    }
};

} // namespace

TEST_F(Boxes, FrameDialogSidesStyleAndColourComeFromItsControls)
{
    openWithMemo();
    plat::ScopedModalRunner runner([](QDialog& d) {
        auto* f = dynamic_cast<TzdFrameEditorForm*>(&d);
        if (!f)
            return int(QDialog::Rejected);
        f->show();
        auto* sample = f->findChild<TzdFrameSampleControl*>(QStringLiteral("FrameSample"));
        auto* style = f->findChild<TzdLineStyleControl*>(QStringLiteral("LineStyleLB"));
        auto* color = f->findChild<TzdColorComboBox*>(QStringLiteral("LineColorCB"));
        EXPECT_TRUE(sample && style && color);
        if (!sample || !style || !color)
            return int(QDialog::Rejected);
        // The dashed row, then red (row 1, column 3), then the top and the
        // left side by a click in their zones; a click in a corner does
        // nothing.
        QTest::mouseClick(style, Qt::LeftButton, {}, QPoint(40, 1 * 16 + 12));
        pickColor(color, 3, 1);
        const int w = sample->width(), h = sample->height();
        QTest::mouseClick(sample, Qt::LeftButton, {}, QPoint(w / 2, 10));
        QTest::mouseClick(sample, Qt::LeftButton, {}, QPoint(10, h / 2));
        QTest::mouseClick(sample, Qt::LeftButton, {}, QPoint(3, 3));
        // A second click on the left side takes it away again.
        QTest::mouseClick(sample, Qt::LeftButton, {}, QPoint(10, h / 2));
        EXPECT_FALSE(f->findChild<QToolButton*>(QStringLiteral("FrameLeftB"))->isChecked());
        EXPECT_TRUE(f->findChild<QToolButton*>(QStringLiteral("FrameTopB"))->isChecked());
        QTest::mouseClick(f->findChild<QPushButton*>(QStringLiteral("OkB")), Qt::LeftButton);
        return f->result();
    });
    QTest::mouseClick(child<QToolButton>("FrameEditB"), Qt::LeftButton);
    TzdFrame* frame = memo->Frame();
    EXPECT_TRUE(frame->Typ.contains(ftTop));
    EXPECT_FALSE(frame->Typ.contains(ftLeft));
    EXPECT_FALSE(frame->Typ.contains(ftBottom));
    EXPECT_EQ(frame->TopLine()->Style, fsDash);
    EXPECT_EQ(frame->TopLine()->Color, plat::TColor(0x0000FF));
    EXPECT_TRUE(model().Modified);
}

TEST_F(Boxes, FillDialogColourBoxShowsItsColourNameAndTakesThePickersColour)
{
    openWithMemo();
    QString shownName;
    plat::ScopedModalRunner runner([&](QDialog& d) {
        auto* f = dynamic_cast<TzdFillEditorForm*>(&d);
        if (!f)
            return int(QDialog::Rejected);
        f->show();
        auto* back = f->findChild<TzdColorComboBox*>(QStringLiteral("BackColorCB"));
        EXPECT_NE(back, nullptr);
        if (!back)
            return int(QDialog::Rejected);
        EXPECT_TRUE(back->ShowColorName());
        pickColor(back, 4, 1); // lime, $0000FF00
        shownName = TzdColorComboBox::ColorName(back->Color());
        QTest::mouseClick(f->findChild<QPushButton*>(QStringLiteral("OKB")), Qt::LeftButton);
        return f->result();
    });
    QTest::mouseClick(child<QToolButton>("FillEditB"), Qt::LeftButton);
    EXPECT_EQ(shownName, QStringLiteral("Lime"));
    auto* brush = dynamic_cast<TzdBrushFill*>(memo->Fill());
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->BackColor, plat::TColor(0x00FF00));
}

TEST(ColorComboBox, NamesDropTheirPrefixOrTheTwoZeros)
{
    windowtest::startUnits();
    EXPECT_EQ(TzdColorComboBox::ColorName(plat::clRed), QStringLiteral("Red"));
    EXPECT_EQ(TzdColorComboBox::ColorName(plat::TColor(0x0080FF00)), QStringLiteral("$80FF00"));
}

TEST_F(Boxes, AClickThatClosedAPickerOpensNoNewOne)
{
    TzdColorComboBox box;
    box.resize(153, box.height());
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    TzdPopupForm::LastPopupCloseTick = TzdPopupForm::Tick();
    QTest::mouseClick(&box, Qt::LeftButton);
    EXPECT_EQ(openPicker(), nullptr);
    TzdPopupForm::LastPopupCloseTick = -1000000;
    QTest::mouseClick(&box, Qt::LeftButton);
    ASSERT_NE(openPicker(), nullptr);
    openPicker()->Popup()->close();
}
