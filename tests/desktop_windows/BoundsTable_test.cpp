// The bounds of dialog pages as a table: pages of every border style, every
// Position and window state, sized in the designer (Width and Height in the
// template), by the script's main block, in OnShow, and by a stored client
// size, run twice from one report list ("Tisk") and once more from a list
// opened anew after a save from the designer. Each time: the window's outer
// and inside size and its place on the screen, frame included, and what
// the page reads of its bounds in OnShow, OnResize and OnHide; and the
// template's dialog pages after a save that changed one caption, byte for
// byte. Then a script's forms likewise, each shown twice.

#include "PageTemplates.h"
#include "ScriptRun.h"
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

// The four ways a page gets its size. Designer and Script set the outer Width and Height; OnShow
// and StoredClient set the inside size, which is why byInside picks out those two.
enum class Sizing { Designer, Script, OnShow, StoredClient };

// The names are indexed by the enum's value, so they must stay in the same order as Sizing.
const char* sizingName(Sizing S)
{
    static const char* const names[] = {"in the designer", "by the script", "in OnShow", "by a stored client size"};
    return names[int(S)];
}

// One dialog page of the table, and also the trace printed when one of its checks fails.
struct Row {
    plat::TFormBorderStyle style;
    plat::TPosition position;
    plat::TWindowState state;
    Sizing sizing;
};

// The loops in rows() and formRows() count six styles and six positions by literal, so both arrays
// must keep six entries.
constexpr plat::TFormBorderStyle kStyles[] = {plat::fbsNone,   plat::fbsSingle,     plat::fbsSizeable,
                                              plat::fbsDialog, plat::fbsToolWindow, plat::fbsSizeToolWin};
constexpr plat::TPosition kPositions[] = {plat::poDesigned,        plat::poDefault,      plat::poDefaultPosOnly,
                                          plat::poDefaultSizeOnly, plat::poScreenCenter, plat::poDesktopCenter};
constexpr Sizing kSizings[] = {Sizing::Designer, Sizing::Script, Sizing::OnShow, Sizing::StoredClient};
// The top-left corner every page and every form is given, matching the SetBounds(120, 90, ...) the
// form script writes. Framed pages and forms that are not centred are expected to stand exactly
// here.
constexpr QPoint kCorner(120, 90);

// Every border style with every way of sizing, the positions taking turns;
// then every border style maximized and minimized, sizings and positions
// taking turns.
std::vector<Row> rows()
{
    std::vector<Row> out;
    // 24 rows in the normal state. For example, s = 2 (fbsSizeable) with z = 1 gives position
    // kPositions[3], poDefaultSizeOnly, sized by the script.
    for (int s = 0; s < 6; ++s)
        for (int z = 0; z < 4; ++z)
            out.push_back({kStyles[s], kPositions[(s + z) % 6], plat::wsNormal, kSizings[z]});
    // 12 more rows, 36 in all. For example, s = 1 gives a maximized row at kPositions[3] sized by
    // the script (k = 0), and a minimized row at kPositions[4], poScreenCenter, sized in OnShow (k
    // = 1).
    for (int s = 0; s < 6; ++s)
        for (int k = 0; k < 2; ++k)
            out.push_back({kStyles[s], kPositions[(2 * s + k + 1) % 6], k == 0 ? plat::wsMaximized : plat::wsMinimized,
                           kSizings[(s + k) % 4]});
    return out;
}

// The size the page is given: outer by Width and Height, else its inside.
QSize sizeOf(Sizing S)
{
    // Each sizing gets its own size, and none is the 300x150 every page starts from. A page sized
    // the wrong way therefore shows up as a wrong size.
    switch (S) {
    case Sizing::Designer:
        return {410, 230};
    case Sizing::Script:
        return {430, 210};
    case Sizing::OnShow:
        return {420, 190};
    case Sizing::StoredClient:
        return {390, 170};
    }
    // Reached only for a value outside the enum, which gives an empty size.
    return {};
}

bool byInside(Sizing S) { return S == Sizing::OnShow || S == Sizing::StoredClient; }
// Centred pages and forms are checked against the middle of the work area instead of kCorner.
bool centring(plat::TPosition P) { return P == plat::poScreenCenter || P == plat::poDesktopCenter; }

