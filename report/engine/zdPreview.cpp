/*
 * Provides the preview control for prepared report pages. TzdPreview is a QWidget holding a tab
 * strip, a splitter with the outline tree, thumbnails, the main page area and the find panel, plus
 * a floating message panel. Two TzdPreviewWorkspace scroll areas lay out page rectangles and ask
 * the pages object to draw them. zd::script::TzdPreview pairs with the widget for reports and
 * scripts, and each one frees the other. The report drives it through AttachReport,
 * PrepareStarted, PageAdded and PrepareFinished. The flags m_ownScroll, m_layingOut, m_locked,
 * m_refreshing and m_detaching keep nested calls from changing the current page or the links.
 */
#include "zdPreview.h"

#include "Application.h"
#include "Canvas.h"
#include "Exceptions.h"
#include "Metafile.h"
#include "Services.h"
#include "zdClass_page.h"
#include "zdClass_report.h"
#include "zdClass_services.h"
#include "zdPreviewForm.h"
#include "zdPreviewPageSettings.h"
#include "Modal.h"
#include "zdPreviewPages.h"
#include "zdPreviewTabs.h"
#include "zdRes.h"
#include "zdSearchForm.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The cursor the page areas show over the pages unless an object sets one.
constexpr plat::TCursor kPreviewHandCursor = 150;
// Thumbnails are always drawn at 10 %, that is a zoom of 0.1.
constexpr int kThumbnailZoomPercent = 10;
constexpr long double kThumbnailZoom = kThumbnailZoomPercent / 100.0L;
// Pages drawn around the first one in view, before and after.
constexpr int kPagesBefore = 60;
// paintPages tests only pages from 60 before to 340 after the page at the scroll top. Pages
// outside that window are never painted, even if they fall inside the clip.
constexpr int kPagesAfter = 340;
// Each wheel event scrolls 20 pixels. Only the sign of the delta counts, not its size.
constexpr int kWheelStep = 20;
// Going to a page leaves 10 pixels above its top in the view.
constexpr int kPageTopGap = 10;
// The message panel is centred horizontally and placed a third of the way down the control.
constexpr int kMessagePanelWidth = 260;
constexpr int kMessagePanelHeight = 75;
// The widest the side panels get: the widest screens, a few times over.
constexpr int kMaxSideWidth = 32767;

// A side panel's width as a report or a prepared file gives it.
int sideWidth(int Value)
{
    // Example: -5 becomes 0, and 40000 becomes 32767.
    return std::clamp(Value, 0, kMaxSideWidth);
}

// Uses the current rounding mode, which by default rounds to nearest with ties to even: 2.5 gives
// 2 and 3.5 gives 4.
int roundHalfEven(long double v)
{
    return int(std::nearbyint(double(v)));
}

int scrollBarExtent(const QWidget* w)
{
    return w->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, w);
}

QRect qrect(const plat::TRect& r)
{
    // TRect's right and bottom edges are exclusive, while QRect's corner points are inclusive.
    // TRect(0, 0, 10, 20) therefore becomes a QRect 10 wide and 20 high.
    return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1));
}

Qt::CursorShape shapeOf(plat::TCursor cursor)
{
    // The preview's own hand cursor id maps to Qt's open hand; every other id goes through the
    // platform mapping.
    return cursor == kPreviewHandCursor ? Qt::OpenHandCursor : plat::CursorShape(cursor);
}

plat::TMouseButton buttonOf(Qt::MouseButton b)
{
    // Any button other than right or middle, including NoButton, counts as the left button.
    return b == Qt::RightButton ? plat::mbRight : b == Qt::MiddleButton ? plat::mbMiddle : plat::mbLeft;
}

plat::TShiftState shiftOf(Qt::KeyboardModifiers m, Qt::MouseButtons buttons)
{
    // Callers that need the pressed button included must add it to `buttons` themselves, as
    // controlMouseDown does.
    plat::TShiftState s;
    s.set(plat::ssShift, m & Qt::ShiftModifier);
    s.set(plat::ssCtrl, m & Qt::ControlModifier);
    s.set(plat::ssAlt, m & Qt::AltModifier);
    s.set(plat::ssLeft, buttons & Qt::LeftButton);
    s.set(plat::ssRight, buttons & Qt::RightButton);
    s.set(plat::ssMiddle, buttons & Qt::MiddleButton);
    return s;
}

} // namespace

zd::PreviewSearch& zd::previewSearch()
{
    // A single search state shared by every preview widget and by both page areas of each.
    static PreviewSearch search;
    return search;
}

bool zd::SearchMatches(const QString& run, const QString& text, bool caseSensitive)
{
    // Empty search text never matches. Without case sensitivity both strings are upper-cased
    // before the substring test.
    if (text.isEmpty())
        return false;
    if (caseSensitive)
        return run.contains(text);
    return run.toUpper().contains(text.toUpper());
}

// ---------------------------------------------------------------------------
// The report's seam

namespace zd::script {

// The control as the report and its scripts see it: a control of the
// platform over the preview widget, publishing the widget's properties
// under the control's class name. A host or a script creates one on a form
// of its own (TzdPreview.Create(Owner)); the preview window's widget makes
// its own. Each frees the other: freeing the control frees the widget, and
// a widget freed with its Qt parent frees its control.
class TzdPreview : public TzdCustomPreview {
    PLAT_CLASS(TzdPreview, TzdCustomPreview)
public:
    // Creates a new widget through the ForControl constructor, which makes no control of its own,
    // and links the two through the private constructor.
    explicit TzdPreview(plat::TComponent* AOwner)
        : TzdPreview(AOwner, new ::TzdPreview(::TzdPreview::ForControl{}))
    {
    }
    // controlGoing clears the widget's link to this control, so the widget's destructor will not
    // delete the control a second time.
    ~TzdPreview() override
    {
        ::TzdPreview* preview = std::exchange(m_preview, nullptr);
        if (!preview)
            return;
        // The report and the pages let go while the widget is whole.
        preview->controlGoing();
        // The widget may be inside one of its own events (a script freed the
        // control from a click on the pages): it goes once they are done,
        // with the preview window that holds it.
        ReleaseWidget();
        // If the preview window holds the widget, it is closed; otherwise the widget is deleted
        // later from the event loop, not here.
        preview->hide();
        if (TzdPreviewForm* window = preview->PreviewWindow())
            window->close();
        else
            preview->deleteLater();
    }
    ::TzdPreview* Preview() const { return m_preview; }

    // Each forwarding call does nothing once the widget is gone. Here the report document is
    // unwrapped to its TzdReport, or null.
    void AttachReport(zd::ReportDocument* AReport, TzdCustomPreviewPages* Pages) override
    {
        if (m_preview)
            m_preview->AttachReport(AReport ? AReport->Report() : nullptr, Pages);
    }
    void CloseTabsOf(TzdCustomPreviewPages* Pages) override
    {
        if (m_preview)
            m_preview->CloseTabsOf(Pages);
    }
    void Lock() override
    {
        if (m_preview)
            m_preview->Lock();
    }
    void Unlock() override
    {
        if (m_preview)
            m_preview->Unlock();
    }
    void Reprepare() override
    {
        if (m_preview)
            m_preview->Reprepare();
    }
    // The progress type and count are dropped; only PageAdded passes on its page index.
    void PrepareStarted(zd::ReportDocument*, TzdProgressType, int) override
    {
        if (m_preview)
            m_preview->PrepareStarted();
    }
    void PageAdded(zd::ReportDocument*, TzdProgressType, int Index) override
    {
        if (m_preview)
            m_preview->PageAdded(Index);
    }
    void PrepareFinished(zd::ReportDocument*, TzdProgressType, int) override
    {
        if (m_preview)
            m_preview->PrepareFinished();
    }

protected:
    // The pages pass on the mouse themselves (::TzdPreview::controlClicked).
    bool MouseFromInside() const override { return false; }

private:
    friend class ::TzdPreview;
    // Links the widget back to this control. From then on the widget's m_service is how it reaches
    // the control.
    TzdPreview(plat::TComponent* AOwner, ::TzdPreview* preview) : TzdCustomPreview(AOwner, preview), m_preview(preview)
    {
        preview->m_service = this;
        // Width and height start at 100, as the platform's control.
        preview->resize(100, 100);
    }
    // The widget is being freed by its Qt parent: the control goes with it.
    void widgetGoing()
    {
        // With m_preview null, this control's destructor returns early instead of tearing down a
        // widget that is already being destroyed.
        m_preview = nullptr;
        ReleaseWidget();
    }

    ::TzdPreview* m_preview;
};

} // namespace zd::script

// Publishes the widget's properties under the control's class. Colours are typed as plat TColor
// for the class system. EachReportInTab and UseReportHints read and write plain widget fields
// directly.
PLAT_DEFINE_CLASS(zd::script::TzdPreview, c)
{
    using C = zd::script::TzdPreview;
    c.property<plat::ti::TColor>(
        "ActiveFrameColor", [](const C& o) { return o.Preview()->ActiveFrameColor(); },
        [](C& o, plat::TColor v) { o.Preview()->SetActiveFrameColor(v); });
    c.property<plat::ti::TColor>(
        "BackColor", [](const C& o) { return o.Preview()->BackColor(); },
        [](C& o, plat::TColor v) { o.Preview()->SetBackColor(v); });
    c.property<plat::ti::TColor>(
        "FrameColor", [](const C& o) { return o.Preview()->FrameColor(); },
        [](C& o, plat::TColor v) { o.Preview()->SetFrameColor(v); });
    c.property(
        "EachReportInTab", [](const C& o) { return o.Preview()->EachReportInTab; },
        [](C& o, bool v) { o.Preview()->EachReportInTab = v; });
    c.property<plat::ti::TColor>(
        "OutlineColor", [](const C& o) { return o.Preview()->OutlineColor(); },
        [](C& o, plat::TColor v) { o.Preview()->SetOutlineColor(v); });
    c.property(
        "OutlineVisible", [](const C& o) { return o.Preview()->OutlineVisible(); },
        [](C& o, bool v) { o.Preview()->SetOutlineVisible(v); });
    c.property(
        "OutlineWidth", [](const C& o) { return o.Preview()->OutlineWidth(); },
        [](C& o, int v) { o.Preview()->SetOutlineWidth(v); });
    c.property(
        "ThumbnailVisible", [](const C& o) { return o.Preview()->ThumbnailVisible(); },
        [](C& o, bool v) { o.Preview()->SetThumbnailVisible(v); });
    c.property(
        "FindFmVisible", [](const C& o) { return o.Preview()->FindFmVisible(); },
        [](C& o, bool v) { o.Preview()->SetFindFmVisible(v); });
    c.property(
        "UseReportHints", [](const C& o) { return o.Preview()->UseReportHintsValue; },
        [](C& o, bool v) { o.Preview()->UseReportHintsValue = v; });
}

