#pragma once
// The preview control and its page areas.
//
// TzdPreview shows a report's prepared pages: a main page area with the
// pages in rows at a zoom, a thumbnail strip, the outline as a tree, the
// find panel and the tabs of detail reports. The report talks to it through
// TzdCustomPreview (Service()); the preview window and the prepared pages'
// mouse handling call its commands directly. A page area draws only the
// pages in view, from the prepared pages' page cache, and scrolls by moving
// its window contents.
//
// The control never owns the report it shows; it owns the reports and
// stores of detail tabs it opened.

#include "zdCtrls.h"
#include "zdClass_options.h"
#include "zdPreviewLink.h"
#include "zdPreview_model.h"

#include <QElapsedTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QMenu;
class QSplitter;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;
class TzdCustomExportFilter;
class TzdCustomPreview;
class TzdCustomPreviewPages;
class TzdPreview;
class TzdPreviewForm;
class TzdPreviewTabs;
class TzdReport;
class TzdReportPage;
class TzdSearchForm;

namespace plat {
class TMetafile;
}
namespace zd::script {
class TzdPreview;
}

class TzdPreviewWorkspace : public TzdScrollWin {
public:
    TzdPreviewWorkspace(TzdPreview* preview, bool thumbnail);
    ~TzdPreviewWorkspace() override;

    TzdPreview* Preview() const { return m_preview; }
    bool IsThumbnail() const { return m_thumbnail; }
    TzdCustomPreviewPages* PreviewPages() const { return m_pages; }
    void SetPreviewPages(TzdCustomPreviewPages* pages) { m_pages = pages; }
    long double Zoom() const { return m_zoom; }
    void SetZoom(long double zoom) { m_zoom = zoom; }
    zd::TzdPageList& PageList() { return m_pageList; }
    const zd::TzdPageList& PageList() const { return m_pageList; }
    bool Locked() const { return m_locked; }
    void SetLocked(bool value) { m_locked = value; }
    bool RightToLeft() const { return m_rightToLeft; }
    void SetRightToLeft(bool value) { m_rightToLeft = value; }
    int PageNo() const { return m_pageNo; }
    // Makes page N (1-based) current; scrolls it 10 pixels below the top
    // of the view unless scrolling is suppressed.
    void SetPageNo(int N, bool scroll);

    // Rebuilds the page list from the pages at the area's zoom.
    void FillPageList();
    // Lays the pages out for the area's width, sets the ranges and clamps.
    void CalcPages();
    void SetRanges();
    // The page's rectangle in the content (not moved by the scroll position).
    plat::TRect PageBounds(int index) const;
    // The page under a point of the window; -1 when none.
    int PageAt(QPoint p) const;

    plat::TColor ActiveFrameColor = 3983359;
    plat::TColor BackColor = 8421504;
    plat::TColor FrameColor = 6316128;
    // Index of the page the search highlight belongs to.
    int FindPage = 0;
    // While set, making a page current does not scroll this area.
    bool NoScroll() const { return m_noScroll; }
    void SetNoScroll(bool value) { m_noScroll = value; }

protected:
    void PaintContent(QPainter& painter) override;
    void HorzPositionChanged() override;
    void VertPositionChanged() override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void paintPages(QPainter& painter, const QRect& clip);
    void scrolled();
    void mouseOverPage(QPoint p, quint8 kind, Qt::MouseButton button, Qt::KeyboardModifiers mods);

    TzdPreview* m_preview;
    bool m_thumbnail;
    TzdCustomPreviewPages* m_pages = nullptr;
    long double m_zoom = 1;
    zd::TzdPageList m_pageList;
    int m_pageNo = 0;
    int m_offsetX = 0;
    int m_offsetY = 0;
    bool m_handScrolling = false;
    QPoint m_lastPoint;
    QElapsedTimer m_lastClick;
    bool m_locked = false;
    bool m_noScroll = false;
    bool m_rightToLeft = false;
};