// Page is the one-based page number. It names the page in the script text the spec carries, so it
// must match the page's place in the template.
PageSpec specOf(const Row& R, int Page)
{
    PageSpec p;
    p.style = R.style;
    p.position = R.position;
    p.state = R.state;
    const QSize size = sizeOf(R.sizing);
    const QString name = QStringLiteral("DialogPage%1").arg(Page);
    // Every page starts at kCorner with 300x150, and only the chosen sizing changes that. Only
    // Designer changes the bounds themselves.
    p.bounds = QRect(kCorner, QSize(300, 150));
    switch (R.sizing) {
    case Sizing::Designer:
        p.bounds.setSize(size);
        break;
    case Sizing::Script:
        // With page 5 sized by the script, this gives "  DialogPage5.Width := 430;\n
        // DialogPage5.Height := 210;\n".
        p.mainBlock = QStringLiteral("  %1.Width := %2;\n  %1.Height := %3;\n").arg(name).arg(size.width()).arg(size.height());
        break;
    case Sizing::OnShow:
        p.onShow =
            QStringLiteral("  %1.ClientWidth := %2;\n  %1.ClientHeight := %3;\n").arg(name).arg(size.width()).arg(size.height());
        break;
    case Sizing::StoredClient:
        p.client = size;
        break;
    }
    return p;
}

// The six readings of a handler against the window as it stood.
QString boundsText(const QRect& Outer, const QSize& Inside)
{
    // The order is left, top, width, height, inside width, inside height, the same order the
    // script's Sizes function prints. For example, outer (120,90 410x230) with a 400x200 inside
    // gives "120,90,410,230,400,200".
    return QStringLiteral("%1,%2,%3,%4,%5,%6")
        .arg(Outer.x())
        .arg(Outer.y())
        .arg(Outer.width())
        .arg(Outer.height())
        .arg(Inside.width())
        .arg(Inside.height());
}

// Queues, before each print, one handler per modal page, each appending what it measured to a
// Shown list. It then checks those lists against the table.
class DialogPageTable : public PrintingProgram {
protected:
    // The steps of every page of a run; the last page only reads what the
    // one before it wrote as it closed.
    void queuePages(const std::vector<Row>& Rows, std::vector<Shown>& Out)
    {
        // The work area is read once. The maximized handlers capture it by value, since they run
        // later while printing.
        const QRect area = workArea();
        // Pages are numbered from 1, so Rows[page - 1] is the row of the page the handler will
        // meet.
        for (int page = 1; page <= int(Rows.size()); ++page) {
            const Row& r = Rows[page - 1];
            Measuring how;
            // A page without a border has no frame from the window manager.
            how.framed = r.style != plat::fbsNone;
            // A minimized page is not clicked. Its handler only waits until xprop reports WM_STATE
            // Iconic, and fails the page if that never happens.
            if (r.state == plat::wsMinimized) {
                how.clickOk = false;
                how.before = [page](QDialog& w) {
                    const auto iconic = [&] {
                        return run(QStringLiteral("xprop"), xWindow(w) + QStringList{QStringLiteral("WM_STATE")})
                            .contains(QLatin1String("window state: Iconic"));
                    };
                    EXPECT_TRUE(QTest::qWaitFor(iconic, test::kStateTimeoutMs)) << "DialogPage" << page << " not minimized";
                };
            } else if (r.state == plat::wsMaximized) {
                // Copied out because the lambda captures by value and `how` is still being filled
                // in.
                const bool framed = how.framed;
                how.before = [page, framed, area](QDialog& w) {
                    // Maximized over the work area; restored with the title
                    // bar's button (a window without a frame has none).
                    std::optional<QRect> maximized;
                    if (framed) {
                        maximized = restoreWithTitleButton(w);
                    } else {
                        (void)QTest::qWaitFor([&] { return netState(w).contains(QLatin1String("MAXIMIZED_HORZ")); },
                                              test::kStateTimeoutMs);
                        maximized = settledInside(w, area);
                    }
                    EXPECT_EQ(rectText(maximized), rectText(area)) << "DialogPage" << page << " maximized";
                };
                // Without a frame the page is never restored, so the whole work area is what it
                // must cover.
                if (!how.framed)
                    how.expected = area;
            }
            // A rectangle is expected only where both size and place are known before showing:
            // outer sizing, a frame, and no centring. For example, a framed Designer page at
            // poDesigned expects (120,90 410x230).
            if (!how.expected && !byInside(r.sizing) && how.framed && !centring(r.position))
                how.expected = QRect(kCorner, sizeOf(r.sizing));
            // Handlers are queued in page order, so the nth modal dialog of a print meets the nth
            // handler.
            onModal(measure(page, Out, how));
        }
        // The extra page after the table, measured with default settings. It is what lets the last
        // table page's closing readings be collected.
        onModal(measure(int(Rows.size()) + 1, Out, {}));
    }