const plat::TClass* zd::previewScriptClass()
{
    // The class of the script-side control, for callers that register or create it by class.
    return zd::script::TzdPreview::StaticClass();
}

// ---------------------------------------------------------------------------
// A page area

TzdPreviewWorkspace::TzdPreviewWorkspace(TzdPreview* preview, bool thumbnail)
    : TzdScrollWin(preview), m_preview(preview), m_thumbnail(thumbnail)
{
    // The object name tells the two areas apart: "Thumbnail" or "Workspace".
    setObjectName(thumbnail ? QStringLiteral("Thumbnail") : QStringLiteral("Workspace"));
    SetSmallChange(8);
    SetLargeChange(300);
    SetColor(BackColor);
    // The main area starts at zoom 1 until layOutPages sets the computed zoom; thumbnails keep 10
    // %.
    m_zoom = thumbnail ? kThumbnailZoom : 1;
    // Mouse tracking delivers moves without a pressed button, so hovering can change the cursor
    // and the status through mouseOverPage.
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::OpenHandCursor);
}

TzdPreviewWorkspace::~TzdPreviewWorkspace() = default;

void TzdPreviewWorkspace::FillPageList()
{
    // Rebuilds the list from every page's size at the area's current zoom. Without pages the list
    // stays empty.
    m_pageList.Clear();
    if (!m_pages)
        return;
    const int count = m_pages->GetPageCount();
    for (int i = 0; i < count; ++i)
        m_pageList.AddPage(m_pages->GetPageSize(i), m_zoom);
}

void TzdPreviewWorkspace::CalcPages()
{
    // The pages are laid out in the viewport's width less the scroll bar and the area margin.
    m_pageList.CalcBounds(width() - scrollBarExtent(this) - zd::kAreaMargin);
    SetRanges();
}

void TzdPreviewWorkspace::SetRanges()
{
    const QSize ranges = m_pageList.Ranges();
    SetHorzPage(viewport()->width());
    SetVertPage(viewport()->height());
    SetHorzRange(ranges.width());
    SetVertRange(ranges.height());
    // Positions are set again to their own values so the scroll window applies them against the
    // new ranges.
    SetHorzPosition(HorzPosition());
    SetVertPosition(VertPosition());
}

plat::TRect TzdPreviewWorkspace::PageBounds(int index) const
{
    return m_pageList.GetPageBounds(index, viewport()->width(), m_rightToLeft, m_zoom);
}

int TzdPreviewWorkspace::PageAt(QPoint p) const
{
    // Converts a viewport point to content coordinates by adding the scroll positions. Callers
    // treat a negative result as no page.
    return m_pageList.FindPage(p.y() + VertPosition(), p.x() + HorzPosition());
}

void TzdPreviewWorkspace::SetPageNo(int N, bool scroll)
{
    m_pageNo = N;
    // Scrolls only when asked, when not suppressed by m_noScroll, and only for a valid page.
    // Example: a page whose top is at 1200 puts the vertical position at 1190.
    if (scroll && !m_noScroll && N > 0 && N <= m_pageList.Count())
        SetVertPosition(PageBounds(N - 1).Top - kPageTopGap);
    viewport()->update();
}

void TzdPreviewWorkspace::PaintContent(QPainter& painter)
{
    const QRect all = viewport()->rect();
    // While locked, or with nothing to show, only the background is painted.
    if (m_locked || !m_pages || m_pageList.Count() == 0) {
        painter.fillRect(all, plat::ToQColor(BackColor));
        return;
    }
    paintPages(painter, all);
}

namespace {

// The part of a page's rectangle that the page's sheet covers: its last row
// is left to the background.
QRect sheet(const QRect& page) { return page.adjusted(0, 0, 0, -1); }

} // namespace

void TzdPreviewWorkspace::paintPages(QPainter& painter, const QRect& clip)
{
    const int hpos = HorzPosition(), vpos = VertPosition();
    // FindPage may return -1 at the start of an empty or short list; the max keeps the window's
    // first index at 0 or above.
    const int first = std::max(0, m_pageList.FindPage(vpos) - kPagesBefore);
    const int last = std::min(m_pageList.Count() - 1, std::max(0, m_pageList.FindPage(vpos)) + kPagesAfter);
    std::vector<std::pair<int, QRect>> visible;
    // The background is the clip less every visible sheet, so the fill below never paints over a
    // page.
    QRegion background(clip);
    for (int i = first; i <= last; ++i) {
        const QRect r = qrect(PageBounds(i)).translated(-hpos, -vpos);
        if (r.intersects(clip)) {
            visible.emplace_back(i, r);
            background -= sheet(r);
        }
    }
    painter.save();
    painter.setClipRegion(background);
    painter.fillRect(clip, plat::ToQColor(BackColor));
    painter.restore();

    if (m_pageNo > 0 && m_pageNo <= m_pageList.Count()) {
        const QRect r = qrect(PageBounds(m_pageNo - 1)).translated(-hpos, -vpos);
        // The active frame is a 2-pixel ring lying 2 to 3 pixels outside the page, with a 1-pixel
        // gap between ring and page.
        QRegion frame(r.adjusted(-3, -3, 3, 3));
        frame -= QRegion(r.adjusted(-1, -1, 1, 1));
        painter.save();
        painter.setClipRegion(frame);
        painter.fillRect(r.adjusted(-3, -3, 3, 3), plat::ToQColor(ActiveFrameColor));
        painter.restore();
    }

    const zd::PreviewSearch& search = zd::previewSearch();
    for (const auto& [index, r] : visible) {
        painter.save();
        painter.setPen(plat::ToQColor(FrameColor));
        painter.setBrush(Qt::white);
        // The outline spans the sheet, whose last row belongs to the background; hence the height
        // minus 2.
        painter.drawRect(r.left(), r.top(), r.width() - 1, r.height() - 2);
        {
            // What lies beyond the sheet is not drawn, as on paper: every
            // pixel outside it is the background's, whichever part of the
            // area is painted.
            plat::TCanvas canvas;
            canvas.SetPainter(&painter);
            canvas.IntersectClipRect(plat::TRect::fromQRect(sheet(r)));
            try {
                // Both zoom factors are the area's zoom; the page origin is in viewport
                // coordinates.
                m_pages->DrawPage(index, &canvas, m_zoom, m_zoom, r.left(), r.top());
            } catch (const plat::Exception&) {
                // A page that cannot be rebuilt stays blank; painting goes on.
            }
        }
        painter.restore();
        // The found text is shown inverted in both areas, each on its own
        // search page.
        if (search.Highlight && index == FindPage) {
            const plat::TRect& h = search.HighlightRect;
            // The highlight is widened by one pixel on each side and by one pixel at the bottom,
            // around the found text's rectangle scaled by zoom.
            const QRect hr(r.left() + roundHalfEven(h.Left * m_zoom) - 1, r.top() + roundHalfEven(h.Top * m_zoom),
                           roundHalfEven((h.Right - h.Left) * m_zoom) + 2,
                           roundHalfEven((h.Bottom - h.Top) * m_zoom) + 1);
            painter.save();
            // XOR with white inverts what lies under it, so the text stays readable on any colour.
            painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            painter.fillRect(hr, Qt::white);
            painter.restore();
        }
        if (m_thumbnail) {
            painter.save();
            QFont font(QStringLiteral("Arial"));
            font.setPointSize(8);
            painter.setFont(font);
            // Thumbnail labels show the 1-based page number with a blank on each side.
            const QString text = QStringLiteral(" %1 ").arg(index + 1);
            const QRect tr = painter.fontMetrics().boundingRect(text).translated(r.left() + 1, r.top() + 1);
            const QRect box(r.left() + 1, r.top() + 1, tr.width(), painter.fontMetrics().height());
            painter.fillRect(box, plat::ToQColor(BackColor));
            painter.setPen(Qt::white);
            painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);
            painter.restore();
        }
    }
}

void TzdPreviewWorkspace::HorzPositionChanged()
{
    // Qt's scroll moves the pixels already drawn, so only the strip that comes into view is
    // repainted. Example: moving from 100 to 140 scrolls by −40.
    const int dx = m_offsetX - HorzPosition();
    m_offsetX = HorzPosition();
    viewport()->scroll(dx, 0);
}

void TzdPreviewWorkspace::VertPositionChanged()
{
    const int dy = m_offsetY - VertPosition();
    m_offsetY = VertPosition();
    viewport()->scroll(0, dy);
    // Only vertical scrolling changes the current page.
    scrolled();
}

void TzdPreviewWorkspace::scrolled()
{
    // Thumbnails never change the current page by scrolling.
    if (m_thumbnail || m_pageList.Count() == 0)
        return;
    int page = m_pageList.FindPage(VertPosition());
    // Pages side by side share their row's position: the current page of
    // the row the view reached stays current.
    const int current = m_preview->PageNo() - 1;
    if (page >= 0 && current >= 0 && current < m_pageList.Count() &&
        m_pageList.Item(current).Top == m_pageList.Item(page).Top)
        page = current;
    // m_noScroll keeps the page change that follows from scrolling the view back to that page.
    const QScopedValueRollback guard(m_noScroll, true);
    m_preview->PageAreaChanged(this, page + 1);
    // Records how far into the current page the view now stands, for restorePagePosition.
    m_preview->notePagePosition();
}

void TzdPreviewWorkspace::resizeEvent(QResizeEvent* event)
{
    {
        // A view that grows or shrinks keeps the current page; the new
        // layout puts the view back on it.
        const QScopedValueRollback own(m_preview->m_ownScroll, true);
        // While the base class resizes, position changes neither change the current page nor
        // overwrite the noted offset.
        const QScopedValueRollback layingOut(m_preview->m_layingOut, true);
        TzdScrollWin::resizeEvent(event);
        SetHorzPage(viewport()->width());
        SetVertPage(viewport()->height());
    }
    // The pages are laid out for the room the area has now. The control
    // learns of its own new size before its areas do (a window that shows
    // hands its children their sizes after its own), so the control's size
    // alone lays them out for the room they had. A search goes on: a side
    // panel shown or hidden gives the area other room, not other pages.
    if (m_preview->PageCount() > 0)
        m_preview->layOutPages();
}

