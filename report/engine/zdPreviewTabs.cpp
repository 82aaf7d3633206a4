#include "zdPreviewTabs.h"

#include "zdClass_report.h"
#include "zdClass_services.h"
#include "zdPreview.h"
#include "zdRes.h"

#include <QPainter>
#include <QTabBar>

#include <set>

namespace {
// The close glyph of a tab: x from the tab's left + 8 to + 18, y 6 to 18.
constexpr int kGlyphLeft = 8;
constexpr int kGlyphRight = 18;
constexpr int kGlyphTop = 6;
constexpr int kGlyphBottom = 18;
constexpr int kCloseImage = 17;
constexpr int kGlyphSize = 16;
// The glyph's picture: image 17 at (0, 1), its cross from 5 to 11 across and
// from 6 to 12 down. Drawn at the tab's left + 5 and 3 down, the cross sits
// in the middle of the place a click closes the tab.
constexpr int kGlyphX = 5;
constexpr int kGlyphY = 3;

QPixmap closeGlyph()
{
    const zd::ImageList& images = zdGetResources()->GetPreviewButtonImages();
    if (images.size() <= kCloseImage)
        return {};
    QPixmap glyph(kGlyphSize, kGlyphSize);
    glyph.fill(Qt::transparent);
    QPainter p(&glyph);
    p.drawImage(0, 1, images[kCloseImage]);
    return glyph;
}
} // namespace

TzdPreviewTabStrip::TzdPreviewTabStrip(QWidget* parent) : QTabBar(parent), m_glyph(closeGlyph())
{
    // The glyphs' room in the tab: an empty icon of their size.
    setIconSize(QSize(kGlyphSize, kGlyphSize));
}

QRect TzdPreviewTabStrip::GlyphRect(int Index) const
{
    if (Index <= 0 || Index >= count() || m_glyph.isNull())
        return {};
    return QRect(tabRect(Index).left() + kGlyphX, kGlyphY, kGlyphSize, kGlyphSize);
}

void TzdPreviewTabStrip::paintEvent(QPaintEvent* event)
{
    QTabBar::paintEvent(event);
    QPainter p(this);
    for (int i = 1; i < count(); ++i)
        p.drawPixmap(GlyphRect(i).topLeft(), m_glyph);
}

TzdPreviewTabs::TzdPreviewTabs(TzdPreview* preview) : m_preview(preview) {}

TzdPreviewTabs::~TzdPreviewTabs() = default;

void TzdPreviewTabs::AddTab(TzdReport* Report, TzdCustomPreviewPages* Pages, const QString& Name,
                            const QString& DetailPage, bool OwnsPages, const QString& Caption)
{
    auto item = std::make_unique<TzdPreviewTabItem>();
    item->Name = Name;
    item->DetailPage = DetailPage;
    item->Report = Report;
    item->PreviewPages = Pages;
    item->OwnsPages = OwnsPages;
    item->Zoom = m_preview->Zoom();
    item->ZoomMode = m_preview->ZoomMode();
    if (OwnsPages) {
        // A detail report is the tab's own, with the pages it keeps; a
        // detail page of the shown report brings only its own pages.
        if (Report && Report != m_preview->ReportObject() && (m_items.empty() || Report != m_items[0]->Report))
            item->OwnedReport.reset(Report);
        else
            item->OwnedPages.reset(Pages);
    }
    m_items.push_back(std::move(item));
    QTabBar* strip = m_preview->TabStrip();
    // A detail tab keeps room for its close glyph, which the strip draws.
    QIcon room;
    if (m_items.size() > 1) {
        QPixmap empty(kGlyphSize, kGlyphSize);
        empty.fill(Qt::transparent);
        room = QIcon(empty);
    }
    const int index = strip->addTab(room, Caption.isEmpty() ? Name : Caption);
    strip->setVisible(m_items.size() > 1);
    strip->setCurrentIndex(index);
    SwitchTab(index);
}

int TzdPreviewTabs::IndexOfName(const QString& Name) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->Name == Name)
            return int(i);
    return -1;
}

void TzdPreviewTabs::saveCurrent()
{
    if (m_current < 0 || m_current >= Count())
        return;
    TzdPreviewTabItem& item = *m_items[size_t(m_current)];
    item.Zoom = m_preview->Zoom();
    item.ZoomMode = m_preview->ZoomMode();
    item.HorzPosition = m_preview->Workspace()->HorzPosition();
    item.VertPosition = m_preview->Workspace()->VertPosition();
    item.PageNo = m_preview->PageNo();
}