class TzdPreview : public QWidget, public zd::PreviewLink {
public:
    // A preview with its control (Service()), which it frees when it goes.
    explicit TzdPreview(QWidget* parent = nullptr);
    ~TzdPreview() override;

    // The control through which the report and scripts reach the preview:
    // the platform's control over this widget. Freeing it frees the widget.
    TzdCustomPreview* Service() const;
    // The preview widget of a preview control; nullptr for another control.
    static TzdPreview* Of(const TzdCustomPreview* Control);
    // A report that is freed: every preview that still shows it or its
    // pages forgets them (its tabs close), whichever preview the report
    // last had.
    static void ReportGoing(TzdReport* Report, TzdCustomPreviewPages* OwnPages);
    // The report that shows itself here (ShowPrepared, SetPreview) forgets
    // the control and its window.
    void ReleaseReportLink();
    // A report shown in a tab talks to this control again; one whose last
    // tab went lets go of it (the link of the shown report stays).
    void RelinkReport(TzdReport* Report);
    void UnlinkReport(TzdReport* Report);

    // --- published properties
    plat::TColor ActiveFrameColor() const;
    void SetActiveFrameColor(plat::TColor value);
    plat::TColor BackColor() const;
    void SetBackColor(plat::TColor value);
    plat::TColor FrameColor() const;
    void SetFrameColor(plat::TColor value);
    bool EachReportInTab = false;
    plat::TColor OutlineColor() const { return m_outlineColor; }
    void SetOutlineColor(plat::TColor value);
    bool OutlineVisible() const;
    void SetOutlineVisible(bool value);
    int OutlineWidth() const { return m_outlineWidth; }
    void SetOutlineWidth(int value);
    bool ThumbnailVisible() const;
    void SetThumbnailVisible(bool value);
    bool FindFmVisible() const;
    void SetFindFmVisible(bool value);
    bool UseReportHintsValue = true;
    std::function<void(TzdPreview*, int PageNo)> OnPageChanged;
    std::function<void()> OnClick;
    std::function<void()> OnDblClick;
    std::function<void(QMouseEvent*)> OnMouseDown;
    // Context menu of the control (the preview window's own menu counts too).
    QMenu* PopupMenu = nullptr;
    // Editing a prepared page needs the designer, which registers this.
    std::function<void(TzdPreview*)> EditPageHandler;

    // --- state
    TzdReport* ReportObject() const { return m_report; }
    TzdCustomPreviewPages* PreviewPages() const { return m_pages; }
    TzdPreviewForm* PreviewWindow() const { return m_window; }
    int PageNo() const { return m_pageNo; }
    int PageCount() const;
    long double Zoom() const { return m_zoom; }
    TzdZoomMode ZoomMode() const { return m_zoomMode; }
    bool Running() const { return m_running; }
    bool Locked() const { return m_locked; }
    bool Refreshing() const { return m_refreshing; }
    bool Attached() const { return m_attached; }
    bool Found() const { return m_found; }
    // Printing, exporting, saving or loading is under way: the window
    // cannot close then.
    bool Busy() const { return m_busy > 0; }
    TzdPreviewWorkspace* Workspace() const { return m_workspace; }
    TzdPreviewWorkspace* Thumbnail() const { return m_thumbnail; }
    QTreeWidget* OutlineTree() const { return m_outline; }
    TzdSearchForm* FindForm() const { return m_findForm; }
    QTabBar* TabStrip() const { return m_tabStrip; }
    TzdPreviewTabs* Tabs() const { return m_tabs.get(); }
    QLabel* MessagePanel() const { return m_messageLabel; }

    // --- the report's calls
    bool AttachReport(TzdReport* Report, TzdCustomPreviewPages* Pages);
    int CloseTabsOf(TzdCustomPreviewPages* Pages);
    void Lock();
    void Unlock();
    void PrepareStarted();
    void PageAdded(int PageIndex);
    void PrepareFinished();
    // The report is about to be freed: forget it and its pages.
    void DetachReport();