void TzdPreviewWorkspace::mousePressEvent(QMouseEvent* event)
{
    if (!m_thumbnail) {
        // The QPointer shows whether a handler deleted this area; after that no member may be
        // touched.
        const QPointer<TzdPreviewWorkspace> alive(this);
        if (m_preview->OnMouseDown)
            m_preview->OnMouseDown(event);
        if (alive)
            m_preview->controlMouseDown(event);
        if (!alive) // a handler freed the preview
            return;
    }
    setFocus();
    // Hand scrolling starts only on a left press in the main area, with pages present and not
    // locked.
    if (event->button() == Qt::LeftButton && m_pageList.Count() > 0 && !m_locked && !m_thumbnail) {
        m_handScrolling = true;
        m_lastPoint = event->position().toPoint();
    }
}

void TzdPreviewWorkspace::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (m_handScrolling) {
        // Moves the content along with the pointer. Example: dragging 15 pixels down lowers the
        // vertical position by 15.
        const QPoint d = p - m_lastPoint;
        m_lastPoint = p;
        SetHorzPosition(HorzPosition() - d.x());
        SetVertPosition(VertPosition() - d.y());
        return;
    }
    if (!m_thumbnail)
        mouseOverPage(p, 2, Qt::NoButton, event->modifiers());
}

void TzdPreviewWorkspace::mouseOverPage(QPoint p, quint8 kind, Qt::MouseButton button, Qt::KeyboardModifiers mods)
{
    if (m_locked || !m_pages)
        return;
    // The hand cursor stays unless HandleMouseAt sets another one for an object under the pointer.
    plat::TCursor cursor = kPreviewHandCursor;
    const int page = PageAt(p);
    if (page >= 0) {
        const plat::TRect r = PageBounds(page);
        // The kind comes from the caller: 2 for moves, 3 for every handled release, then 0 for a
        // single click or 1 for a double click. The page's origin is passed in viewport
        // coordinates.
        m_pages->HandleMouseAt(page, p.x(), p.y(), buttonOf(button), shiftOf(mods, button), m_zoom,
                               r.Left - HorzPosition(), r.Top - VertPosition(), cursor, kind);
    }
    viewport()->setCursor(shapeOf(cursor));
}

void TzdPreviewWorkspace::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_thumbnail) {
        const QPointer<TzdPreviewWorkspace> alive(this);
        plat::Application().Guard([&] {
            if (m_preview->OnClick)
                m_preview->OnClick();
        });
        if (alive)
            m_preview->controlClicked();
        if (!alive)
            return;
    }
    plat::Application().Guard([&] {
        m_handScrolling = false;
        QPoint p = event->position().toPoint();
        int page = PageAt(p);
        // For right-to-left layouts the x position is mirrored. Example: viewport width 800,
        // scroll 0, x 100 searches at x 700.
        if (m_rightToLeft)
            page = m_pageList.FindPage(p.y() + VertPosition(), viewport()->width() - HorzPosition() - p.x());
        if (page >= 0) {
            // A click in the main area makes the page current without scrolling the main area. A
            // thumbnail click leaves that flag off, so the main area scrolls to the page.
            const QScopedValueRollback guard(m_noScroll, !m_thumbnail);
            m_preview->SetPageNo(page + 1);
        }
        if (m_thumbnail)
            return;
        if (event->button() == Qt::RightButton) {
            // The context menu has the right button when there is one.
            TzdPreviewForm* window = m_preview->PreviewWindow();
            // The right button reaches the page objects only when nothing else takes it. In a
            // window, that means no ActionsContextMenu policy and no RightMenu; without a window,
            // no PopupMenu.
            const bool pass = window ? window->contextMenuPolicy() != Qt::ActionsContextMenu && !window->RightMenu
                                     : m_preview->PopupMenu == nullptr;
            if (!pass)
                return;
        }
        mouseOverPage(p, 3, event->button(), event->modifiers());
        // A second release within the double-click interval counts as a double click. The timer is
        // invalidated then, so a third release counts as a single click again.
        if (!m_lastClick.isValid() || m_lastClick.elapsed() > QApplication::doubleClickInterval()) {
            m_lastClick.start();
            mouseOverPage(p, 0, event->button(), event->modifiers());
        } else {
            m_lastClick.invalidate();
            mouseOverPage(p, 1, event->button(), event->modifiers());
        }
    });
}

void TzdPreviewWorkspace::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!m_thumbnail) {
        const QPointer<TzdPreviewWorkspace> alive(this);
        if (m_preview->OnDblClick)
            m_preview->OnDblClick();
        if (alive)
            m_preview->controlDblClicked();
        if (!alive)
            return;
    }
    // Qt sends a double-click event in place of the second press; passing it on starts hand
    // scrolling and takes focus as a press does.
    mousePressEvent(event);
}

void TzdPreviewWorkspace::keyPressEvent(QKeyEvent* event)
{
    // The preview's keys come first; unhandled keys fall back to the scroll window.
    if (!m_preview->HandleKey(event->key(), event->modifiers()))
        TzdScrollWin::keyPressEvent(event);
}

void TzdPreviewWorkspace::wheelEvent(QWheelEvent* event)
{
    const QPoint d = event->angleDelta();
    // Only a purely horizontal delta scrolls horizontally; with Ctrl the wheel zooms instead.
    const bool horizontal = d.y() == 0 && d.x() != 0;
    m_preview->WheelScroll(horizontal ? d.x() : d.y(), horizontal, event->modifiers() & Qt::ControlModifier);
    event->accept();
}

bool TzdPreviewWorkspace::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && !m_thumbnail) {
        if (m_preview->ShowHintNow())
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), m_preview->HintText(), viewport());
        else
            QToolTip::hideText();
        // Tooltip events are consumed whether or not a hint is shown.
        return true;
    }
    return TzdScrollWin::viewportEvent(event);
}

// ---------------------------------------------------------------------------
// The control

namespace {
// Every preview widget alive, which a freed report tells to forget it.
std::vector<TzdPreview*>& livePreviews()
{
    // ReportGoing walks this list.
    static std::vector<TzdPreview*> previews;
    return previews;
}

void reportGoing(zd::ReportDocument* Report, TzdCustomPreviewPages* OwnPages)
{
    // Every widget installs this function as zdReportGoing, so one call reaches all live previews.
    TzdPreview::ReportGoing(Report ? Report->Report() : nullptr, OwnPages);
}
} // namespace

TzdPreview::TzdPreview(QWidget* parent) : TzdPreview(ForControl{}, parent)
{
    // The control makes itself known to this widget.
    new zd::script::TzdPreview(nullptr, this);
}

TzdPreview::TzdPreview(ForControl, QWidget* parent) : QWidget(parent)
{
    livePreviews().push_back(this);
    zdReportGoing = &reportGoing;
    setObjectName(QStringLiteral("Preview"));
    resize(100, 100);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_tabStrip = new TzdPreviewTabStrip(this);
    m_tabStrip->setObjectName(QStringLiteral("TabStrip"));
    m_tabStrip->setFixedHeight(22);
    m_tabStrip->hide();
    // The filter catches presses on a tab's close glyph before the strip handles them.
    m_tabStrip->installEventFilter(this);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("Splitter"));
    m_splitter->setHandleWidth(4);
    m_splitter->setChildrenCollapsible(false);
    m_outline = new QTreeWidget(m_splitter);
    m_outline->setObjectName(QStringLiteral("OutlineTree"));
    m_outline->setHeaderHidden(true);
    m_outline->setFrameShape(QFrame::NoFrame);
    m_outline->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* collapse = new QAction(zdGetResText(601), m_outline);
    collapse->setObjectName(QStringLiteral("CollapseAllMI"));
    connect(collapse, &QAction::triggered, this, [this] {
        m_outline->collapseAll();
        m_workspace->setFocus();
    });
    auto* expand = new QAction(zdGetResText(600), m_outline);
    expand->setObjectName(QStringLiteral("ExpandAllMI"));
    connect(expand, &QAction::triggered, this, [this] {
        m_outline->expandAll();
        if (m_outline->topLevelItemCount() > 0)
            m_outline->scrollToItem(m_outline->topLevelItem(0));
        m_workspace->setFocus();
    });
    m_outline->addActions({collapse, expand});
    connect(m_outline, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { outlineClicked(item); });
    m_thumbnail = new TzdPreviewWorkspace(this, true);
    m_splitter->addWidget(m_thumbnail);
    m_thumbnail->hide();
    m_workspace = new TzdPreviewWorkspace(this, false);
    m_splitter->addWidget(m_workspace);
    m_findForm = new TzdSearchForm(m_splitter);
    m_findForm->hide();
    m_findForm->OnToggle = [this] {
        plat::Application().Guard([this] { ToggleFind(); });
        m_workspace->setFocus();
    };
    connect(m_findForm->btnFind, &QPushButton::clicked, this, [this] { plat::Application().Guard([this] { Find(); }); });
    connect(m_findForm->trvFind, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { plat::Application().Guard([&] { ResultChosen(item); }); });
    // After layoutSides the order is thumbnails, outline, page area, find panel, so index 2 is the
    // page area and it takes any extra width.
    m_splitter->setStretchFactor(2, 1);
    // A side panel dragged wider or narrower changes the room of the pages:
    // a zoom worked out from it is worked out anew, the current page kept.
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] { UpdatePages(); });
    layout->addWidget(m_tabStrip);
    layout->addWidget(m_splitter, 1);
    connect(m_tabStrip, &QTabBar::tabBarClicked, this, [this](int i) { plat::Application().Guard([&] { tabClicked(i); }); });

    // The panel is not part of the layout. ShowMessagePanel places it over the pages.
    m_messagePanel = new QFrame(this);
    m_messagePanel->setObjectName(QStringLiteral("MessagePanel"));
    static_cast<QFrame*>(m_messagePanel)->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_messagePanel->setAutoFillBackground(true);
    m_messageLabel = new QLabel(m_messagePanel);
    m_messageLabel->setObjectName(QStringLiteral("MessageL"));
    m_messageLabel->setGeometry(4, 20, 255, 20);
    m_messageLabel->setAlignment(Qt::AlignCenter);
    m_messagePanel->hide();
    m_tabs = std::make_unique<TzdPreviewTabs>(this);
    layoutSides();
    // The control's focus is the page area's.
    setFocusProxy(m_workspace);
    m_workspace->setFocus();
}

void TzdPreview::ReleaseReportLink()
{
    TzdCustomPreview* service = m_service;
    // The report's preview is cleared only if it still names this control; the control's own
    // report fields are cleared in every case.
    if (!service || !service->Report)
        return;
    TzdReport* report = service->Report->Report();
    if (report && report->Preview() == service)
        report->SetPreview(nullptr);
    service->Report = nullptr;
    service->ActivePreviewPages = nullptr;
    service->PreviewForm = nullptr;
}

