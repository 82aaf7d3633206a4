// A dialog page's window as a user meets it on a desktop with a window
// manager (openbox): Ctrl+P in the main window opens the report list, its
// "Tisk" runs the template's dialog pages, each closed with its OK button,
// and the print dialog is cancelled. Each page stands where its Left, Top
// and Position put it and is as large as its Width and Height say (frame
// included, as _NET_FRAME_EXTENTS gives it) or its inside as large as its
// client size says, run after run; its script reads those sizes, in OnShow
// as later; a save from the designer ("Editace", Ctrl+S) writes the client
// size that goes with them and changes nothing the user did not change; and
// a page opened maximized comes back to those bounds when the user restores
// it with its title bar's button.

#include "PageTemplates.h"
#include "UserOnDesktop.h"
#include "zdDesgnForm.h"
#include "zdDesignerModel.h"
#include "zdInspector.h"

#include <QDockWidget>
#include <QLineEdit>
#include <QTabBar>

using namespace dialogtest;
using namespace desktoptest;
using namespace pagetest;

namespace {

class DialogPageBounds : public PrintingProgram {};

// Centred pages of 400 x 200: the template's first one by a stored client
// size of 380 x 160.
std::vector<PageSpec> centredPages(plat::TFormBorderStyle Style)
{
    std::vector<PageSpec> pages(4);
    for (PageSpec& p : pages)
        p.style = Style;
    pages[0].client = QSize(380, 160);
    return pages;
}

} // namespace

// Page A where it was designed (100, 80), page B in the middle of the
// screen, both 400 x 200: "Tisk" three times in one list, each page closed
// with OK. Every run shows both at that size and place, and their OnShow
// reads that Width and Height and the inside the window has.
TEST_F(DialogPageBounds, EveryPrintShowsEachPageAtItsSizeAndPlace)
{
    std::vector<PageSpec> pages(2);
    pages[0].position = plat::poDesigned;
    writePages(path("Ses/kody.zd3"), pages);
    const QRect area = workArea();
    const QRect wanted[] = {QRect(100, 80, 400, 200), centred(area, QSize(400, 200))};
    std::vector<Shown> shown;
    inTheList([&](TSestavyZazaDuzudi& list) {
        for (int run = 1; run <= 3; ++run) {
            for (int page = 1; page <= 2; ++page)
                onModal(measure(page, shown, {.expected = wanted[page - 1]}));
            print(list);
        }
    });
    ASSERT_EQ(shown.size(), 6u);
    for (const Shown& s : shown) {
        SCOPED_TRACE(s.name);
        const QRect& w = wanted[s.page - 1];
        EXPECT_EQ(rectText(s.outer), rectText(w)) << s.held;
        ASSERT_TRUE(s.inside.has_value());
        EXPECT_EQ(s.read(kWidth), 400);
        EXPECT_EQ(s.read(kHeight), 200);
        EXPECT_EQ(QSize(s.read(kClientWidth), s.read(kClientHeight)), s.inside->size()) << s.readText.toStdString();
    }
}