    // --- commands
    void FirstPage();
    void PriorPage();
    void NextPage();
    void LastPage();
    void SetPageNo(int N) override;
    void PrintPages();
    void ExportPages(TzdCustomExportFilter* Filter);
    void SaveToFile();
    void SaveToFile(const QString& Name);
    void LoadFromFile();
    void LoadFromFile(const QString& Name);
    void PageSettings();
    void EditCurrentPage();
    // Pages laid out from the right in every preview window: the host's
    // choice for its users, not a setting of report files.
    static bool RTLPreview;
    // The designer, modally, on copies of the prepared pages' source
    // pages in a report of its own; nothing the designer does reaches the
    // pages of the preview.
    void ShowTemplate();
    void InsertPage();
    void RemovePage();
    void ClearPages();
    void ToggleFind();
    void FindNext();
    void CancelPrepare();
    void ScrollToPosition(int Page, int Top) override;
    void WheelScroll(int Delta, bool Horizontal, bool ZoomKey);
    void SetZoom(long double Value);
    void SetZoomMode(TzdZoomMode Mode);
    void UpdatePages();
    void UpdateOutline();
    void Reprepare() override;
    // Keeps page N current while the zoom changes (-1: none).
    void PinPage(int N) { m_pinnedPage = N; }
    int PinnedPage() const { return m_pinnedPage; }
    void ShowMessagePanel(const QString& Text);
    // A key of the control's table; true when it did something.
    bool HandleKey(int qtKey, Qt::KeyboardModifiers modifiers);
    // The buttons of the report's preview options (all without a report).
    TzdPreviewButtons Buttons() const;

    // --- search (the find panel and F3)
    void Find();
    void ClearHighlight();
    void ScrollToHighlight();
    void ResultChosen(QTreeWidgetItem* item);

    // --- zd::PreviewLink
    bool HasTabNamed(const QString& Name) override;
    void SelectTabByName(const QString& Name) override;
    void AddTab(TzdReport* Report, TzdCustomPreviewPages* Pages, const QString& Name, const QString& DetailPage,
                bool OwnsPages, const QString& Caption) override;
    bool SeveralTabs() override;
    bool UseReportHints() override { return UseReportHintsValue; }
    void SetHint(const QString& Hint) override;
    void SetShowHint(bool Value) override;
    void ActivateHint(QPoint ClientPoint, const QString& Hint) override;
    void RepaintPreview() override;
    void RepaintPages() override;
    TzdReport* Report() override { return m_report; }
    void ShowProgressText(const QString& Text, bool SecondPanel) override;
    // The shown report's drill-down state, which its preparation reads.
    QStringList& ToggledDrillNames() override;