void TzdPreview::RelinkReport(TzdReport* Report)
{
    // m_detaching makes AttachReport return at once, so the report's attach callback cannot add or
    // switch tabs here.
    if (!Report || m_detaching)
        return;
    // Detaching: the report's attach call back must not switch tabs.
    const QScopedValueRollback guard(m_detaching, true);
    Report->SetPreview(m_service);
}

void TzdPreview::UnlinkReport(TzdReport* Report)
{
    TzdCustomPreview* service = m_service;
    if (!Report || !service || Report->Preview() != service)
        return;
    // SetPreview(nullptr) may clear the control's shown report and pages. When the unlinked report
    // is not the one shown, the saved values are put back.
    zd::ReportDocument* shown = service->Report;
    TzdCustomPreviewPages* pages = service->ActivePreviewPages;
    Report->SetPreview(nullptr);
    if (shown != Report) {
        service->Report = shown;
        service->ActivePreviewPages = pages;
    }
}

void TzdPreview::controlClicked()
{
    if (m_service)
        m_service->Click();
}

void TzdPreview::controlDblClicked()
{
    // The script's double-click handler runs through the control's guarded call.
    if (zd::script::TzdPreview* c = m_service)
        c->guarded([c] { c->OnDblClick(c); });
}

void TzdPreview::controlMouseDown(QMouseEvent* event)
{
    zd::script::TzdPreview* c = m_service;
    if (!c)
        return;
    const QPoint p = event->position().toPoint();
    // The pressed button is added to the held buttons for the shift state.
    const plat::TShiftState shift = shiftOf(event->modifiers(), event->buttons() | event->button());
    c->guarded([&] { c->OnMouseDown(c, buttonOf(event->button()), shift, p.x(), p.y()); });
}

void TzdPreview::detachAll()
{
    // Runs at most once. m_detaching stays set afterwards, so forgetReport and AttachReport ignore
    // every later call.
    if (m_detaching)
        return;
    // The report forgets the control, the first tab keeps its own pages,
    // the detail tabs go; the reports of the tabs let go of the control.
    ReleaseReportLink();
    m_detaching = true;
    // The store's link to this widget is cleared only if it still points here.
    if (m_pages)
        if (auto* store = dynamic_cast<TzdPreviewPages*>(m_pages))
            if (store->Link == this)
                store->Link = nullptr;
    m_tabs->DeleteAllButFirst();
    m_tabs->Clear();
    m_running = false;
}

void TzdPreview::controlGoing()
{
    // While the control is whole; the widget goes right after.
    detachAll();
    // With m_service null, the widget's destructor does not delete the control that is already
    // being destroyed.
    m_service = nullptr;
}

