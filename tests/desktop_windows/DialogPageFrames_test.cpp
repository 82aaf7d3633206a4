// A dialog page's window under a window manager: the client size its
// handlers read is the window's inside, and the user resizes only a window
// whose border style is a sizeable one, dragging its frame's corner (a fixed
// size is told to the window manager as equal least and largest sizes).

#include "DesktopFixture.h"
#include "DesktopTestUtil.h"
#include "StdCtrls.h"
#include "zdDCtrl.h"
#include "../EventWait.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

using namespace dialogtest;
using namespace desktoptest;

namespace {

// The label template with one dialog page of 400 x 200 whose button ReadB
// writes the page's ClientWidth and ClientHeight into Edit1 and puts PlaceB
// 8 pixels from the right edge of the inside by the client width.
void writeClientTemplate(const QString& Path)
{
    writeLabelTemplate(Path, u8("Vnitřek okna"), false, {}, [](TzdReport& r) {
        auto* page = new TzdDialogPage(&r);
        page->SetParent(&r);
        page->SetName(QStringLiteral("DialogPage1"));
        page->SetWidth(400);
        page->SetHeight(200);
        auto* edit = new TzdEditControl(&r);
        edit->SetParent(page);
        edit->SetName(QStringLiteral("Edit1"));
        edit->SetBounds(10, 50, 200, 21);
        auto* read = new TzdButtonControl(&r);
        read->SetParent(page);
        read->SetName(QStringLiteral("ReadB"));
        read->SetBounds(10, 10, 75, 25);
        read->OnClick = QStringLiteral("ReadClick");
        auto* place = new TzdButtonControl(&r);
        place->SetParent(page);
        place->SetName(QStringLiteral("PlaceB"));
        place->SetBounds(100, 10, 75, 25);
        r.ScriptText()->SetText(QStringLiteral(
            "procedure ReadClick(Sender: TObject);\n"
            "begin\n"
            "  Edit1.Text := IntToStr(Round(DialogPage1.ClientWidth)) + ',' +\n"
            "    IntToStr(Round(DialogPage1.ClientHeight));\n"
            "  PlaceB.Left := DialogPage1.ClientWidth - PlaceB.Width - 8;\n"
            "end;\n"
            "begin\nend."));
    });
}

class DialogPageFrames : public ProgramOnDesktop {};

} // namespace

// "Tisk" shows the page; its handler reads the inside of the window as the
// X server has it, and a button placed by the client width stands inside.
TEST_F(DialogPageFrames, AHandlerReadsTheInsideOfThePagesWindow)
{
    writeClientTemplate(path("Ses/kody.zd3"));
    auto d = list();
    std::optional<QRect> inside;
    QString read;
    QRect placed;
    int insideWidth = 0;
    onModal([&](QDialog& page) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&page));
        (void)settledOuter(page);
        inside = clientOnDesktop(page);
        auto* button = dynamic_cast<TzdDialogControl*>(d->zdReport1->FindObject(QStringLiteral("ReadB")));
        auto* edit = dynamic_cast<TzdEditControl*>(d->zdReport1->FindObject(QStringLiteral("Edit1")));
        auto* place = dynamic_cast<TzdDialogControl*>(d->zdReport1->FindObject(QStringLiteral("PlaceB")));
        if (!button || !edit || !place)
            return 2;
        QTest::mouseClick(button->Control()->Widget(), Qt::LeftButton);
        read = edit->Ctl()->Text();
        placed = place->Control()->Widget()->geometry();
        insideWidth = page.width();
        return 2; // mrCancel: nothing prints
    });
    d->Akce_TiskExecute();
    ASSERT_TRUE(inside.has_value());
    EXPECT_EQ(read.toStdString(), QStringLiteral("%1,%2").arg(inside->width()).arg(inside->height()).toStdString());
    EXPECT_EQ(placed.right() + 1, insideWidth - 8);
}

namespace {

// The least and largest sizes the window manager was told of
// (WM_NORMAL_HINTS), empty when none.
QString sizeLimits(const QWidget& Window)
{
    const QString hints = run(QStringLiteral("xprop"), xWindow(Window) + QStringList{QStringLiteral("WM_NORMAL_HINTS")});
    QStringList out;
    for (const char* what : {"minimum size", "maximum size"}) {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("program specified %1: (\\d+) by (\\d+)").arg(QLatin1String(what)))
                .match(hints);
        if (m.hasMatch())
            out << QStringLiteral("%1 %2x%3").arg(QLatin1String(what), m.captured(1), m.captured(2));
    }
    return out.join(QStringLiteral(", "));
}