    // Called by the preview window that holds the control.
    void SetPreviewWindow(TzdPreviewForm* window) { m_window = window; }
    // Used by the page areas.
    void PageAreaChanged(TzdPreviewWorkspace* area, int page);
    bool ShowHintNow() const { return m_showHint; }
    QString HintText() const { return m_hint; }
    // Hands the pages to both areas and links them to this control.
    void SetPages(TzdCustomPreviewPages* Pages);
    // Used by the tabs.
    void SetReportAndPages(TzdReport* Report, TzdCustomPreviewPages* Pages);
    void SetZoomValue(long double zoom) { m_zoom = zoom; }
    void SetZoomModeValue(TzdZoomMode mode) { m_zoomMode = mode; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class zd::script::TzdPreview;
    friend class TzdPreviewWorkspace;
    // Built for a control that is being made (it sets m_service).
    struct ForControl {};
    explicit TzdPreview(ForControl, QWidget* parent = nullptr);
    // Lets go of every report and store before the widget or its control goes.
    void detachAll();
    // The control is being freed; the widget goes right after it.
    void controlGoing();
    void forgetReport(TzdReport* Report, TzdCustomPreviewPages* OwnPages);
    // The control's own events, from the main page area.
    void controlClicked();
    void controlDblClicked();
    void controlMouseDown(QMouseEvent* event);
    void layoutSides();
    void outlineNodes(QTreeWidgetItem* parent);
    void outlineClicked(QTreeWidgetItem* item);
    void updateWindowControls();
    void showStatus(int page);
    void findPanelShown(bool shown);
    void searchPages();
    void runPageSettings(TzdReportPage* page);
    // The shown pages are what the report's template gives, so preparing
    // again brings them back: not so for pages read from a file, nor for a
    // report without a template.
    bool canPrepareAgain() const;
    void tabClicked(int index);
    bool guarded(const std::function<void()>& body);
    // Makes page N current where the main area stands, without scrolling it.
    void setPageNoInPlace(int N);
    // Remembers where the main area's view stands on the current page.
    void notePagePosition();
    // Puts the main area's view where it stood on the current page, at the
    // area's new zoom and layout.
    void restorePagePosition();
    // UpdatePages without ending the search: the pages are the same, only
    // the room they have changed.
    void layOutPages();
    bool eventFilter(QObject* watched, QEvent* event) override;

    zd::script::TzdPreview* m_service = nullptr;
    TzdReport* m_report = nullptr;
    TzdCustomPreviewPages* m_pages = nullptr;
    TzdPreviewForm* m_window = nullptr;
    int m_pageNo = 0;
    // Set while the control scrolls its areas itself (to a page, a position,
    // a found text, a new layout): only the user's scrolling chooses the
    // current page, a page the view cannot bring to its top stays current.
    bool m_ownScroll = false;
    // Where the main area's view stands on the current page, in pixels at
    // zoom 1: the view's top less (the page's top - 10). A new layout (a zoom
    // worked out from the area's size, a resize, full screen) puts the view
    // there again, so the current page stays the page on the screen.
    long double m_pageOffset = 0;
    // Set while a layout or a resize moves the view: the positions it
    // clamps to are not where anybody put the view.
    bool m_layingOut = false;
    long double m_zoom = 1;
    TzdZoomMode m_zoomMode = zmDefault;
    bool m_running = false;
    bool m_locked = false;
    bool m_refreshing = false;
    bool m_attached = false;
    bool m_detaching = false;
    bool m_found = false;
    int m_busy = 0;
    int m_pinnedPage = -1;
    int m_progressInterval = 50;
    QElapsedTimer m_progressTimer;
    int m_outlineWidth = 120;
    plat::TColor m_outlineColor = plat::clWindow;
    bool m_showHint = false;
    QString m_hint;
    QStringList m_noReportDrillNames; // stands in while no report is shown

    QTabBar* m_tabStrip;
    // Where and with which button the tab strip was last pressed.
    QSplitter* m_splitter;
    QTreeWidget* m_outline;
    TzdPreviewWorkspace* m_thumbnail;
    TzdPreviewWorkspace* m_workspace;
    TzdSearchForm* m_findForm;
    QWidget* m_messagePanel;
    QLabel* m_messageLabel;
    std::unique_ptr<TzdPreviewTabs> m_tabs;
    std::unique_ptr<plat::TMetafile> m_findMetafile;
    int m_findPageCached = -1;
};

// The search state shared by every preview of the process.
namespace zd {
struct PreviewSearch {
    QString Text;
    bool CaseSensitive = false;
    bool FindAll = false;
    bool FromBeginning = false;
    int LastRecord = -1;
    bool Highlight = false;
    plat::TRect HighlightRect; // page pixels at zoom 1
};
PreviewSearch& previewSearch();
// Whether a text run holds the search text: an empty search text matches
// nothing; without case sensitivity both are upper-cased (Unicode) first.
bool SearchMatches(const QString& run, const QString& text, bool caseSensitive);
} // namespace zd