TzdPreview::~TzdPreview()
{
    // A widget freed with its Qt parent still has its control. It tells the control first, so the
    // control's destructor skips the widget, and then deletes it.
    detachAll();
    // A widget freed with its Qt parent takes its control along.
    if (zd::script::TzdPreview* control = std::exchange(m_service, nullptr)) {
        control->widgetGoing();
        delete control;
    }
    auto& live = livePreviews();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

TzdPreview* TzdPreview::Of(const TzdCustomPreview* Control)
{
    const auto* control = dynamic_cast<const zd::script::TzdPreview*>(Control);
    // Null for any control that is not this preview class.
    return control ? control->Preview() : nullptr;
}

void TzdPreview::ReportGoing(TzdReport* Report, TzdCustomPreviewPages* OwnPages)
{
    // A copy: forgetting may free detail reports, which tell the previews
    // again.
    const std::vector<TzdPreview*> live = livePreviews();
    for (TzdPreview* p : live)
        if (std::find(livePreviews().begin(), livePreviews().end(), p) != livePreviews().end())
            p->forgetReport(Report, OwnPages);
}

void TzdPreview::forgetReport(TzdReport* Report, TzdCustomPreviewPages* OwnPages)
{
    // A preview that is going clears its tabs itself.
    if (m_detaching)
        return;
    // The shown pages go first: they may belong to a tab that closes below.
    const bool shown = (Report && m_report == Report) || (OwnPages && m_pages == OwnPages);
    // The shown pages are dropped before the tabs, because the tab that owns them may close.
    if (shown)
        SetPages(nullptr);
    if (Report || OwnPages)
        m_tabs->ForgetReport(Report, OwnPages);
    // Unless another tab is shown now, nothing is.
    if (shown && (m_report == Report || !m_pages)) {
        m_report = nullptr;
        m_attached = m_tabs->Count() > 0;
        m_running = false;
        m_workspace->PageList().Clear();
        m_thumbnail->PageList().Clear();
        m_workspace->SetRanges();
        m_pageNo = 0;
        RepaintPreview();
        updateWindowControls();
    }
    if (m_service && Report && m_service->Report == Report) {
        m_service->Report = nullptr;
        m_service->ActivePreviewPages = nullptr;
    }
}

// The getters read the main area; the setters below give both areas the same colour.
plat::TColor TzdPreview::ActiveFrameColor() const { return m_workspace->ActiveFrameColor; }
plat::TColor TzdPreview::BackColor() const { return m_workspace->BackColor; }
plat::TColor TzdPreview::FrameColor() const { return m_workspace->FrameColor; }

void TzdPreview::SetActiveFrameColor(plat::TColor value)
{
    m_workspace->ActiveFrameColor = m_thumbnail->ActiveFrameColor = value;
    RepaintPreview();
}

void TzdPreview::SetBackColor(plat::TColor value)
{
    m_workspace->BackColor = m_thumbnail->BackColor = value;
    RepaintPreview();
}

void TzdPreview::SetFrameColor(plat::TColor value)
{
    m_workspace->FrameColor = m_thumbnail->FrameColor = value;
    RepaintPreview();
}

void TzdPreview::SetOutlineColor(plat::TColor value)
{
    m_outlineColor = value;
    QPalette palette = m_outline->palette();
    // The outline's background is its palette's Base colour.
    palette.setColor(QPalette::Base, plat::ToQColor(value));
    m_outline->setPalette(palette);
}

// isHidden reflects the panel's own visibility, so the answer holds even while the control itself
// is not shown.
bool TzdPreview::OutlineVisible() const { return !m_outline->isHidden(); }
bool TzdPreview::ThumbnailVisible() const { return !m_thumbnail->isHidden(); }
bool TzdPreview::FindFmVisible() const { return !m_findForm->isHidden(); }

void TzdPreview::SetOutlineVisible(bool value)
{
    const bool changed = value != OutlineVisible();
    m_outline->setVisible(value);
    // The outline and the thumbnails share the start side; showing one hides the other.
    if (value)
        m_thumbnail->hide();
    layoutSides();
    if (changed)
        UpdatePages();
}

void TzdPreview::SetThumbnailVisible(bool value)
{
    const bool changed = value != ThumbnailVisible();
    m_thumbnail->setVisible(value);
    if (value) {
        m_outline->hide();
        m_thumbnail->SetRanges();
    }
    layoutSides();
    if (changed)
        UpdatePages();
}

void TzdPreview::SetFindFmVisible(bool value)
{
    if (value == FindFmVisible())
        return;
    // Unlike the outline, the find panel does not invalidate the search: layOutPages is used, not
    // UpdatePages.
    m_findForm->setVisible(value);
    layoutSides();
    // The panel takes its room from the pages, as the thumbnails do; the
    // search it started goes on without it (F3).
    layOutPages();
    findPanelShown(value);
}

void TzdPreview::SetOutlineWidth(int value)
{
    // The same width is used for the outline, the thumbnails and the find panel's minimum.
    m_outlineWidth = sideWidth(value);
    layoutSides();
    UpdatePages();
}

void TzdPreview::layoutSides()
{
    // The outline and the thumbnails stand at the start, the find panel at
    // the end. In a control that reads right to left the splitter itself
    // lays them out from the right; the page area's own right-to-left flag
    // moves only the pages.
    m_splitter->insertWidget(0, m_outline);
    m_splitter->insertWidget(0, m_thumbnail);
    m_splitter->insertWidget(3, m_findForm);
    // The find panel is at least as wide as its options need in the
    // desktop's font, so that none of them is cut.
    const int findWidth = std::max(m_outlineWidth, m_findForm->sizeHint().width());
    QList<int> sizes;
    for (int i = 0; i < m_splitter->count(); ++i) {
        QWidget* w = m_splitter->widget(i);
        sizes << (w == m_workspace  ? std::max(1, width() - m_outlineWidth - findWidth)
                  : w == m_findForm ? findWidth
                                    : m_outlineWidth);
    }
    m_splitter->setSizes(sizes);
    if (m_window)
        m_window->SidePanelsChanged();
}

int TzdPreview::PageCount() const
{
    // Without pages the count is 0, which most commands treat as nothing to do.
    return m_pages ? m_pages->GetPageCount() : 0;
}

TzdPreviewButtons TzdPreview::Buttons() const
{
    if (m_report)
        return m_report->PreviewOptions()->Buttons;
    // Without a report the buttons are those of default preview options.
    TzdPreviewOptions defaults;
    return defaults.Buttons;
}

void TzdPreview::SetPages(TzdCustomPreviewPages* Pages)
{
    // A previous store stops linking here only if it still points at this widget.
    if (m_pages && m_pages != Pages)
        if (auto* store = dynamic_cast<TzdPreviewPages*>(m_pages))
            if (store->Link == this)
                store->Link = nullptr;
    m_pages = Pages;
    if (auto* store = dynamic_cast<TzdPreviewPages*>(Pages))
        store->Link = this;
    // The cached page drawn for the search belongs to the old pages, so it is discarded.
    m_findMetafile.reset();
    m_findPageCached = -1;
    m_workspace->SetPreviewPages(Pages);
    m_thumbnail->SetPreviewPages(Pages);
}

void TzdPreview::SetReportAndPages(TzdReport* Report, TzdCustomPreviewPages* Pages)
{
    m_report = Report;
    SetPages(Pages);
}

// --- the report's calls

bool TzdPreview::AttachReport(TzdReport* Report, TzdCustomPreviewPages* Pages)
{
    // Returns true only when the report is shown directly. Once attached with EachReportInTab, a
    // known report with the same pages switches to its tab and any other report adds one; both
    // return false. An attached control without tabs mode takes the new report into its first tab.
    // The first attach also reads zoom, outline and thumbnail settings from the report's preview
    // options.
    if (m_detaching)
        return false;
    if (m_attached && EachReportInTab) {
        QString name = Report && !Report->FileName.isEmpty() ? QFileInfo(Report->FileName).fileName() : QString();
        if (name.isEmpty() && Report)
            name = Report->ReportOptions()->Name;
        for (int i = 0; i < m_tabs->Count(); ++i)
            if (m_tabs->Item(i).Report == Report && m_tabs->Item(i).PreviewPages == Pages) {
                m_tabStrip->setCurrentIndex(i);
                m_tabs->SwitchTab(i);
                return false;
            }
        m_tabs->AddTab(Report, Pages, name, {}, false, name);
        return false;
    }
    m_report = Report;
    SetPages(Pages);
    ClearHighlight();
    m_workspace->FindPage = 0;
    zd::previewSearch().LastRecord = -1;
    m_found = false;
    if (m_attached) {
        if (m_tabs->Count() > 0) {
            m_tabs->Item(0).Report = Report;
            m_tabs->Item(0).PreviewPages = Pages;
            m_tabStrip->setCurrentIndex(0);
            m_tabs->SwitchTab(0);
        }
        return true;
    }
    if (Report) {
        TzdPreviewOptions* options = Report->PreviewOptions();
        m_zoomMode = options->ZoomMode;
        // Only the default mode takes the stored zoom; the other modes work it out in layOutPages.
        if (m_zoomMode == zmDefault)
            m_zoom = options->Zoom;
        QString name = Report->FileName.isEmpty() ? Report->ReportOptions()->Name
                                                  : QFileInfo(Report->FileName).fileName();
        m_tabs->AddTab(Report, Pages, name, {}, false, name);
        m_outlineWidth = sideWidth(options->OutlineWidth);
        SetOutlineVisible(options->OutlineVisible);
        SetThumbnailVisible(options->ThumbnailVisible);
    } else {
        // Pages shown without a report still get one unnamed tab.
        m_tabs->AddTab(nullptr, Pages, {}, {}, false, {});
    }
    m_attached = true;
    UpdatePages();
    UpdateOutline();
    SetPageNo(1);
    return true;
}

int TzdPreview::CloseTabsOf(TzdCustomPreviewPages* Pages)
{
    // Shown pages that go are no longer shown.
    forgetReport(nullptr, Pages);
    if (m_tabs->Count() == 0)
        m_attached = false;
    return m_tabs->Count();
}

void TzdPreview::DetachReport()
{
    SetPages(nullptr);
    m_report = nullptr;
    m_tabs->Clear();
    m_attached = false;
    m_pageNo = 0;
    m_workspace->PageList().Clear();
    m_thumbnail->PageList().Clear();
    m_workspace->SetRanges();
    RepaintPreview();
}

void TzdPreview::Lock()
{
    m_locked = true;
    // While locked, both areas paint only the background and ignore the mouse over pages.
    m_workspace->SetLocked(true);
    m_thumbnail->SetLocked(true);
}

void TzdPreview::Unlock()
{
    m_messagePanel->hide();
    m_locked = false;
    m_workspace->SetLocked(false);
    m_thumbnail->SetLocked(false);
    UpdatePages();
    RepaintPreview();
}

void TzdPreview::PrepareStarted()
{
    // What the status bar says of the object under the pointer goes with
    // the pages that held it, also when they are only built again.
    if (m_window) {
        m_window->SetMessage({}, false);
        m_window->SetMessage({}, true);
    }
    // While Reprepare runs, the old pages, the drill list and the run state are left alone.
    if (m_refreshing)
        return;
    ClearPages();
    ToggledDrillNames().clear();
    m_running = true;
    updateWindowControls();
}

void TzdPreview::PageAdded(int PageIndex)
{
    if (m_refreshing) {
        if (OnPageChanged)
            OnPageChanged(this, m_pageNo);
        return;
    }
    // With no engine, every page counts as final.
    const bool finalPass = !m_pages || !m_pages->Engine || m_pages->Engine->FinalPass;
    // The first 50 pages are added to the page list one at a time as they arrive. Later ones come
    // in batches through FillPageList.
    if (finalPass && PageIndex < 50 && m_pages) {
        const QScopedValueRollback layingOut(m_layingOut, true);
        m_workspace->PageList().AddPage(m_pages->GetPageSize(PageIndex), m_workspace->Zoom());
        m_workspace->CalcPages();
    }
    if (PageIndex == 0) {
        SetPageNo(1);
        if (finalPass)
            UpdatePages();
        if (m_window)
            m_window->SetCloseCaption(zdGetResources()->GetText(QStringLiteral("clCancel")));
        m_progressTimer.start();
    } else if (PageIndex == 1) {
        const qint64 ms = m_progressTimer.isValid() ? m_progressTimer.elapsed() : 0;
        // The refresh interval follows the time between the first two pages. Under 5 ms refreshes
        // every 50 pages, under 10 ms every 20, otherwise every 5. Example: 3 ms gives every 50
        // pages.
        m_progressInterval = ms < 5 ? 50 : ms < 10 ? 20 : 5;
        SetPageNo(1);
        if (finalPass)
            UpdatePages();
    } else if (PageIndex % m_progressInterval == 0) {
        if (OnPageChanged)
            OnPageChanged(this, m_pageNo);
        if (finalPass) {
            const QScopedValueRollback layingOut(m_layingOut, true);
            m_workspace->FillPageList();
            m_workspace->CalcPages();
        }
    }
    // Lets pending events run between pages, so the view repaints while the report is prepared.
    plat::Application().ProcessMessages();
}

void TzdPreview::PrepareFinished()
{
    if (m_refreshing)
        return;
    m_running = false;
    // A double pass stopped in its first pass leaves none of the pages it
    // had shown: the page number follows the pages there are.
    if (m_pageNo > PageCount())
        SetPageNo(m_pageNo);
    if (OnPageChanged)
        OnPageChanged(this, m_pageNo);
    UpdatePages();
    UpdateOutline();
    if (m_window) {
        m_window->SetCloseCaption(zdGetResources()->GetText(QStringLiteral("clClose")));
        m_window->SetMessage({}, false);
    }
    updateWindowControls();
}

// --- navigation

void TzdPreview::FirstPage() { SetPageNo(1); }
void TzdPreview::PriorPage() { SetPageNo(m_pageNo - 1); }
void TzdPreview::NextPage() { SetPageNo(m_pageNo + 1); }
void TzdPreview::LastPage() { SetPageNo(PageCount()); }

void TzdPreview::SetPageNo(int N)
{
    const int count = PageCount();
    // Clamped below first, then above. With no pages the result is 0. Example: 10 pages and N 12
    // gives 10.
    if (N < 1)
        N = 1;
    if (N > count)
        N = count;
    m_pageNo = N;
    if (m_pages)
        m_pages->ShownPageNo = N;
    {
        const QScopedValueRollback own(m_ownScroll, true);
        m_workspace->SetPageNo(N, true);
        m_thumbnail->SetPageNo(N, true);
    }
    // A page gone to stands at the top of the view, also when the view
    // cannot bring it there yet (a later, larger view can).
    if (m_workspace->NoScroll())
        notePagePosition();
    else
        m_pageOffset = 0;
    if (OnPageChanged)
        OnPageChanged(this, N);
}

void TzdPreview::setPageNoInPlace(int N)
{
    // Makes N current without scrolling the main area; the thumbnails still scroll.
    const bool was = m_workspace->NoScroll();
    m_workspace->SetNoScroll(true);
    SetPageNo(N);
    m_workspace->SetNoScroll(was);
}

void TzdPreview::notePagePosition()
{
    if (m_layingOut || m_locked || m_pageNo < 1 || m_pageNo > m_workspace->PageList().Count())
        return;
    const long double zoom = m_workspace->Zoom();
    if (zoom <= 0)
        return;
    // The offset is kept in unzoomed units. Example: view at 1250, page top 1200, gap 10 gives 60
    // pixels, stored as 40 at zoom 1.5.
    const int offset = m_workspace->VertPosition() - (m_workspace->PageBounds(m_pageNo - 1).Top - kPageTopGap);
    m_pageOffset = offset / zoom;
}

void TzdPreview::restorePagePosition()
{
    if (m_pageNo < 1 || m_pageNo > m_workspace->PageList().Count())
        return;
    const QScopedValueRollback own(m_ownScroll, true);
    const QScopedValueRollback layingOut(m_layingOut, true);
    const int top = m_workspace->PageBounds(m_pageNo - 1).Top - kPageTopGap;
    // The inverse of notePagePosition. Example: new top 2400, offset 40 at zoom 2 gives 2390 + 80
    // = 2470.
    m_workspace->SetVertPosition(top + int(std::lround(m_pageOffset * m_workspace->Zoom())));
}

void TzdPreview::PageAreaChanged(TzdPreviewWorkspace*, int page)
{
    if (m_locked || m_ownScroll)
        return;
    // A pinned page overrides the page the scroll reached.
    SetPageNo(m_pinnedPage > 0 ? m_pinnedPage : page);
}

void TzdPreview::ScrollToPosition(int Page, int Top)
{
    const int count = PageCount();
    // A page number outside the range is clamped; with no pages, 1 exceeds the count and nothing
    // happens.
    Page = std::clamp(Page, 1, std::max(1, count));
    if (!m_pages || Page > count)
        return;
    const plat::TRect r = m_workspace->PageBounds(Page - 1);
    int position = r.Top - kPageTopGap;
    if (Top != 0) {
        TzdReportPage* page = m_pages->GetPage(Page - 1);
        if (!page)
            return;
        // A nonzero Top is measured from the page's top margin, converted through zd01cm, and then
        // scaled by zoom.
        position += roundHalfEven((page->TopMargin * zd01cm + Top) * m_zoom);
    }
    {
        const QScopedValueRollback own(m_ownScroll, true);
        m_workspace->SetVertPosition(position);
    }
    // The page scrolled to is the one gone to, wherever the view stops.
    if (Page != m_pageNo)
        setPageNoInPlace(Page);
    // The place asked for is kept, also where the view stopped short of it.
    if (m_workspace->Zoom() > 0)
        m_pageOffset = (position - (r.Top - kPageTopGap)) / m_workspace->Zoom();
}

void TzdPreview::WheelScroll(int Delta, bool Horizontal, bool ZoomKey)
{
    if (ZoomKey) {
        SetZoom(zd::WheelZoom(m_zoom, Delta));
        return;
    }
    // A positive delta scrolls up by 20 pixels, a negative one down by 20.
    const int step = -(Delta > 0 ? 1 : Delta < 0 ? -1 : 0) * kWheelStep;
    if (Horizontal)
        m_workspace->SetHorzPosition(m_workspace->HorzPosition() + step);
    else
        m_workspace->SetVertPosition(m_workspace->VertPosition() + step);
}

// --- zoom and layout

static std::vector<QSize> pageSizes(TzdCustomPreviewPages* pages)
{
    std::vector<QSize> sizes;
    const int count = pages ? pages->GetPageCount() : 0;
    sizes.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        sizes.push_back(pages->GetPageSize(i));
    return sizes;
}

void TzdPreview::SetZoom(long double Value)
{
    // An explicit zoom is clamped to what the pages allow and switches the mode to default zoom.
    m_zoom = zd::ClampZoom(Value, zd::MaxZoom(pageSizes(m_pages)));
    m_zoomMode = zmDefault;
    UpdatePages();
}

void TzdPreview::SetZoomMode(TzdZoomMode Mode)
{
    m_zoomMode = Mode;
    UpdatePages();
}

void TzdPreview::UpdatePages()
{
    if (m_locked || !m_pages || PageCount() == 0)
        return;
    // Unlike layOutPages, this also restarts the search: FindNext does nothing until Find runs
    // again.
    m_found = false;
    m_findMetafile.reset();
    m_findPageCached = -1;
    layOutPages();
}

void TzdPreview::layOutPages()
{
    if (m_locked || !m_pages || PageCount() == 0)
        return;
    // A new layout moves the view, not the current page.
    const QScopedValueRollback own(m_ownScroll, true);
    const QSize area = m_workspace->size();
    const int current = std::clamp(m_pageNo, 1, PageCount()) - 1;
    // Whole-page and page-width zoom are worked out from the current page's size and the main
    // area's size.
    if (m_zoomMode == zmWholePage)
        m_zoom = zd::WholePageZoom(m_pages->GetPageSize(current), area, scrollBarExtent(this), PageCount());
    else if (m_zoomMode == zmPageWidth)
        m_zoom = zd::PageWidthZoom(m_pages->GetPageSize(current), area, scrollBarExtent(this));
    // The layout never leaves the painter's coordinates, whatever the mode.
    const std::vector<QSize> sizes = pageSizes(m_pages);
    m_zoom = std::min(m_zoom, zd::MaxZoom(sizes));
    {
        const QScopedValueRollback layingOut(m_layingOut, true);
        m_workspace->SetZoom(m_zoom);
        m_thumbnail->SetZoom(kThumbnailZoom);
        m_workspace->FillPageList();
        m_workspace->CalcPages();
        // During preparation only the main area's list is rebuilt; the thumbnails catch up after
        // the run.
        if (!m_running) {
            m_thumbnail->FillPageList();
            m_thumbnail->CalcPages();
        }
    }
    // The pages moved: the current page stays where it stood in the view.
    restorePagePosition();
    if (!m_refreshing) {
        m_workspace->viewport()->update();
        m_thumbnail->viewport()->update();
    }
    if (m_window)
        m_window->ShowZoom(m_zoom);
    // In whole-page mode the current page is put at the top of the view.
    if (m_zoomMode == zmWholePage)
        ScrollToPosition(m_pageNo, 0);
}

void TzdPreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_messagePanel->isVisible())
        m_messagePanel->move((width() - kMessagePanelWidth) / 2, (height() - kMessagePanelHeight) / 3);
    // The page areas follow the new size and lay the pages out for it; the
    // search starts again, as after any new layout of the control.
    if (PageCount() > 0) {
        // The new layout is left to the page areas' own resize. Here only the search state is
        // reset.
        m_found = false;
        m_findMetafile.reset();
        m_findPageCached = -1;
    }
}