void TzdPreviewTabs::SwitchTab(int Index)
{
    if (Index < 0 || Index >= Count())
        return;
    if (Index != m_current)
        saveCurrent();
    m_current = Index;
    TzdPreviewTabItem& item = *m_items[size_t(Index)];
    const zd::PreviewReportHooks& hooks = zd::previewReportHooks();
    if (item.Report && hooks.AttachPreviewPages)
        hooks.AttachPreviewPages(item.Report, item.PreviewPages);
    // The tab's report talks to this control again (opening a detail page
    // took its preview away).
    if (item.Report)
        m_preview->RelinkReport(item.Report);
    m_preview->SetReportAndPages(item.Report, item.PreviewPages);
    m_preview->SetZoomModeValue(item.ZoomMode);
    m_preview->SetZoomValue(item.Zoom);
    m_preview->UpdatePages();
    const int count = m_preview->PageCount();
    m_preview->SetPageNo(item.PageNo == 0 && count > 0 ? 1 : item.PageNo);
    m_preview->Workspace()->SetVertPosition(item.VertPosition);
    m_preview->Workspace()->SetHorzPosition(item.HorzPosition);
    m_preview->UpdateOutline();
}

bool TzdPreviewTabs::OnCloseGlyph(int tabIndex, int x, int y, int tabLeft) const
{
    if (tabIndex <= 0)
        return false;
    return x >= tabLeft + kGlyphLeft && x <= tabLeft + kGlyphRight && y >= kGlyphTop && y <= kGlyphBottom;
}

bool TzdPreviewTabs::showsReport(const TzdReport* Report) const
{
    for (const auto& item : m_items)
        if (item->Report == Report)
            return true;
    return false;
}

void TzdPreviewTabs::deleteItem(int Index)
{
    std::unique_ptr<TzdPreviewTabItem> item = std::move(m_items[size_t(Index)]);
    m_items.erase(m_items.begin() + Index);
    m_preview->TabStrip()->removeTab(Index);
    // A report that no tab shows any more calls no longer back into this
    // control, not even while it is freed below.
    if (item->Report && !showsReport(item->Report))
        m_preview->UnlinkReport(item->Report);
    // What the tab owns goes now, after the control took other pages.
    item.reset();
}

void TzdPreviewTabs::CloseTab(int Index)
{
    if (Index <= 0 || Index >= Count())
        return;
    if (Index != m_current) {
        // Another tab than the shown one: the shown one stays.
        if (Index < m_current)
            --m_current;
        deleteItem(Index);
        m_preview->TabStrip()->setVisible(Count() > 1);
        return;
    }
    // The neighbour is shown first: the closing tab's pages (or report)
    // are still in use until the control and the report have others.
    const int next = Index - 1;
    m_preview->TabStrip()->setCurrentIndex(next);
    SwitchTab(next);
    deleteItem(Index);
    m_preview->TabStrip()->setVisible(Count() > 1);
}

int TzdPreviewTabs::CloseTabsOf(TzdCustomPreviewPages* Pages)
{
    return ForgetReport(nullptr, Pages);
}

int TzdPreviewTabs::ForgetReport(TzdReport* Report, TzdCustomPreviewPages* Pages)
{
    // The report of those pages is going: its detail-page tabs go with it.
    std::set<TzdReport*> going;
    if (Report)
        going.insert(Report);
    for (const auto& item : m_items)
        if (Pages && item->PreviewPages == Pages && item->Report && !item->OwnedReport)
            going.insert(item->Report);
    for (int i = Count() - 1; i >= 0; --i) {
        TzdPreviewTabItem& item = *m_items[size_t(i)];
        const bool same = Pages && item.PreviewPages == Pages;
        if (!same && (item.OwnedReport || !going.count(item.Report)))
            continue;
        if (i == m_current)
            m_current = -1;
        else if (i < m_current)
            --m_current;
        // The report frees these pages itself.
        if (same)
            item.OwnedPages.release();
        deleteItem(i);
    }
    m_preview->TabStrip()->setVisible(Count() > 1);
    if (m_current < 0 && Count() > 0) {
        m_preview->TabStrip()->setCurrentIndex(0);
        SwitchTab(0);
    }
    return Count();
}

void TzdPreviewTabs::DeleteAllButFirst()
{
    // The first tab's report gets its own pages back before the others go.
    if (Count() > 0 && m_items[0]->Report) {
        const zd::PreviewReportHooks& hooks = zd::previewReportHooks();
        if (hooks.AttachPreviewPages)
            hooks.AttachPreviewPages(m_items[0]->Report, m_items[0]->PreviewPages);
    }
    while (Count() > 1)
        deleteItem(Count() - 1);
    m_current = Count() > 0 ? 0 : -1;
    m_preview->TabStrip()->setVisible(false);
}

void TzdPreviewTabs::Clear()
{
    while (Count() > 0)
        deleteItem(Count() - 1);
    m_current = 0;
}