// A drag of the mouse from one point of the desktop to another, the left
// button held.
void drag(const QPoint& From, const QPoint& By)
{
    const QPoint to = From + By;
    run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(From.x()), QString::number(From.y()), QStringLiteral("sleep"),
         QStringLiteral("0.2"), QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("sleep"),
         QStringLiteral("0.2"), QStringLiteral("mousemove"), QString::number(From.x() + By.x() / 2),
         QString::number(From.y() + By.y() / 2), QStringLiteral("sleep"), QStringLiteral("0.2"),
         QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y()), QStringLiteral("sleep"),
         QStringLiteral("0.2"), QStringLiteral("mouseup"), QStringLiteral("1")});
}

const char* styleName(plat::TFormBorderStyle Style)
{
    static const char* const names[] = {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"};
    return names[int(Style)];
}

bool sizeable(plat::TFormBorderStyle Style) { return Style == plat::fbsSizeable || Style == plat::fbsSizeToolWin; }

// A dialog page of 450 x 200 in its own report.
struct OnePage {
    TzdReport report;
    TzdDialogPage* page;
    OnePage()
    {
        page = new TzdDialogPage(&report);
        page->SetParent(&report);
        page->SetName(QStringLiteral("DialogPage1"));
        page->SetBounds(200, 150, 450, 200);
    }
};

} // namespace

// Every border style of a page shown as the report runs it, the user
// dragging its frame's corner 100 to the right and 60 down, then its title
// bar 50 to the left and 30 up: only the sizeable styles change size (the
// page follows), the others keep theirs and tell the window manager so;
// every framed one moves. bsNone has no frame, and a fixed size.
TEST_F(DialogPageFrames, OnlySizeableBorderStylesLetTheUserResizeThePage)
{
    for (const plat::TFormBorderStyle style :
         {plat::fbsSingle, plat::fbsDialog, plat::fbsToolWindow, plat::fbsSizeable, plat::fbsSizeToolWin, plat::fbsNone}) {
        SCOPED_TRACE(styleName(style));
        OnePage one;
        one.page->SetBorderStyle(style);
        std::optional<QRect> opened, byCorner, moved;
        QString limits;
        QSize pageAfter;
        bool framed = false;
        onModal([&](QDialog& page) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&page));
            if (style == plat::fbsNone) {
                (void)QTest::qWaitFor([&] { return clientOnDesktop(page)->size() == QSize(450, 200); },
                                      test::kStateTimeoutMs);
                opened = clientOnDesktop(page);
                framed = outerOnDesktop(page).has_value();
                limits = sizeLimits(page);
                return 2;
            }
            opened = settledOuter(page);
            if (!opened)
                return 2;
            framed = true;
            limits = sizeLimits(page);
            drag(opened->bottomRight(), QPoint(100, 60));
            if (sizeable(style))
                (void)QTest::qWaitFor([&] { return outerOnDesktop(page) != opened; }, test::kStateTimeoutMs);
            byCorner = settledOuter(page);
            if (!byCorner)
                return 2;
            // The title bar, halfway between the frame's top and the inside's.
            const std::optional<QRect> inside = clientOnDesktop(page);
            const QPoint title(byCorner->center().x(), (byCorner->top() + (inside ? inside->top() : byCorner->top())) / 2);
            drag(title, QPoint(-50, -30));
            (void)QTest::qWaitFor([&] { return outerOnDesktop(page) && outerOnDesktop(page)->topLeft() != byCorner->topLeft(); },
                                  test::kStateTimeoutMs);
            moved = settledOuter(page);
            // The program learns of the window manager's moves a little later.
            (void)QTest::qWaitFor([&] { return moved && one.page->Form()->Width() == moved->width(); },
                                  test::kStateTimeoutMs);
            pageAfter = QSize(int(one.page->Width()), int(one.page->Height()));
            return 2;
        });
        one.page->ShowModal();
        ASSERT_TRUE(opened.has_value());
        EXPECT_EQ(opened->size(), QSize(450, 200));
        EXPECT_EQ(framed, style != plat::fbsNone);
        if (sizeable(style)) {
            EXPECT_EQ(limits.toStdString(), "");
        } else {
            const QStringList sizes = limits.split(QStringLiteral(", "));
            EXPECT_TRUE(sizes.size() == 2 && sizes[0].section(u' ', 2) == sizes[1].section(u' ', 2))
                << limits.toStdString();
        }
        if (style == plat::fbsNone)
            continue;
        ASSERT_TRUE(byCorner.has_value());
        EXPECT_EQ(byCorner->size(), sizeable(style) ? QSize(550, 260) : QSize(450, 200));
        ASSERT_TRUE(moved.has_value());
        EXPECT_EQ(moved->size(), byCorner->size());
        EXPECT_EQ(moved->topLeft(), byCorner->topLeft() + QPoint(-50, -30));
        EXPECT_EQ(pageAfter, moved->size());
    }
}