// --- outline

void TzdPreview::UpdateOutline()
{
    m_outline->clear();
    if (!m_pages)
        return;
    TzdCustomOutline* outline = m_pages->Outline();
    // outlineNodes walks the outline through a level cursor. Setting it to the root before and
    // after leaves the cursor where other users expect it.
    outline->LevelRoot();
    outlineNodes(nullptr);
    outline->LevelRoot();
    if (m_report && m_report->PreviewOptions()->OutlineExpand)
        m_outline->expandAll();
    if (m_outline->topLevelItemCount() > 0)
        m_outline->scrollToItem(m_outline->topLevelItem(0));
}

void TzdPreview::outlineNodes(QTreeWidgetItem* parent)
{
    TzdCustomOutline* outline = m_pages->Outline();
    const int count = outline->ItemCount();
    for (int i = 0; i < count; ++i) {
        QString text;
        int page = 0, top = 0;
        outline->ReadItem(i, text, page, top);
        auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_outline);
        node->setText(0, text);
        // Each node stores its 1-based page and its top, which outlineClicked passes to
        // ScrollToPosition.
        node->setData(0, Qt::UserRole, page + 1);
        node->setData(0, Qt::UserRole + 1, top);
        // Descends into item i's children, builds them under this node, and then climbs back for
        // the next sibling.
        outline->LevelInto(i);
        outlineNodes(node);
        outline->LevelUp();
    }
}

void TzdPreview::outlineClicked(QTreeWidgetItem* item)
{
    plat::Application().Guard([&] {
        const int page = item->data(0, Qt::UserRole).toInt();
        ScrollToPosition(page, item->data(0, Qt::UserRole + 1).toInt());
        // The clicked entry's page becomes current without moving the view from the place just
        // scrolled to.
        setPageNoInPlace(page);
        m_workspace->setFocus();
    });
}

// --- commands

bool TzdPreview::guarded(const std::function<void()>& body)
{
    // Printing and exporting let events run; the window must stay open
    // until they end.
    ++m_busy;
    // m_busy counts nested calls. Unlock runs on both paths, even when the caller never called
    // Lock, so the areas always end unlocked.
    try {
        body();
    } catch (...) {
        --m_busy;
        Unlock();
        throw;
    }
    --m_busy;
    Unlock();
    return true;
}

void TzdPreview::PrintPages()
{
    // Ignored while preparing, without pages, or while a print or export is still running.
    if (m_running || !m_pages || m_busy)
        return;
    m_pages->ShownPageNo = m_pageNo;
    guarded([&] { m_pages->Print(); });
}

void TzdPreview::ExportPages(TzdCustomExportFilter* Filter)
{
    if (m_running || !m_pages || !Filter || m_busy)
        return;
    m_pages->ShownPageNo = m_pageNo;
    guarded([&] { m_pages->Export(Filter); });
}

void TzdPreview::SaveToFile()
{
    // As its disabled button: a report without pages is not written over
    // a file (Ctrl+S still reaches here).
    if (m_running || !m_pages || m_pages->GetPageCount() == 0)
        return;
    plat::FileDialogRequest request;
    request.kind = plat::FileDialogRequest::Save;
    request.filter = zdGetResources()->GetText(QStringLiteral("clFP3files")) + QStringLiteral(" (*.zp3)|*.zp3");
    if (zdCompressorClass)
        request.filter += u'|' + zdGetResources()->GetText(QStringLiteral("clComprPreparedRepFilter"));
    request.defaultExt = QStringLiteral("zp3");
    request.options = plat::TOpenOptions{plat::ofNoChangeDir};
    const plat::FileDialogResult result = plat::Services().FileDialog(request);
    if (!result.accepted)
        return;
    RepaintPreview();
    if (m_report)
        m_report->ReportOptions()->Compressed = result.filterIndex == 2;
    QFileInfo info(result.FileName());
    // The extension is always .zp3. Example: "/data/out.tmp" is saved as "/data/out.zp3".
    SaveToFile(info.path() + u'/' + info.completeBaseName() + QStringLiteral(".zp3"));
}

void TzdPreview::SaveToFile(const QString& Name)
{
    if (m_running || !m_pages)
        return;
    // guarded unlocks again whether saving succeeds or throws.
    Lock();
    ShowMessagePanel(zdGetResources()->GetText(QStringLiteral("clSaving")));
    guarded([&] { m_pages->SaveToFile(Name); });
}

void TzdPreview::LoadFromFile()
{
    if (m_running || !m_pages)
        return;
    plat::FileDialogRequest request;
    request.kind = plat::FileDialogRequest::Open;
    request.filter = zdGetResources()->GetText(QStringLiteral("clFP3files")) + QStringLiteral(" (*.zp3)|*.zp3");
    request.options = plat::TOpenOptions{plat::ofHideReadOnly, plat::ofNoChangeDir};
    const plat::FileDialogResult result = plat::Services().FileDialog(request);
    if (!result.accepted)
        return;
    RepaintPreview();
    LoadFromFile(result.FileName());
}

void TzdPreview::LoadFromFile(const QString& Name)
{
    if (m_running || !m_pages)
        return;
    Lock();
    ShowMessagePanel(zdGetResources()->GetText(QStringLiteral("clLoading")));
    // Runs on both paths, so the areas unlock and the buttons follow whatever pages are left, and
    // only then is any error passed on.
    auto after = [this] {
        m_locked = false;
        m_workspace->SetLocked(false);
        m_thumbnail->SetLocked(false);
        UpdatePages();
        SetPageNo(1);
        UpdateOutline();
        // Print, Save and the rest follow the pages the file brought (or
        // the none a failed load left).
        updateWindowControls();
    };
    try {
        guarded([&] { m_pages->LoadFromFile(Name, false); });
    } catch (...) {
        after();
        throw;
    }
    after();
}

void TzdPreview::InsertPage()
{
    if (m_running || !m_pages)
        return;
    // The new empty page is placed at the current page's 0-based index.
    m_pages->InsertEmptyPage(m_pageNo - 1);
    UpdatePages();
    SetPageNo(m_pageNo);
}

void TzdPreview::RemovePage()
{
    if (m_running || !m_pages)
        return;
    m_pages->DeletePage(m_pageNo - 1);
    // Keeps the current page in range. Example: removing page 5 of 5 leaves 4 pages, and page 4
    // becomes current.
    if (m_pageNo >= PageCount())
        m_pageNo = PageCount();
    UpdatePages();
    SetPageNo(m_pageNo);
}

void TzdPreview::ClearPages()
{
    if (m_running || !m_pages)
        return;
    Lock();
    // An error while clearing still unlocks before it is passed on.
    try {
        m_pages->Clear();
    } catch (...) {
        Unlock();
        throw;
    }
    Unlock();
    m_workspace->PageList().Clear();
    m_thumbnail->PageList().Clear();
    UpdateOutline();
    SetPageNo(1);
    m_workspace->SetRanges();
    if (ThumbnailVisible())
        m_thumbnail->SetRanges();
    RepaintPreview();
}

void TzdPreview::CancelPrepare()
{
    // Only sets the report's terminated flag; the engine checks it while preparing.
    if (m_report)
        m_report->SetTerminated(true);
}