// The same fresh template in the designer: page A's caption typed into the
// object inspector and saved with Ctrl+S. The file's pages differ from what
// they were in that caption alone, and "Tisk" shows both pages at their size
// and place.
TEST_F(DialogPageBounds, ASaveFromTheDesignerChangesOnlyWhatTheUserChanged)
{
    std::vector<PageSpec> pages(2);
    pages[0].position = plat::poDesigned;
    const QString file = path("Ses/kody.zd3");
    writePages(file, pages);
    const QByteArray original = readAll(file);
    const QRect wanted[] = {QRect(100, 80, 400, 200), centred(workArea(), QSize(400, 200))};
    std::vector<Shown> shown;
    bool saved = false;
    inTheList([&](TSestavyZazaDuzudi& list) {
        onModal([&](QDialog& d) {
            auto* form = d.findChild<TzdDesignerForm*>();
            EXPECT_NE(form, nullptr);
            if (!form || !test::eventsUntil([&d] { return QApplication::activeWindow() == &d; }))
                return int(QDialog::Rejected);
            QTabBar* tabs = form->PageTabs();
            int tab = -1;
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->tabText(i) == QLatin1String("DialogPage1"))
                    tab = i;
            EXPECT_GE(tab, 0);
            if (tab < 0)
                return int(QDialog::Rejected);
            clickOn(tabs, tabs->tabRect(tab).center());
            EXPECT_TRUE(test::eventsUntil([&] {
                return form->Model().CurrentPage && form->Model().CurrentPage->Name() == QLatin1String("DialogPage1");
            }));
            auto* dock = form->findChild<QDockWidget*>(QStringLiteral("zdObjectInspector"));
            auto* insp = dock ? dynamic_cast<TzdObjectInspector*>(dock->widget()) : nullptr;
            EXPECT_NE(insp, nullptr);
            const int row = insp ? insp->FindRow(QStringLiteral("Caption")) : -1;
            EXPECT_GE(row, 0);
            if (row < 0)
                return int(QDialog::Rejected);
            clickOn(insp->findChild<QWidget*>(QStringLiteral("PB")),
                    QPoint(insp->DividerOffset() + 20, row * insp->RowHeight() + insp->RowHeight() / 2));
            auto* edit = insp->findChild<QLineEdit*>(QStringLiteral("Edit1"));
            EXPECT_TRUE(test::eventsUntil([&] { return edit && edit->hasFocus(); }));
            typeText(QStringLiteral("Zadani"));
            pressKeys(d, QStringLiteral("Return"));
            EXPECT_TRUE(test::eventsUntil([&] { return form->Model().Modified; }));
            pressKeys(d, QStringLiteral("ctrl+s"));
            saved = test::eventsUntil([&] { return !form->Model().Modified; });
            return int(QDialog::Rejected);
        });
        ASSERT_TRUE(clickInTheList(list, list.Tl_Editace));
        EXPECT_TRUE(test::eventsUntil([&] { return steps.empty(); }));
        for (int page = 1; page <= 2; ++page)
            onModal(measure(page, shown, {.expected = wanted[page - 1]}));
        print(list);
    });
    ASSERT_TRUE(saved);
    const QByteArray after = readAll(file);
    QString withoutCaption = dialogPagesOf(QString::fromUtf8(after));
    EXPECT_TRUE(withoutCaption.contains(QStringLiteral(" Caption=\"Zadani\""))) << withoutCaption.toStdString();
    withoutCaption.remove(QStringLiteral(" Caption=\"Zadani\""));
    EXPECT_EQ(withoutCaption.toStdString(), dialogPagesOf(QString::fromUtf8(original)).toStdString());
    ASSERT_EQ(shown.size(), 2u);
    for (const Shown& s : shown) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(rectText(s.outer), rectText(wanted[s.page - 1])) << s.held;
    }
}

// The first page of "Tisk", 400 x 200, puts a button 85 and 35 pixels from
// the right and the bottom of its inside in OnShow: the button stands 10
// pixels from the inside's right and bottom edges, whole.
TEST_F(DialogPageBounds, OnShowReadsTheInsideTheWindowHas)
{
    std::vector<PageSpec> pages(1);
    pages[0].onShow = QStringLiteral("  Place1.Left := DialogPage1.ClientWidth - 85;\n"
                                     "  Place1.Top := DialogPage1.ClientHeight - 35;\n");
    pages[0].placed = true;
    writePages(path("Ses/kody.zd3"), pages);
    std::vector<Shown> shown;
    QRect button;
    inTheList([&](TSestavyZazaDuzudi& list) {
        onModal(measure(1, shown, {.expected = centred(workArea(), QSize(400, 200)), .before = [&](QDialog&) {
                                        if (auto* b = dynamic_cast<TzdDialogControl*>(
                                                list.zdReport1->FindObject(QStringLiteral("Place1"))))
                                            button = b->Control()->Widget()->geometry();
                                    }}));
        print(list);
    });
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_TRUE(shown[0].inside.has_value());
    const QSize inside = shown[0].inside->size();
    EXPECT_EQ(QSize(shown[0].read(kClientWidth), shown[0].read(kClientHeight)), inside)
        << shown[0].readText.toStdString() << shown[0].held;
    EXPECT_EQ(rectText(button), rectText(QRect(inside.width() - 85, inside.height() - 35, 75, 25)))
        << "inside " << inside.width() << "x" << inside.height() << shown[0].held;
}