    // Checks what each page of a run showed and read.
    void check(const std::vector<Row>& Rows, const std::vector<Shown>& Seen)
    {
        const QRect area = workArea();
        // One Shown per row plus the extra page, so a run that stopped early fails here before any
        // index is read.
        ASSERT_EQ(Seen.size(), Rows.size() + 1);
        for (size_t i = 0; i < Rows.size(); ++i) {
            const Row& r = Rows[i];
            const Shown& s = Seen[i];
            SCOPED_TRACE(testing::Message() << s.name << ": " << styleName(r.style) << ", " << positionName(r.position)
                                            << ", state " << int(r.state) << ", sized " << sizingName(r.sizing));
            const QSize size = sizeOf(r.sizing);
            // A minimized page has no window to measure. Only what it read of its own size is
            // compared, client or outer as its sizing set.
            if (r.state == plat::wsMinimized) {
                // Shown minimized: only what it read of its size.
                if (byInside(r.sizing))
                    EXPECT_EQ(QSize(s.read(kClientWidth), s.read(kClientHeight)), size) << s.readText.toStdString();
                else
                    EXPECT_EQ(QSize(s.read(kWidth), s.read(kHeight)), size) << s.readText.toStdString();
                continue;
            }
            // From here on the page must have been measured both outside and inside, or every
            // later comparison would have nothing to use.
            ASSERT_TRUE(s.outer && s.inside) << s.held;
            if (r.state == plat::wsMaximized && r.style == plat::fbsNone)
                continue; // no title bar to restore it with
            const QRect outer = *s.outer;
            const QSize inside = s.inside->size();
            if (byInside(r.sizing))
                EXPECT_EQ(inside, size) << s.held;
            else
                EXPECT_EQ(outer.size(), size) << s.held;
            // Centred pages must equal centred(area, size) as a whole rectangle. The others only
            // need their top-left at kCorner.
            if (centring(r.position))
                EXPECT_EQ(rectText(outer), rectText(centred(area, outer.size()))) << s.held;
            else
                EXPECT_EQ(outer.topLeft(), kCorner) << rectText(outer).toStdString() << s.held;
            // OnShow: the size it shows with and its inside; where it
            // stands, unless it is placed anew by the size OnShow gave it.
            const QString shownAs = boundsText(outer, inside);
            // section(',', 2) keeps width, height and inside size and drops left and top. A
            // centred page that OnShow resized is placed anew afterwards, so where it stood in
            // OnShow is not compared.
            if (r.sizing == Sizing::OnShow && centring(r.position))
                EXPECT_EQ(s.readText.section(u',', 2).toStdString(), shownAs.section(u',', 2).toStdString());
            else
                EXPECT_EQ(s.readText.toStdString(), shownAs.toStdString());
            // OnResize may not have fired for a page, and then it printed nothing to compare.
            if (!s.resizedText.isEmpty())
                EXPECT_EQ(s.resizedText.toStdString(), shownAs.toStdString()) << "OnResize";
            EXPECT_EQ(s.hiddenText.toStdString(), shownAs.toStdString()) << "OnHide";
        }
    }
};

} // namespace