void TzdPreview::ShowMessagePanel(const QString& Text)
{
    // The panel is placed centred horizontally, a third of the way down, and repainted at once so
    // it shows before a long operation blocks.
    m_messagePanel->setGeometry((width() - kMessagePanelWidth) / 2, (height() - kMessagePanelHeight) / 3,
                                kMessagePanelWidth, kMessagePanelHeight);
    m_messageLabel->setText(Text);
    m_messagePanel->show();
    m_messagePanel->raise();
    m_messagePanel->repaint();
}

bool TzdPreview::HandleKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    const bool ctrl = modifiers & Qt::ControlModifier;
    const TzdPreviewButtons buttons = Buttons();
    // Commands tied to buttons run only when the report shows that button. The key is consumed
    // either way.
    switch (zd::PreviewKeyOf(qtKey, ctrl)) {
    case zd::PreviewKey::ScrollUp:
        m_workspace->SetVertPosition(m_workspace->VertPosition() - zd::kKeyLineStep);
        return true;
    case zd::PreviewKey::ScrollDown:
        m_workspace->SetVertPosition(m_workspace->VertPosition() + zd::kKeyLineStep);
        return true;
    case zd::PreviewKey::ScrollLeft:
        m_workspace->SetHorzPosition(m_workspace->HorzPosition() - zd::kKeyLineStep);
        return true;
    case zd::PreviewKey::ScrollRight:
        m_workspace->SetHorzPosition(m_workspace->HorzPosition() + zd::kKeyLineStep);
        return true;
    case zd::PreviewKey::PageUp:
        m_workspace->SetVertPosition(m_workspace->VertPosition() - zd::kKeyPageStep);
        return true;
    case zd::PreviewKey::PageDown:
        m_workspace->SetVertPosition(m_workspace->VertPosition() + zd::kKeyPageStep);
        return true;
    case zd::PreviewKey::PriorPage:
        PriorPage();
        return true;
    case zd::PreviewKey::NextPage:
        NextPage();
        return true;
    case zd::PreviewKey::FirstPage:
        FirstPage();
        return true;
    case zd::PreviewKey::LastPage:
        LastPage();
        return true;
    case zd::PreviewKey::FindNext:
        if (buttons.contains(pbFind))
            plat::Application().Guard([this] { FindNext(); });
        return true;
    case zd::PreviewKey::Print:
        if (buttons.contains(pbPrint))
            plat::Application().Guard([this] { m_window ? m_window->PrintBClick() : PrintPages(); });
        return true;
    case zd::PreviewKey::Save:
        if (buttons.contains(pbSave))
            plat::Application().Guard([this] { SaveToFile(); });
        return true;
    case zd::PreviewKey::ToggleFind:
        if (buttons.contains(pbFind))
            plat::Application().Guard([this] { ToggleFind(); });
        return true;
    case zd::PreviewKey::Load:
        if (buttons.contains(pbLoad))
            plat::Application().Guard([this] { m_window ? m_window->OpenBClick() : LoadFromFile(); });
        return true;
    case zd::PreviewKey::None:
        break;
    }
    return false;
}

void TzdPreview::keyPressEvent(QKeyEvent* event)
{
    if (!HandleKey(event->key(), event->modifiers()))
        QWidget::keyPressEvent(event);
}