// A page of 400 x 200 in the middle of the screen (as a new page is) whose
// OnShow gives it an inside of 600 x 300 opens in the middle at that size.
TEST_F(DialogPageBounds, APageSizedInOnShowOpensCentred)
{
    std::vector<PageSpec> pages(1);
    pages[0].onShow = QStringLiteral("  DialogPage1.ClientWidth := 600;\n"
                                     "  DialogPage1.ClientHeight := 300;\n");
    writePages(path("Ses/kody.zd3"), pages);
    std::vector<Shown> shown;
    inTheList([&](TSestavyZazaDuzudi& list) {
        onModal(measure(1, shown));
        print(list);
    });
    ASSERT_EQ(shown.size(), 1u);
    const Shown& s = shown[0];
    ASSERT_TRUE(s.outer && s.inside);
    EXPECT_EQ(s.inside->size(), QSize(600, 300)) << s.held;
    EXPECT_EQ(rectText(s.outer), rectText(centred(workArea(), s.outer->size()))) << s.held;
}

// Four centred pages in one "Tisk", the first by a stored client size of
// 380 x 160, the others 400 x 200, for every border style with a frame:
// each stands in the middle of the screen, frame included.
TEST_F(DialogPageBounds, EveryCentredPageStandsInTheMiddle)
{
    const QRect area = workArea();
    for (const plat::TFormBorderStyle style : kFramedStyles) {
        SCOPED_TRACE(styleName(style));
        const std::vector<PageSpec> pages = centredPages(style);
        writePages(path("Ses/kody.zd3"), pages);
        std::vector<Shown> shown;
        inTheList([&](TSestavyZazaDuzudi& list) {
            for (int page = 1; page <= int(pages.size()); ++page)
                onModal(measure(page, shown));
            print(list);
        });
        ASSERT_EQ(shown.size(), pages.size());
        for (const Shown& s : shown) {
            SCOPED_TRACE(s.name);
            ASSERT_TRUE(s.outer && s.inside) << s.held;
            if (s.page == 1)
                EXPECT_EQ(s.inside->size(), QSize(380, 160)) << s.held;
            else
                EXPECT_EQ(s.outer->size(), QSize(400, 200)) << s.held;
            EXPECT_EQ(rectText(s.outer), rectText(centred(area, s.outer->size()))) << s.held;
        }
    }
}

// Pages of 420 x 220 at 100, 80 opened maximized, of every border style
// with a frame and every Position the pages use, restored with the title
// bar's button: each takes the bounds its Left, Top, Width, Height and
// Position give.
TEST_F(DialogPageBounds, AMaximizedPageRestoredTakesItsBounds)
{
    const plat::TPosition positions[] = {plat::poDesigned, plat::poScreenCenter, plat::poDesktopCenter,
                                         plat::poDefaultPosOnly};
    std::vector<PageSpec> pages;
    for (const plat::TFormBorderStyle style : kFramedStyles)
        for (const plat::TPosition position : positions) {
            PageSpec p;
            p.bounds = QRect(100, 80, 420, 220);
            p.style = style;
            p.position = position;
            p.state = plat::wsMaximized;
            pages.push_back(p);
        }
    writePages(path("Ses/kody.zd3"), pages);
    const QRect area = workArea();
    std::vector<Shown> restored;
    std::vector<std::optional<QRect>> maximized(pages.size());
    inTheList([&](TSestavyZazaDuzudi& list) {
        for (int page = 1; page <= int(pages.size()); ++page) {
            const PageSpec& p = pages[page - 1];
            const QRect wanted = p.position == plat::poScreenCenter || p.position == plat::poDesktopCenter
                                     ? centred(area, p.bounds.size())
                                     : p.bounds;
            onModal(measure(page, restored,
                            {.expected = wanted, .before = [&, page](QDialog& window) {
                                 maximized[page - 1] = restoreWithTitleButton(window);
                             }}));
        }
        print(list);
    });
    ASSERT_EQ(restored.size(), pages.size());
    for (const Shown& s : restored) {
        const PageSpec& p = pages[s.page - 1];
        SCOPED_TRACE(testing::Message() << s.name << " " << styleName(p.style) << " " << positionName(p.position));
        EXPECT_EQ(rectText(maximized[s.page - 1]), rectText(area));
        const QRect wanted = p.position == plat::poScreenCenter || p.position == plat::poDesktopCenter
                                 ? centred(area, p.bounds.size())
                                 : p.bounds;
        EXPECT_EQ(rectText(s.outer), rectText(wanted)) << s.held;
    }
}