TEST_F(DialogPageTable, EveryPageShowsAtItsBoundsRunAfterRunAndAfterADesignerSave)
{
    // 36 rows, each turned into the spec of DialogPage1 to DialogPage36 in order.
    const std::vector<Row> table = rows();
    std::vector<PageSpec> pages;
    for (size_t i = 0; i < table.size(); ++i)
        pages.push_back(specOf(table[i], int(i) + 1));
    // The last page, where the designer's change is made.
    pages.push_back(PageSpec{});
    // The template is written fresh, and its bytes are kept so the designer's save can be compared
    // against them.
    const QString file = path("Ses/kody.zd3");
    writePages(file, pages);
    const QByteArray original = readAll(file);
    // With the empty spec appended, this is DialogPage37, the page whose caption the designer
    // changes.
    const QString last = QStringLiteral("DialogPage%1").arg(pages.size());

    // One list per run, each filled by the handlers queued for that run.
    std::vector<Shown> first, second, third;
    bool saved = false;
    inTheList([&](TSestavyZazaDuzudi& list) {
        // Each print needs its own queue of handlers, so queuePages runs again before the second
        // print.
        queuePages(table, first);
        print(list);
        queuePages(table, second);
        print(list);
        // The last page's caption in the designer, saved with Ctrl+S.
        onModal([&](QDialog& d) {
            // If the designer form is missing or never becomes the active window, the dialog is
            // rejected without editing and `saved` stays false.
            auto* form = d.findChild<TzdDesignerForm*>();
            if (!form || !test::eventsUntil([&d] { return QApplication::activeWindow() == &d; }))
                return int(QDialog::Rejected);
            QTabBar* tabs = form->PageTabs();
            // The last tab whose text matches wins. -1 remains if none does, and then no clicks
            // are made.
            int tab = -1;
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->tabText(i) == last)
                    tab = i;
            EXPECT_GE(tab, 0);
            // Its tab is beyond the bar's end: the bar's right arrow
            // brings it in.
            auto* right = tabs->findChild<QWidget*>(QStringLiteral("ScrollRightButton"));
            // Clicks the scroll arrow until the tab lies wholly inside the bar, at most 100 times.
            // Each click must move the tab, or the wait after it fails.
            for (int click = 0; tab >= 0 && right && click < 100 && !tabs->rect().contains(tabs->tabRect(tab)); ++click) {
                const QRect before = tabs->tabRect(tab);
                clickOn(right);
                EXPECT_TRUE(test::eventsUntil([&] { return tabs->tabRect(tab) != before; }));
            }
            if (tab >= 0)
                clickOn(tabs, tabs->tabRect(tab).center());
            EXPECT_TRUE(test::eventsUntil(
                [&] { return form->Model().CurrentPage && form->Model().CurrentPage->Name() == last; }));
            auto* dock = form->findChild<QDockWidget*>(QStringLiteral("zdObjectInspector"));
            auto* insp = dock ? dynamic_cast<TzdObjectInspector*>(dock->widget()) : nullptr;
            // FindRow gives -1 when the inspector or its Caption row is missing, and the edit
            // stops there.
            const int row = insp ? insp->FindRow(QStringLiteral("Caption")) : -1;
            EXPECT_GE(row, 0);
            if (row < 0)
                return int(QDialog::Rejected);
            // Clicks 20 pixels right of the divider in the middle of the Caption row, which is the
            // value column, so its editor takes focus.
            clickOn(insp->findChild<QWidget*>(QStringLiteral("PB")),
                    QPoint(insp->DividerOffset() + 20, row * insp->RowHeight() + insp->RowHeight() / 2));
            auto* edit = insp->findChild<QLineEdit*>(QStringLiteral("Edit1"));
            EXPECT_TRUE(test::eventsUntil([&] { return edit && edit->hasFocus(); }));
            // Return commits the text. The model must then report itself modified before Ctrl+S
            // means anything.
            typeText(QStringLiteral("Hotovo"));
            pressKeys(d, QStringLiteral("Return"));
            EXPECT_TRUE(test::eventsUntil([&] { return form->Model().Modified; }));
            pressKeys(d, QStringLiteral("ctrl+s"));
            // The save counts as done only once the model's Modified flag clears again.
            saved = test::eventsUntil([&] { return !form->Model().Modified; });
            // Rejecting closes the designer whether the edit succeeded or not. The outcome is
            // judged by `saved` and by the file.
            return int(QDialog::Rejected);
        });
        // Opening the designer from the list is what brings up the dialog the handler above was
        // queued for. All queued steps must then be used up.
        ASSERT_TRUE(clickInTheList(list, list.Tl_Editace));
        EXPECT_TRUE(test::eventsUntil([&] { return steps.empty(); }));
    });
    ASSERT_TRUE(saved);
    // Removing the one new Caption attribute must leave the dialog pages identical to those
    // written at the start. Any other change the save made fails the comparison.
    QString after = dialogPagesOf(QString::fromUtf8(readAll(file)));
    EXPECT_TRUE(after.contains(QStringLiteral(" Caption=\"Hotovo\"")));
    after.remove(QStringLiteral(" Caption=\"Hotovo\""));
    EXPECT_EQ(after.toStdString(), dialogPagesOf(QString::fromUtf8(original)).toStdString());
    // The list opened anew loads the saved template.
    inTheList([&](TSestavyZazaDuzudi& list) {
        // The list is opened anew so that the third run prints from the saved template rather than
        // from the one loaded before.
        queuePages(table, third);
        print(list);
    });
    {
        SCOPED_TRACE("first run");
        check(table, first);
    }
    {
        SCOPED_TRACE("second run");
        check(table, second);
    }
    {
        SCOPED_TRACE("after a save from the designer");
        check(table, third);
    }
}