void TzdPreview::Reprepare()
{
    // Pages read from a file, or shown without a template, would be
    // replaced by whatever the template gives: nothing, or another report.
    if (!canPrepareAgain())
        return;
    // The pages may come back of other sizes (page settings): the view
    // stays where it stood on the current page, not at its old position.
    const int hpos = m_workspace->HorzPosition();
    const long double offset = m_pageOffset;
    const int oldPage = m_pageNo;
    Lock();
    m_refreshing = true;
    const long double zoom = m_zoom;
    const TzdZoomMode mode = m_zoomMode;
    auto restore = [&] {
        m_zoom = zoom;
        m_zoomMode = mode;
        m_locked = false;
        m_workspace->SetLocked(false);
        m_thumbnail->SetLocked(false);
        // The old page is kept unless the new run produced fewer pages.
        m_pageNo = std::min(oldPage, PageCount());
        UpdatePages();
        UpdateOutline();
        m_refreshing = false;
        SetPageNo(m_pageNo);
        // The old offset into the page applies only if the same page is still current.
        if (m_pageNo == oldPage)
            m_pageOffset = offset;
        restorePagePosition();
        {
            const QScopedValueRollback own(m_ownScroll, true);
            m_workspace->SetHorzPosition(hpos);
        }
        RepaintPreview();
        // The buttons follow the pages the template gave this time.
        updateWindowControls();
    };
    try {
        const int tab = m_tabs->Current();
        // The first tab, or any tab without a detail page, prepares the whole report. A detail tab
        // clears its own pages and prepares only that detail page through the hooks.
        if (m_tabs->Count() < 2 || tab == 0 || m_tabs->Item(tab).DetailPage.isEmpty()) {
            PrepareReport(m_report);
        } else {
            TzdPreviewTabItem& item = m_tabs->Item(tab);
            item.PreviewPages->Clear();
            auto* page = dynamic_cast<TzdReportPage*>(m_report->FindObject(item.DetailPage));
            const zd::PreviewReportHooks& hooks = zd::previewReportHooks();
            if (page && hooks.AttachPreviewPages && hooks.PrepareSinglePage) {
                hooks.AttachPreviewPages(m_report, item.PreviewPages);
                hooks.PrepareSinglePage(m_report, page);
            }
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void TzdPreview::updateWindowControls()
{
    if (m_window)
        m_window->UpdateControls();
}

void TzdPreview::ToggleFind()
{
    if (m_window)
        m_window->ToggleFindButton();
    else
        SetFindFmVisible(!FindFmVisible());
}

void TzdPreview::PageSettings()
{
    // Needs a current page and is ignored while preparing.
    if (m_running || !m_pages || m_pageNo < 1)
        return;
    TzdReportPage* page = m_pages->GetPage(m_pageNo - 1);
    if (!page)
        return;
    runPageSettings(page);
}

bool TzdPreview::RTLPreview = false;

void TzdPreview::ShowTemplate()
{
    auto* pages = dynamic_cast<TzdPreviewPages*>(m_pages);
    // Needs source pages and a designer class, and is ignored while preparing.
    if (m_running || !pages || pages->SourcePageCount() == 0 || !zdDesignerClass)
        return;
    // The designer frees and reloads pages freely (undo, delete page), so it
    // gets copies: the store's source pages must outlive it.
    TzdReport temporary;
    // The temporary report is set to the silent mode simSilent.
    temporary.EngineOptions()->NewSilentMode = simSilent;
    for (int i = 0; i < pages->SourcePageCount(); ++i) {
        TzdReportPage* source = pages->SourcePage(i);
        auto* copy = static_cast<TzdComponent*>(source->ClassType()->CreateComponent(&temporary));
        copy->SetParent(&temporary);
        copy->AssignAll(source);
        // The page's own name is not part of its contents; a store that
        // holds pages of several reports may repeat a name.
        if (!source->Name().isEmpty() && !temporary.FindObject(source->Name()))
            copy->SetName(source->Name());
        else
            copy->CreateUniqueName();
    }
    // The designer works on the temporary report; the store's source pages are not touched.
    temporary.Design(true, false);
}

void TzdPreview::EditCurrentPage()
{
    // Needs an edit handler, and does nothing while preparing.
    if (m_running || !m_pages || !EditPageHandler)
        return;
    // A failed edit is shown; the page stays as it was, since it is only
    // replaced once the edit succeeded.
    try {
        EditPageHandler(this);
    } catch (const plat::Exception& e) {
        // Unlock ends any lock the handler left before the error is shown.
        Unlock();
        plat::Application().ShowException(e);
    }
}

// --- hints and status

void TzdPreview::SetHint(const QString& Hint) { m_hint = Hint; }

void TzdPreview::SetShowHint(bool Value)
{
    m_showHint = Value;
    // Turning hints off also hides a tooltip that is already showing.
    if (!Value)
        QToolTip::hideText();
}

void TzdPreview::ActivateHint(QPoint ClientPoint, const QString& Hint)
{
    // Shown only while the control is visible, at the point mapped from the main area's viewport.
    if (isVisible())
        QToolTip::showText(m_workspace->viewport()->mapToGlobal(ClientPoint), Hint, m_workspace->viewport());
}

void TzdPreview::RepaintPreview()
{
    m_workspace->viewport()->update();
    m_thumbnail->viewport()->update();
    update();
}

void TzdPreview::RepaintPages() { m_workspace->viewport()->update(); }

QStringList& TzdPreview::ToggledDrillNames()
{
    // Without a report, the toggled drill names live in the widget itself.
    return m_report ? m_report->ToggledDrillNames : m_noReportDrillNames;
}

void TzdPreview::ShowProgressText(const QString& Text, bool SecondPanel)
{
    // Without a preview window the text is dropped.
    if (m_window)
        m_window->SetMessage(Text, SecondPanel);
}

// --- tabs

bool TzdPreview::HasTabNamed(const QString& Name) { return m_tabs->IndexOfName(Name) >= 0; }

void TzdPreview::SelectTabByName(const QString& Name)
{
    // An unknown name changes nothing.
    const int i = m_tabs->IndexOfName(Name);
    if (i < 0)
        return;
    m_tabStrip->setCurrentIndex(i);
    m_tabs->SwitchTab(i);
}

void TzdPreview::AddTab(TzdReport* Report, TzdCustomPreviewPages* Pages, const QString& Name,
                        const QString& DetailPage, bool OwnsPages, const QString& Caption)
{
    m_tabs->AddTab(Report, Pages, Name, DetailPage, OwnsPages, Caption);
}

bool TzdPreview::SeveralTabs() { return m_tabs->Count() > 1; }

bool TzdPreview::eventFilter(QObject* watched, QEvent* event)
{
    // A left press on a tab's close glyph closes that tab, shown or not, at
    // the first click. The strip never sees that press: it would select
    // the tab that moves under the pointer.
    if (watched == m_tabStrip && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint p = mouse->position().toPoint();
        const int index = m_tabStrip->tabAt(p);
        if (mouse->button() == Qt::LeftButton && index >= 0 && index < m_tabs->Count()
            && m_tabs->OnCloseGlyph(index, p.x(), p.y(), m_tabStrip->tabRect(index).left())) {
            plat::Application().Guard([&] { m_tabs->CloseTab(index); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TzdPreview::tabClicked(int index)
{
    if (index < 0 || index >= m_tabs->Count())
        return;
    m_tabs->SwitchTab(index);
    // The highlight rectangle is emptied when tabs switch, so ScrollToHighlight uses an empty
    // rectangle on the current FindPage.
    zd::previewSearch().HighlightRect = plat::TRect();
    ScrollToHighlight();
}

// --- search

void TzdPreview::ClearHighlight()
{
    zd::previewSearch().Highlight = false;
    m_workspace->viewport()->update();
    m_thumbnail->viewport()->update();
}

void TzdPreview::findPanelShown(bool shown)
{
    // Opening the panel forgets the last search text and results; closing it removes the
    // highlight.
    if (shown) {
        zd::previewSearch().Text.clear();
        m_findForm->trvFind->clear();
    } else {
        ClearHighlight();
    }
}

void TzdPreview::Find()
{
    if (PageCount() == 0)
        return;
    zd::PreviewSearch& s = zd::previewSearch();
    const QString text = m_findForm->edtFind->text();
    const bool caseSensitive = m_findForm->chkCase->isChecked();
    const bool findAll = m_findForm->chkFindAll->isChecked();
    // A find-all with unchanged text and options is not run again.
    if (text == s.Text && caseSensitive == s.CaseSensitive && findAll == s.FindAll && findAll)
        return;
    const bool newText = text != s.Text || caseSensitive != s.CaseSensitive;
    s.Text = text;
    s.CaseSensitive = caseSensitive;
    s.FindAll = findAll;
    s.FromBeginning = m_findForm->chkBeg->isChecked();
    m_findForm->trvFind->clear();
    // A single find starts from page 1 when asked. Otherwise it starts from the current page when
    // the text changed or the view moved away from the last hit's page; failing both, it continues
    // after the last hit.
    if (!findAll) {
        if (s.FromBeginning) {
            m_workspace->FindPage = 0;
            s.LastRecord = -1;
        } else if (m_workspace->FindPage != m_pageNo - 1 || newText) {
            m_workspace->FindPage = std::max(0, m_pageNo - 1);
            s.LastRecord = -1;
        }
        m_workspace->setFocus();
    } else {
        s.LastRecord = -1;
        m_found = false;
    }
    searchPages();
    if (findAll)
        m_findForm->trvFind->expandAll();
}

void TzdPreview::FindNext()
{
    if (m_found)
        searchPages();
}

void TzdPreview::searchPages()
{
    zd::PreviewSearch& s = zd::previewSearch();
    // The last hit goes off the screen too, whatever this search finds.
    ClearHighlight();
    m_findForm->trvFind->clear();
    if (s.FindAll) {
        m_workspace->FindPage = 0;
        s.LastRecord = -1;
    }
    const int count = PageCount();
    QTreeWidgetItem* pageNode = nullptr;
    for (int page = m_workspace->FindPage; page < count; ++page) {
        // Each page is drawn once into a metafile at zoom 1, and the text items are searched
        // there. The metafile is kept until the next page or a new layout.
        if (m_findPageCached != page || !m_findMetafile) {
            m_findMetafile = std::make_unique<plat::TMetafile>();
            {
                plat::TMetafileCanvas canvas(*m_findMetafile);
                m_pages->DrawPage(page, &canvas, 1, 1, 0, 0);
            }
            m_findPageCached = page;
        }
        pageNode = nullptr;
        for (const plat::TMetafileTextItem& item : m_findMetafile->TextItems()) {
            // Items up to LastRecord were already found on this page, so a repeated search
            // continues after the last hit.
            if (item.record <= s.LastRecord || !zd::SearchMatches(item.text, s.Text, s.CaseSensitive))
                continue;
            if (s.FindAll) {
                if (!pageNode) {
                    pageNode = new QTreeWidgetItem(m_findForm->trvFind);
                    pageNode->setText(0, zdGetResText(153) + u' ' + QString::number(page + 1));
                }
                auto* node = new QTreeWidgetItem(pageNode);
                node->setText(0, item.text);
                node->setData(0, Qt::UserRole, page);
                node->setData(0, Qt::UserRole + 1, QRect(QPoint(item.bounds.Left, item.bounds.Top),
                                                         QPoint(item.bounds.Right, item.bounds.Bottom)));
                continue;
            }
            s.Highlight = true;
            s.HighlightRect = item.bounds;
            // Remembering the record lets FindNext start right after this hit.
            s.LastRecord = item.record;
            m_workspace->FindPage = page;
            m_thumbnail->FindPage = page;
            m_thumbnail->viewport()->update();
            m_found = true;
            ScrollToHighlight();
            return;
        }
        // A page with no further hit resets the record, and the search moves on to the next page.
        s.LastRecord = -1;
        if (!s.FindAll && page + 1 < count)
            m_workspace->FindPage = page + 1;
    }
    if (!s.FindAll) {
        m_found = false;
        // A single search that reaches the end reports that nothing was found and clears m_found,
        // so FindNext stops.
        plat::Services().MessageBox(zdGetResources()->GetText(QStringLiteral("clStrNotFound")), {}, plat::MB_OK);
    }
}

void TzdPreview::ScrollToHighlight()
{
    const zd::PreviewSearch& s = zd::previewSearch();
    const int page = m_workspace->FindPage;
    if (page < 0 || page >= m_workspace->PageList().Count())
        return;
    const plat::TRect r = m_workspace->PageBounds(page);
    // The hit's rectangle is scaled by zoom and placed in the page's bounds in content
    // coordinates.
    const int top = r.Top + roundHalfEven(s.HighlightRect.Top * m_zoom);
    const int bottom = r.Top + roundHalfEven(s.HighlightRect.Bottom * m_zoom);
    const int left = r.Left + roundHalfEven(s.HighlightRect.Left * m_zoom);
    const int right = r.Left + roundHalfEven(s.HighlightRect.Right * m_zoom);
    const int vpos = m_workspace->VertPosition(), hpos = m_workspace->HorzPosition();
    const int ch = m_workspace->viewport()->height(), cw = m_workspace->viewport()->width();
    {
        const QScopedValueRollback own(m_ownScroll, true);
        // Scrolls only when the hit is outside the view, leaving its bottom 20 pixels above the
        // viewport's bottom. Example: viewport 600 high and hit bottom 2000 give a position of
        // 1420. The right edge is handled the same way.
        if (top < vpos || bottom > vpos + ch)
            m_workspace->SetVertPosition(bottom - ch + 20);
        if (left < hpos || right > hpos + cw)
            m_workspace->SetHorzPosition(right - cw + 20);
    }
    // The page of the found text is the current one.
    if (page + 1 != m_pageNo)
        setPageNoInPlace(page + 1);
    m_workspace->viewport()->update();
}

void TzdPreview::ResultChosen(QTreeWidgetItem* item)
{
    if (!item)
        return;
    // Result nodes carry page data. Page nodes carry only their label.
    if (item->data(0, Qt::UserRole).isValid()) {
        zd::PreviewSearch& s = zd::previewSearch();
        const QRect r = item->data(0, Qt::UserRole + 1).toRect();
        s.Highlight = true;
        s.HighlightRect = plat::TRect(r.left(), r.top(), r.right(), r.bottom());
        m_workspace->FindPage = item->data(0, Qt::UserRole).toInt();
        m_thumbnail->FindPage = m_workspace->FindPage;
        m_thumbnail->viewport()->update();
        SetPageNo(m_workspace->FindPage + 1);
        ScrollToHighlight();
        return;
    }
    const QString text = item->text(0);
    const qsizetype blank = text.indexOf(u' ');
    bool ok = false;
    // A page node's number is read from the text after the first blank; text that does not parse
    // is ignored.
    const int page = text.mid(blank + 1).toInt(&ok);
    if (ok)
        SetPageNo(page);
}

namespace {

// What the page settings dialog sets on a page.
struct PageSettingsValues {
    // A copy of the page's paper and margins, taken after the dialog has changed the page.
    plat::TPrinterOrientation orientation;
    int paperSize;
    long double paperWidth, paperHeight;
    long double left, top, right, bottom;

    explicit PageSettingsValues(const TzdReportPage& page)
        : orientation(page.Orientation()), paperSize(page.PaperSize()), paperWidth(page.PaperWidth()),
          paperHeight(page.PaperHeight()), left(page.LeftMargin), top(page.TopMargin), right(page.RightMargin),
          bottom(page.BottomMargin)
    {
    }

    // Every page gets the edited page's paper as it stands: its number with
    // its sizes, so that a listed paper stays listed.
    void applyTo(TzdReportPage& page) const
    {
        page.SetOrientation(orientation);
        page.SetPaperFormat(paperSize, paperWidth, paperHeight);
        page.LeftMargin = left;
        page.TopMargin = top;
        page.RightMargin = right;
        page.BottomMargin = bottom;
    }
};

} // namespace

bool TzdPreview::canPrepareAgain() const
{
    if (!m_report)
        return false;
    // Pages loaded from a file have no template to prepare again.
    if (const auto* pages = dynamic_cast<const TzdPreviewPages*>(m_pages); pages && pages->FromFile)
        return false;
    // A report with only data or dialog pages prints nothing.
    for (int i = 0; i < m_report->GetPageCount(); ++i)
        if (dynamic_cast<TzdReportPage*>(m_report->GetPageByIndex(i)))
            return true;
    // A report with no report page gives nothing to prepare.
    return false;
}

void TzdPreview::runPageSettings(TzdReportPage* page)
{
    TzdPageSettingsForm form(this);
    form.Page = page;
    form.Report = m_report;
    // The dialog edits the page itself; a cancel leaves everything as it was.
    if (plat::ExecModal(form) != QDialog::Accepted)
        return;
    const PageSettingsValues chosen(*page);
    // With a template, every report page of the template takes the chosen paper and margins, and
    // the report is prepared again.
    if (form.ApplyToAll() && canPrepareAgain()) {
        // The template's pages take the edited page's settings; then the
        // report is built again.
        for (int i = 0; i < m_report->GetPageCount(); ++i)
            if (auto* p = dynamic_cast<TzdReportPage*>(m_report->GetPageByIndex(i)))
                chosen.applyTo(*p);
        Reprepare();
        return;
    }
    // Without a template, either every prepared page of the store changes, or only the current
    // page is replaced by the edited one. The areas are unlocked whether that succeeds or throws.
    auto* store = dynamic_cast<TzdPreviewPages*>(m_pages);
    Lock();
    try {
        // Without a template to prepare again, the prepared pages
        // themselves take the settings.
        if (form.ApplyToAll() && store)
            store->ChangeEveryPage([&](TzdReportPage& p) { chosen.applyTo(p); });
        else
            m_pages->ReplacePage(m_pageNo - 1, page);
    } catch (...) {
        Unlock();
        throw;
    }
    Unlock();
}

TzdCustomPreview* TzdPreview::Service() const
{
    // The script-side control paired with this widget; null once it is gone.
    return m_service;
}