namespace {

// A script's forms, each shown modally twice in one run: every border
// style with every way of sizing (SetBounds, ClientWidth and ClientHeight
// in the main block, and in OnShow), the positions taking turns. Each
// prints what it reads of its bounds in OnShow, in OnResize and after it
// closed.
enum class FormSizing { Bounds, Client, OnShow };

// One script form: its border style, its Position, and how it is sized.
struct FormRow {
    plat::TFormBorderStyle style;
    plat::TPosition position;
    FormSizing sizing;
};

// 18 forms, the positions stepping by two. For example, s = 1 with z = 2 gives kPositions[5],
// poDesktopCenter, sized in OnShow.
std::vector<FormRow> formRows()
{
    constexpr FormSizing sizings[] = {FormSizing::Bounds, FormSizing::Client, FormSizing::OnShow};
    std::vector<FormRow> out;
    for (int s = 0; s < 6; ++s)
        for (int z = 0; z < 3; ++z)
            out.push_back({kStyles[s], kPositions[(s + 2 * z) % 6], sizings[z]});
    return out;
}

// Bounds sets the outer size, while Client and OnShow set the inside. Each has its own size,
// distinct from the 300x150 start.
QSize formSize(FormSizing S)
{
    switch (S) {
    case FormSizing::Bounds:
        return {410, 230};
    case FormSizing::Client:
        return {390, 170};
    case FormSizing::OnShow:
        return {420, 190};
    }
    return {};
}

// Builds one script. It declares f1 to fN, adds a Show and a Resize handler per form, creates and
// sizes every form in the main block, then shows all of them twice.
QString formScript(const std::vector<FormRow>& Rows)
{
    // Indexed by the style's value, so the names must follow TFormBorderStyle's order.
    static const char* const styles[] = {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"};
    QString declared, handlers, main;
    for (size_t i = 0; i < Rows.size(); ++i) {
        const FormRow& r = Rows[i];
        const QString f = QStringLiteral("f%1").arg(i + 1);
        const QString n = QString::number(i + 1);
        const QSize size = formSize(r.sizing);
        // The comma-separated list of form variables for the script's var line.
        declared += (i ? QStringLiteral(", ") : QString()) + f;
        const QString sized = QStringLiteral("  %1.ClientWidth := %2;\n  %1.ClientHeight := %3;\n")
                                  .arg(f)
                                  .arg(size.width())
                                  .arg(size.height());
        // Three values fill %1 the number, %2 the client sizing (only for OnShow forms), and %3
        // the variable. The sizing lines therefore run before the print in Show, so OnShow reports
        // the new size.
        handlers += QStringLiteral("procedure Show%1(Sender: TObject);\nbegin\n%2  Print('show %1 ' + Sizes(%3));\nend;\n\n"
                                   "procedure Resize%1(Sender: TObject);\nbegin\n  Print('resize %1 ' + Sizes(%3));\nend;\n\n")
                        .arg(n, r.sizing == FormSizing::OnShow ? sized : QString(), f);
        main += QStringLiteral("  %1 := TForm.Create(nil);\n  %1.Caption := 'Form %2';\n  %1.BorderStyle := %3;\n"
                               "  %1.Position := %4;\n")
                    .arg(f, n, QLatin1String(styles[int(r.style)]), QLatin1String(positionName(r.position)));
        // Bounds forms get their size directly in SetBounds. The others start at 300x150 from the
        // same corner.
        if (r.sizing == FormSizing::Bounds)
            main += QStringLiteral("  %1.SetBounds(120, 90, %2, %3);\n").arg(f).arg(size.width()).arg(size.height());
        else
            main += QStringLiteral("  %1.SetBounds(120, 90, 300, 150);\n").arg(f);
        if (r.sizing == FormSizing::Client)
            main += sized;
        // The OK button sits at 10,10 and is 75x25 inside the form, which the test relies on when
        // it clicks it. Its mrOk closes the modal form.
        main += QStringLiteral("  b := TButton.Create(%1);\n  b.Parent := %1;\n  b.SetBounds(10, 10, 75, 25);\n"
                               "  b.Caption := 'OK';\n  b.ModalResult := mrOk;\n"
                               "  %1.OnShow := 'Show%2';\n  %1.OnResize := 'Resize%2';\n")
                    .arg(f, n);
    }
    QString run;
    // Two passes over all forms, each show followed by a "closed" line read after ShowModal
    // returns.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < Rows.size(); ++i)
            run += QStringLiteral("  f%1.ShowModal;\n  Print('closed %1 ' + Sizes(f%1));\n").arg(i + 1);
    // Sizes prints the same six values, in the same order, as boundsText, so the two can be
    // compared as strings.
    return QStringLiteral("var %1: TForm; b: TButton;\n\n"
                          "function Sizes(F: TForm): String;\nbegin\n"
                          "  Result := IntToStr(F.Left) + ',' + IntToStr(F.Top) + ',' + IntToStr(F.Width) + ',' +\n"
                          "    IntToStr(F.Height) + ',' + IntToStr(F.ClientWidth) + ',' + IntToStr(F.ClientHeight);\n"
                          "end;\n\n")
               .arg(declared) +
           handlers + QStringLiteral("begin\n") + main + run + QStringLiteral("end.\n");
}

// The last line the script printed that begins so, less that beginning.
QString lastPrinted(const QString& Out, const QString& Start)
{
    // Empty when no line begins with Start. Because the output gathers both passes, the last match
    // is the latest showing.
    QString found;
    // Start ends with a space, so "show 1 " does not match a line of form 10.
    for (const QString& line : Out.split(u'\n'))
        if (line.startsWith(Start))
            found = line.mid(Start.size());
    return found;
}

} // namespace

TEST(ScriptFormTable, EveryFormShowsAtItsBoundsEachTimeItIsShown)
{
    const std::vector<FormRow> table = formRows();
    const QByteArray script = formScript(table).toUtf8();
    // The script source must outlive the run, so it is kept in its own QByteArray.
    ScriptRun run(script.constData(), int(table.size()) * 2);
    ASSERT_TRUE(run.zsrun.waitForStarted());
    const QRect area = workArea();
    for (int pass = 1; pass <= 2; ++pass)
        for (size_t i = 0; i < table.size(); ++i) {
            const FormRow& r = table[i];
            const QString n = QString::number(i + 1);
            SCOPED_TRACE(testing::Message() << "Form " << i + 1 << ", shown " << pass << ": " << styleName(r.style) << ", "
                                            << positionName(r.position) << ", sized " << int(r.sizing));
            // Its OnShow has run this time.
            const QRegularExpression shown(QStringLiteral("(^|\n)show %1 [^\n]*\n").arg(n));
            // The trailing space in the pattern keeps form 1 from matching form 10's lines. The
            // count has to reach the pass number, since the output holds earlier passes. A script
            // that ended also stops the wait, so the assert after it reports its output.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    run.read();
                    return run.out.count(shown) >= pass || run.zsrun.state() == QProcess::NotRunning;
                },
                test::kStateTimeoutMs))
                << run.out.toStdString();
            ASSERT_GE(run.out.count(shown), pass) << run.out.toStdString() << run.zsrun.readAllStandardError().toStdString();
            QString id;
            // The lambda both fills id and tests it, retrying until a window titled "Form n"
            // appears.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !(id = ScriptRun::windowId(QStringLiteral("Form ") + n)).isEmpty(); },
                                        test::kStateTimeoutMs));
            const XWindow window{QStringLiteral("-id"), id};
            const bool framed = r.style != plat::fbsNone;
            std::optional<QRect> outer;
            if (framed) {
                outer = settledOuter(window);
            } else {
                // With no frame there is nothing for settledOuter to use. The inside rectangle is
                // polled until five readings in a row agree, and that rectangle is taken as the
                // outer one.
                std::optional<QRect> last;
                int steady = 0;
                (void)QTest::qWaitFor(
                    [&] {
                        const std::optional<QRect> now = clientOnDesktop(window);
                        steady = now && now == last ? steady + 1 : 0;
                        last = now;
                        return steady >= 5;
                    },
                    test::kStateTimeoutMs);
                outer = last;
            }
            const std::optional<QRect> inside = clientOnDesktop(window);
            ASSERT_TRUE(outer && inside) << screenHeld(window, QStringLiteral("form-") + n);
            const QSize size = formSize(r.sizing);
            if (r.sizing == FormSizing::Bounds)
                EXPECT_EQ(outer->size(), size) << screenHeld(window, QStringLiteral("form-") + n);
            else
                EXPECT_EQ(inside->size(), size) << screenHeld(window, QStringLiteral("form-") + n);
            if (centring(r.position))
                EXPECT_EQ(rectText(outer), rectText(centred(area, outer->size())));
            else
                EXPECT_EQ(outer->topLeft(), kCorner) << rectText(outer).toStdString();
            // This is what every reading of this showing, in OnShow, OnResize and after closing,
            // must equal.
            const QString shownAs = boundsText(*outer, inside->size());
            const QString readInShow = lastPrinted(run.out, QStringLiteral("show %1 ").arg(n));
            // Only the first showing of a centred form sized in OnShow skips left and top. Every
            // later showing must match in full.
            if (pass == 1 && r.sizing == FormSizing::OnShow && centring(r.position))
                EXPECT_EQ(readInShow.section(u',', 2).toStdString(), shownAs.section(u',', 2).toStdString());
            else
                EXPECT_EQ(readInShow.toStdString(), shownAs.toStdString()) << "OnShow";
            // Closed with its OK button.
            const QPoint ok = inside->topLeft() + QPoint(10 + 37, 10 + 12);
            // The form is activated and waited for before the click, so the click lands on it.
            desktoptest::run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
            clickAt(ok);
            const QRegularExpression closed(QStringLiteral("(^|\n)closed %1 [^\n]*\n").arg(n));
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    run.read();
                    return run.out.count(closed) >= pass || run.zsrun.state() == QProcess::NotRunning;
                },
                test::kStateTimeoutMs))
                << "OK did not close it" << screenHeld(window, QStringLiteral("form-ok-") + n);
            // A form that got no resize prints no resize line and is not checked for one.
            const QString resized = lastPrinted(run.out, QStringLiteral("resize %1 ").arg(n));
            if (!resized.isEmpty())
                EXPECT_EQ(resized.toStdString(), shownAs.toStdString()) << "OnResize";
            EXPECT_EQ(lastPrinted(run.out, QStringLiteral("closed %1 ").arg(n)).toStdString(), shownAs.toStdString())
                << "after closing";
        }
    // The script must end after the last form closes, either already or within the state timeout,
    // and it must exit with 0.
    ASSERT_TRUE(run.zsrun.state() == QProcess::NotRunning || run.zsrun.waitForFinished(test::kStateTimeoutMs));
    run.read();
    EXPECT_EQ(run.zsrun.exitCode(), 0) << run.zsrun.readAllStandardError().toStdString();
}
