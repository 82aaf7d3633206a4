#include "zdDock.h"

#include "Exceptions.h"
#include "Graphics.h"
#include "IniFiles.h"
#include "Streams.h"
#include "WindowFrame.h"
#include "zdUtils.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDataStream>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRubberBand>
#include <QScreen>
#include <QScopedValueRollback>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace {

constexpr int kSplitterThickness = 6;
constexpr int kGripHalf = 20;       // the grip: the middle 40 pixels
constexpr int kGripLength = 29;     // painted from middle - 14 to middle + 15
constexpr int kGripColor = 12636368;
constexpr int kDotShadowColor = 8421504;
constexpr int kDefaultSiteSize = 100;
// No window or bar is larger than this; a stored size beyond it is damaged.
constexpr int kMaxExtent = 32767;
// A window counts as on a screen when this much of it (or all of it, when
// smaller) shows there.
constexpr int kMinVisible = 40;

// How far beyond its edges a site takes a tool window let go over it.
constexpr int kDropReach = 10;

const char* const kOwnerProperty = "zdDockOwner";
const char* const kClassNameProperty = "className";
const char* const kBarPosProperty = "zdBarPos";

const QString kData2005 = QStringLiteral("Data2005");

bool isVerticalAlign(plat::TAlign align)
{
    return align == plat::alLeft || align == plat::alRight;
}

bool validExtent(int value)
{
    return value >= 0 && value <= kMaxExtent;
}

// A stored size: the current one when the stored one cannot be a size.
int extentOr(int stored, int current)
{
    return stored > 0 && stored <= kMaxExtent ? stored : current;
}

// A stored position: the current one when it lies beyond any desktop.
int positionOr(int stored, int current)
{
    return stored >= -kMaxExtent && stored <= kMaxExtent ? stored : current;
}

QString toolbarSection(const QToolBar* toolBar)
{
    return QStringLiteral("ToolBar5.") + toolBar->objectName();
}

QString siteSection(const TzdDockSite* site)
{
    return QStringLiteral("Dock5.") + site->objectName();
}

QString formSection(const QWidget* form)
{
    return QStringLiteral("Form5.") + zd::FormClassName(form);
}

QMainWindow* mainWindowOf(const QToolBar* toolBar)
{
    return qobject_cast<QMainWindow*>(toolBar->parentWidget());
}

// The toolbars docked in one area of a main window.
QList<QToolBar*> barsIn(QMainWindow* window, Qt::ToolBarArea area)
{
    QList<QToolBar*> out;
    for (QToolBar* bar : window->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
        if (!bar->isFloating() && window->toolBarArea(bar) == area)
            out << bar;
    return out;
}

// Where a docked toolbar stands in its area: relative to the first bar of
// the area once the window is laid out, the place restored for it before.
QPoint barPosition(QMainWindow* window, QToolBar* bar)
{
    const QVariant stored = bar->property(kBarPosProperty);
    if (stored.isValid() && !window->isVisible())
        return stored.toPoint();
    QPoint origin(kMaxExtent, kMaxExtent);
    for (QToolBar* other : barsIn(window, window->toolBarArea(bar)))
        origin = QPoint(std::min(origin.x(), other->x()), std::min(origin.y(), other->y()));
    return bar->pos() - origin;
}

// Lays the bars of an area out again in rows by their places: a bar starts
// a new row when its top differs from the row's.
void layoutArea(QMainWindow* window, Qt::ToolBarArea area, QToolBar* placed, QPoint placedPos)
{
    struct Placed {
        QToolBar* bar;
        QPoint pos;
        bool hidden;
    };
    const bool vertical = area == Qt::LeftToolBarArea || area == Qt::RightToolBarArea;
    std::vector<Placed> bars;
    for (QToolBar* bar : barsIn(window, area))
        bars.push_back({bar, bar == placed ? placedPos : barPosition(window, bar), bar->isHidden()});
    std::stable_sort(bars.begin(), bars.end(), [vertical](const Placed& a, const Placed& b) {
        const int rowA = vertical ? a.pos.x() : a.pos.y();
        const int rowB = vertical ? b.pos.x() : b.pos.y();
        if (rowA != rowB)
            return rowA < rowB;
        return (vertical ? a.pos.y() : a.pos.x()) < (vertical ? b.pos.y() : b.pos.x());
    });
    for (const Placed& p : bars) {
        if (window->toolBarBreak(p.bar))
            window->removeToolBarBreak(p.bar);
        window->removeToolBar(p.bar);
    }
    int row = 0;
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const int r = vertical ? bars[i].pos.x() : bars[i].pos.y();
        if (i > 0 && r != row)
            window->addToolBarBreak(area);
        row = r;
        window->addToolBar(area, bars[i].bar);
        bars[i].bar->setHidden(bars[i].hidden);
    }
}

// Takes a toolbar out of its bar into a tool window of its own.
void floatToolBar(QToolBar* bar, const QRect& rect)
{
    QMainWindow* window = mainWindowOf(bar);
    if (!bar->isFloating()) {
        if (window)
            window->removeToolBar(bar);
        bar->setParent(bar->parentWidget(), Qt::Tool | Qt::FramelessWindowHint);
    }
    bar->setGeometry(rect);
}

// A QDataStream's form of a name, as a saved layout holds it.
QByteArray streamedName(const QString& name)
{
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    stream << name;
    return out;
}

// The bytes of a hex text; nothing when the text is not hex pairs.
std::optional<QByteArray> hexBytes(const QString& hex)
{
    if (hex.size() % 2 != 0)
        return std::nullopt;
    try {
        plat::TMemoryStream stream;
        zdHexToStream(hex, stream);
        stream.SetPosition(0);
        return stream.readAll();
    } catch (const plat::Exception&) {
        return std::nullopt;
    }
}

// Tries a layout on a scratch main window with stand-ins of the same names,
// so a layout Qt refuses never touches the real site.
bool layoutAccepted(const QByteArray& state, const QStringList& names)
{
    QMainWindow probe;
    for (const QString& name : names) {
        auto* dock = new QDockWidget(&probe);
        dock->setObjectName(name);
        probe.addDockWidget(Qt::LeftDockWidgetArea, dock);
    }
    return probe.restoreState(state);
}

bool isDesignerWindow(const QWidget* form)
{
    return zd::FormClassName(form) == QLatin1String("TzdDesignerForm");
}

bool isMdiChild(const QWidget* form)
{
    return qobject_cast<QMdiSubWindow*>(form->parentWidget()) != nullptr;
}

// The window whose bounds are the form's: the form itself when it is a
// window or a tool window, else the window that holds it (the modal
// designer is the content of a dialog of its own).
QWidget* placedWindow(QWidget* form)
{
    if (form->isWindow() || qobject_cast<QDockWidget*>(form) || isMdiChild(form))
        return form;
    return form->window();
}

// Every dock site alive, in the order they were made.
std::vector<TzdDockSite*>& liveSites()
{
    static std::vector<TzdDockSite*> sites;
    return sites;
}

// The outline of where a dragged tool window would dock, over the window
// of the site that would take it.
QPointer<QRubberBand>& dropOutline()
{
    static QPointer<QRubberBand> outline;
    return outline;
}

void hideDropOutline()
{
    if (QRubberBand* outline = dropOutline())
        outline->deleteLater();
    dropOutline().clear();
}

// The site's rectangle on the screen.
QRect globalRect(const QWidget* site)
{
    return QRect(site->mapToGlobal(QPoint(0, 0)), site->size());
}

// How far a point lies outside a rectangle, its edges included (an empty
// site is 0 wide or high).
int distanceTo(const QRect& r, const QPoint& p)
{
    const int dx = std::max({0, r.x() - p.x(), p.x() - (r.x() + r.width())});
    const int dy = std::max({0, r.y() - p.y(), p.y() - (r.y() + r.height())});
    return std::max(dx, dy);
}

// The tool window whose title holds the left mouse button, where it was
// pressed and whether the mouse has gone far enough since to drag it.
struct TitlePress {
    QPointer<QDockWidget> control;
    QPoint at;
    bool moved = false;
};

TitlePress& titlePress()
{
    static TitlePress press;
    return press;
}

// A tool window being dragged by its title: the platform has taken it out
// of its site and moves it with the mouse it holds, or it floats already
// and its title was taken with the mouse (the platform moves a floating
// window without holding the mouse).
bool beingDragged(const QDockWidget* control)
{
    return control->isFloating() &&
           (QWidget::mouseGrabber() == control || (titlePress().control == control && titlePress().moved));
}

// The press falls on the tool window's title, above what it holds.
bool onTitle(const QDockWidget* control, const QPoint& local)
{
    const int titleBottom = control->widget() ? control->widget()->geometry().top() : control->height();
    return local.y() >= 0 && local.y() < titleBottom;
}

} // namespace

namespace zd {

void SetDockOwner(QWidget* control, QWidget* owner)
{
    control->setProperty(kOwnerProperty, QVariant::fromValue(QPointer<QWidget>(owner)));
}

QWidget* DockOwner(const QWidget* control)
{
    if (!control)
        return nullptr;
    const QVariant owner = control->property(kOwnerProperty);
    if (owner.isValid())
        return owner.value<QPointer<QWidget>>().data();
    const QWidget* parent = control->parentWidget();
    return parent ? parent->window() : nullptr;
}

QString FormClassName(const QWidget* form)
{
    const QVariant name = form->property(kClassNameProperty);
    if (name.isValid() && !name.toString().isEmpty())
        return name.toString();
    return QStringLiteral("T") + form->objectName();
}

QString RenameInDockLayout(const QString& Layout, const QString& From, const QString& To)
{
    const std::optional<QByteArray> bytes = hexBytes(Layout);
    const QByteArray from = streamedName(From);
    if (!bytes || From == To || !bytes->contains(from))
        return Layout;
    QByteArray renamed = *bytes;
    renamed.replace(from, streamedName(To));
    plat::TMemoryStream stream;
    stream.WriteBuffer(renamed.constData(), renamed.size());
    return zdStreamToHex(stream);
}

QString ControlBarName(Qt::ToolBarArea area)
{
    switch (area) {
    case Qt::TopToolBarArea: return QStringLiteral("DockTop");
    case Qt::BottomToolBarArea: return QStringLiteral("DockBottom");
    case Qt::LeftToolBarArea: return QStringLiteral("DockLeft");
    case Qt::RightToolBarArea: return QStringLiteral("DockRight");
    default: return {};
    }
}

Qt::ToolBarArea ControlBarArea(const QString& name)
{
    for (Qt::ToolBarArea area : {Qt::TopToolBarArea, Qt::BottomToolBarArea, Qt::LeftToolBarArea, Qt::RightToolBarArea})
        if (ControlBarName(area).compare(name, Qt::CaseInsensitive) == 0)
            return area;
    return Qt::NoToolBarArea;
}

bool IsOnScreen(const QRect& rect)
{
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect shown = rect.intersected(screen->availableGeometry());
        if (shown.width() >= std::min(rect.width(), kMinVisible) && shown.height() >= std::min(rect.height(), kMinVisible))
            return true;
    }
    return false;
}

namespace {

// The screen that shows most of rect; when none shows any of it, the one
// whose centre is nearest to rect's.
const QScreen* screenFor(const QRect& rect, const QList<QScreen*>& screens)
{
    const QScreen* target = nullptr;
    qint64 shown = 0;
    for (const QScreen* screen : screens) {
        const QRect part = rect.intersected(screen->availableGeometry());
        const qint64 area = part.isEmpty() ? 0 : qint64(part.width()) * part.height();
        if (area > shown) {
            shown = area;
            target = screen;
        }
    }
    if (target)
        return target;
    target = screens.front();
    qint64 best = std::numeric_limits<qint64>::max();
    for (const QScreen* screen : screens) {
        const QPoint d = screen->availableGeometry().center() - rect.center();
        const qint64 distance = qint64(d.x()) * d.x() + qint64(d.y()) * d.y();
        if (distance < best) {
            best = distance;
            target = screen;
        }
    }
    return target;
}

// rect moved into area, and made no larger than it.
QRect fittedInto(const QRect& rect, const QRect& area)
{
    const int width = std::max(1, std::min(rect.width(), area.width()));
    const int height = std::max(1, std::min(rect.height(), area.height()));
    const int x = std::clamp(rect.x(), area.left(), area.left() + area.width() - width);
    const int y = std::clamp(rect.y(), area.top(), area.top() + area.height() - height);
    return QRect(x, y, width, height);
}

} // namespace

QRect FitToScreen(const QRect& rect)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return rect;
    const QRect area = screenFor(rect, screens)->availableGeometry();
    if (rect.width() <= area.width() && rect.height() <= area.height())
        return rect;
    return fittedInto(rect, area);
}

void KeepOnScreen(QWidget* window)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return;
    const QRect rect = plat::OuterGeometry(window);
    if (IsOnScreen(rect))
        return;
    plat::SetOuterGeometry(window, fittedInto(rect, screenFor(rect, screens)->availableGeometry()));
}

} // namespace zd

// ------------------------------------------------------------ TDockSplitter

TDockSplitter::TDockSplitter(TzdDockSite* site)
    : QWidget(site->parentWidget())
    , m_site(site)
{
    setObjectName(site->objectName() + QStringLiteral("Splitter"));
    setMouseTracking(true);
    hide();
}

bool TDockSplitter::vertical() const
{
    return isVerticalAlign(m_site->Align());
}

bool TDockSplitter::OnGrip(const QPoint& p) const
{
    const int middle = (vertical() ? height() : width()) / 2;
    const int at = vertical() ? p.y() : p.x();
    return at > middle - kGripHalf && at < middle + kGripHalf;
}

void TDockSplitter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), plat::ToQColor(plat::ColorToRGB(plat::clBtnFace)));
    const bool v = vertical();
    const int middle = (v ? height() : width()) / 2;
    // Points along the bar (a) and across it (b).
    auto at = [v](int a, int b) { return v ? QPoint(b, a) : QPoint(a, b); };
    const QRect grip = v ? QRect(0, middle - 14, kSplitterThickness, kGripLength)
                         : QRect(middle - 14, 0, kGripLength, kSplitterThickness);
    painter.fillRect(grip, plat::ToQColor(kGripColor));
    const QColor shadow = plat::ToQColor(kDotShadowColor);
    for (int i = 0; i < 7; ++i) {
        const int a = middle - 9 + 3 * i;
        painter.setPen(Qt::white);
        painter.drawPoint(at(a, 2));
        painter.setPen(shadow);
        painter.drawPoint(at(a + 1, 2));
        painter.drawPoint(at(a, 3));
        painter.drawPoint(at(a + 1, 3));
    }
}

void TDockSplitter::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (OnGrip(event->position().toPoint())) {
        m_site->ToggleCollapsed();
        return;
    }
    m_mouseDown = true;
    m_lastGlobal = event->globalPosition().toPoint();
}

void TDockSplitter::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_mouseDown) {
        const bool grip = OnGrip(event->position().toPoint());
        setCursor(grip ? Qt::PointingHandCursor : (vertical() ? Qt::SplitHCursor : Qt::SplitVCursor));
        return;
    }
    const QPoint global = event->globalPosition().toPoint();
    const QPoint delta = global - m_lastGlobal;
    m_lastGlobal = global;
    const bool autoSize = m_site->AutoSize();
    m_site->SetAutoSize(false);
    const int t = m_site->Thickness();
    switch (m_site->Align()) {
    case plat::alTop: m_site->SetThickness(t + delta.y()); break;
    case plat::alBottom: m_site->SetThickness(t - delta.y()); break;
    case plat::alRight: m_site->SetThickness(t - delta.x()); break;
    default: m_site->SetThickness(t + delta.x()); break;
    }
    m_site->SetAutoSize(autoSize);
}

void TDockSplitter::mouseReleaseEvent(QMouseEvent*)
{
    m_mouseDown = false;
}

// ------------------------------------------------------------ TzdDockSite

TzdDockSite::TzdDockSite(QWidget* parent, plat::TAlign align)
    : QMainWindow(parent)
    , m_splitter(nullptr)
    , m_maxThickness(kMaxExtent)
{
    // A main window is always made a window; the site is a child of its host.
    setWindowFlags(Qt::Widget);
    setWindowTitle(QStringLiteral(" "));
    setDockOptions(QMainWindow::AllowNestedDocks | QMainWindow::AllowTabbedDocks);
    resize(10, 10);
    m_splitter = new TDockSplitter(this);
    SetAlign(align);
    liveSites().push_back(this);
}

TzdDockSite::~TzdDockSite()
{
    std::erase(liveSites(), this);
    // The tool windows go after the site's own members: they no longer
    // report to it.
    for (QObject* control : std::as_const(m_watched)) {
        control->removeEventFilter(this);
        disconnect(control, nullptr, this, nullptr);
    }
    m_watched.clear();
}

Qt::DockWidgetArea TzdDockSite::innerArea() const
{
    // A side site stacks its tool windows from the top, a top or bottom
    // site from the left.
    return isVerticalAlign(m_align) ? Qt::LeftDockWidgetArea : Qt::TopDockWidgetArea;
}

void TzdDockSite::SetAlign(plat::TAlign align)
{
    m_align = align;
    if (isVerticalAlign(align)) {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
    }
    SetThickness(isVerticalAlign(align) ? width() : height());
    placeSplitter();
}

int TzdDockSite::Thickness() const
{
    return isVerticalAlign(m_align) ? width() : height();
}

void TzdDockSite::SetThickness(int value)
{
    value = std::clamp(value, 0, m_maxThickness);
    if (isVerticalAlign(m_align))
        setFixedWidth(value);
    else
        setFixedHeight(value);
}

void TzdDockSite::SetMaxThickness(int value)
{
    m_maxThickness = std::clamp(value, 0, kMaxExtent);
    if (Thickness() > m_maxThickness)
        SetThickness(m_maxThickness);
}

void TzdDockSite::SetAutoSize(bool value)
{
    m_autoSize = value;
    if (value && DockClientCount() == 0)
        SetThickness(0);
}

QList<QDockWidget*> TzdDockSite::DockClients() const
{
    QList<QDockWidget*> out;
    for (QDockWidget* dock : findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly))
        if (!dock->isFloating() && !dock->isHidden())
            out << dock;
    return out;
}

bool TzdDockSite::DockOver(QWidget* control)
{
    if (!control)
        return false;
    if (m_hostForm && zd::DockOwner(control) != m_hostForm)
        return false;
    m_draggedPanelSize = isVerticalAlign(m_align) ? control->width() : control->height();
    return true;
}

bool TzdDockSite::DockDrop(QDockWidget* control)
{
    if (!control || (m_hostForm && zd::DockOwner(control) != m_hostForm))
        return false;
    const int room = roomToGrow();
    // A tool window as wide as a bottom site dropped into a side site (or
    // the other way round) does not take the window's whole width; one
    // from a site along the same edge keeps its size.
    auto* from = dynamic_cast<TzdDockSite*>(control->parentWidget());
    const bool across = from && from != this && isVerticalAlign(from->Align()) != isVerticalAlign(m_align);
    ManualDock(control);
    if (m_draggedPanelSize > Thickness())
        SetThickness(m_draggedPanelSize);
    if (across && Thickness() > room)
        SetThickness(room);
    m_splitter->show();
    return true;
}

QSize TzdDockSite::minimumSizeHint() const
{
    QSize least = QMainWindow::minimumSizeHint();
    if (isVerticalAlign(m_align))
        least.setHeight(0);
    else
        least.setWidth(0);
    return least;
}

int TzdDockSite::roomToGrow() const
{
    QWidget* parent = parentWidget();
    if (!parent || !parent->layout() || parent->layout()->indexOf(const_cast<TzdDockSite*>(this)) < 0)
        return m_maxThickness;
    const bool vertical = isVerticalAlign(m_align);
    const QSize least = parent->layout()->minimumSize();
    const int others = (vertical ? least.width() : least.height()) - Thickness();
    const int extent = vertical ? parent->width() : parent->height();
    // What is beside the site keeps its least room, and the site takes at
    // most a quarter of its parent: with the other sites grown as far, the
    // workspace keeps its room.
    const int room = std::min(extent - others, extent / 4);
    return std::max(room, Thickness());
}

bool TzdDockSite::Undock(QDockWidget* control, QWidget* newTarget)
{
    if (!control || control->parentWidget() != this)
        return false;
    if (newTarget && newTarget->window() != window())
        return false;
    if (auto* site = dynamic_cast<TzdDockSite*>(newTarget); site && site != this) {
        if (!site->DockDrop(control))
            return false;
    } else {
        control->setFloating(true);
    }
    if (DockClientCount() == 0) {
        m_splitter->hide();
        fitToClients();
    }
    return true;
}

void TzdDockSite::ManualDock(QDockWidget* control)
{
    if (!control)
        return;
    const QScopedValueRollback<bool> docking(m_docking, true);
    watchClient(control);
    const bool wasEmpty = DockClientCount() == 0;
    const int controlThickness = isVerticalAlign(m_align) ? control->width() : control->height();
    if (control->parentWidget() != this) {
        if (auto* from = dynamic_cast<TzdDockSite*>(control->parentWidget())) {
            // The platform keeps a place under the tool window's name in
            // the site it leaves, to dock it back there; the place is left
            // without the name, or that site's kept layout would take the
            // tool window back from here when it is read.
            const QString name = control->objectName();
            control->setObjectName(QString());
            from->removeDockWidget(control);
            control->setObjectName(name);
            if (from->DockClientCount() == 0) {
                from->Splitter()->hide();
                from->fitToClients();
            }
        }
        control->setParent(this);
    }
    control->setFloating(false);
    addDockWidget(innerArea(), control);
    control->show();
    if (wasEmpty && m_autoSize)
        SetThickness(std::max(controlThickness, 1));
    m_splitter->show();
}

void TzdDockSite::watchClient(QDockWidget* control)
{
    if (m_watched.contains(control))
        return;
    m_watched << control;
    control->installEventFilter(this);
    connect(control, &QDockWidget::topLevelChanged, this, [this, control](bool floating) {
        if (floating)
            clientLeft();
        else
            clientCame(control);
    });
    connect(control, &QObject::destroyed, this, [this](QObject* gone) { m_watched.removeAll(gone); });
}

void TzdDockSite::clientLeft()
{
    // As after undocking: an empty site hides its splitter and shrinks away.
    if (m_docking || DockClientCount() > 0)
        return;
    m_splitter->hide();
    fitToClients();
}

void TzdDockSite::clientCame(QDockWidget* control)
{
    if (m_docking || control->parentWidget() != this || control->isFloating() || control->isHidden())
        return;
    // As after a drop into an empty site: the site takes the size the tool
    // window has.
    if (DockClientCount() == 1 && m_autoSize)
        SetThickness(std::max(isVerticalAlign(m_align) ? control->width() : control->height(), 1));
    m_splitter->show();
}

bool TzdDockSite::eventFilter(QObject* watched, QEvent* event)
{
    if (auto* control = qobject_cast<QDockWidget*>(watched); control && m_watched.contains(control)) {
        if (event->type() == QEvent::ShowToParent)
            clientCame(control);
        else if (event->type() == QEvent::HideToParent && control->parentWidget() == this)
            clientLeft();
        // Only the site a tool window belongs to follows its drag.
        if (control->parentWidget() == this) {
            if (event->type() == QEvent::MouseButtonPress) {
                auto* mouse = static_cast<QMouseEvent*>(event);
                if (mouse->button() == Qt::LeftButton && onTitle(control, mouse->position().toPoint()))
                    titlePress() = {control, mouse->globalPosition().toPoint(), false};
            } else if (event->type() == QEvent::MouseMove) {
                auto* mouse = static_cast<QMouseEvent*>(event);
                const QPoint global = mouse->globalPosition().toPoint();
                if (titlePress().control == control &&
                    (global - titlePress().at).manhattanLength() >= QApplication::startDragDistance())
                    titlePress().moved = true;
                if (mouse->buttons() & Qt::LeftButton)
                    clientDragged(control, global);
                else
                    hideDropOutline();
            } else if (event->type() == QEvent::MouseButtonRelease &&
                       static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                clientDropped(control, static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
                titlePress() = {};
            } else if (event->type() == QEvent::Hide) {
                hideDropOutline();
                if (titlePress().control == control)
                    titlePress() = {};
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

TzdDockSite* TzdDockSite::DropTargetAt(QDockWidget* control, const QPoint& Global)
{
    if (!control)
        return nullptr;
    TzdDockSite* best = nullptr;
    bool bestEmpty = false;
    int bestDistance = 0;
    for (TzdDockSite* site : liveSites()) {
        if (!site->isVisible() || control->isAncestorOf(site))
            continue;
        const int distance = distanceTo(globalRect(site), Global);
        if (distance > kDropReach || !site->DockOver(control))
            continue;
        const bool empty = site->DockClientCount() == 0;
        if (!best || (empty && !bestEmpty) || (empty == bestEmpty && distance <= bestDistance)) {
            best = site;
            bestEmpty = empty;
            bestDistance = distance;
        }
    }
    // Asked again, so that the site chosen remembers this tool window's size.
    if (best)
        best->DockOver(control);
    return best;
}

void TzdDockSite::clientDragged(QDockWidget* control, const QPoint& global)
{
    if (!beingDragged(control)) {
        hideDropOutline();
        return;
    }
    TzdDockSite* target = DropTargetAt(control, global);
    // Over the site it came from the platform shows where it would go.
    if (!target || (target == this && globalRect(this).contains(global))) {
        hideDropOutline();
        return;
    }
    QRect place = globalRect(target);
    if (target->DockClientCount() == 0) {
        const int t = std::clamp(target->DraggedPanelSize(), 1, target->MaxThickness());
        switch (target->Align()) {
        case plat::alTop: place.setHeight(t); break;
        case plat::alBottom: place.setTop(place.top() - t); break;
        case plat::alRight: place.setLeft(place.left() - t); break;
        default: place.setWidth(t); break;
        }
    }
    QWidget* window = target->window();
    QPointer<QRubberBand>& outline = dropOutline();
    if (outline && outline->parentWidget() != window)
        hideDropOutline();
    if (!outline)
        outline = new QRubberBand(QRubberBand::Rectangle, window);
    outline->setGeometry(QRect(window->mapFromGlobal(place.topLeft()), place.size()));
    outline->show();
    outline->raise();
}

void TzdDockSite::clientDropped(QDockWidget* control, const QPoint& global)
{
    hideDropOutline();
    if (!beingDragged(control))
        return;
    QPointer<TzdDockSite> target = DropTargetAt(control, global);
    if (!target)
        return;
    // The platform ends its drag first: it docks the tool window back when
    // it was let go over its own site, and leaves it floating elsewhere.
    QPointer<QDockWidget> dropped = control;
    QTimer::singleShot(0, target, [dropped, target] {
        if (!dropped || !target)
            return;
        auto* from = dynamic_cast<TzdDockSite*>(dropped->parentWidget());
        bool docked = from == target && !dropped->isFloating();
        if (!docked) {
            if (!target->DockOver(dropped))
                return;
            docked = from && from != target ? from->Undock(dropped, target) : target->DockDrop(dropped);
        }
        // The window it went into takes the keyboard, as before the drag;
        // also when the platform docked it back into its own site.
        if (docked) {
            QWidget* home = dropped->window();
            home->activateWindow();
            // A floating tool window that had the keyboard leaves it to the
            // window before it is docked there, and the widgets are not
            // told: the window has the keyboard but no active widget.
            if (!QApplication::activeWindow() && QGuiApplication::focusWindow() == home->windowHandle())
                QApplication::setActiveWindow(home);
        }
    });
}

QWidget* TzdDockSite::FindDockedControl(const QString& name) const
{
    if (!name.isEmpty() && m_hostForm) {
        const QList<QWidget*> children = m_hostForm->findChildren<QWidget*>();
        if (!children.isEmpty()) {
            for (QWidget* w : children)
                if (w->objectName().contains(name))
                    return w;
            return nullptr;
        }
    }
    if (name.isEmpty())
        return nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == name)
            return top;
        if (QWidget* w = top->findChild<QWidget*>(name))
            return w;
    }
    return nullptr;
}

void TzdDockSite::ToggleCollapsed()
{
    const bool autoSize = m_autoSize;
    m_autoSize = false;
    const int t = Thickness();
    if (t != 0) {
        m_size = t;
        SetThickness(0);
    } else {
        SetThickness(m_size);
    }
    m_autoSize = autoSize;
}

void TzdDockSite::fitToClients()
{
    if (m_autoSize && DockClientCount() == 0)
        SetThickness(0);
}

void TzdDockSite::placeSplitter()
{
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    if (auto* box = qobject_cast<QBoxLayout*>(parent->layout()); box && box->indexOf(this) >= 0) {
        // In a box layout the bar stands right after a left or top site and
        // right before a right or bottom one.
        const bool after = m_align == plat::alLeft || m_align == plat::alTop;
        const int site = box->indexOf(this);
        const int bar = box->indexOf(m_splitter);
        const bool placed = bar >= 0 && (after ? bar == site + 1 : bar == site - 1);
        if (!placed) {
            if (bar >= 0)
                box->removeWidget(m_splitter);
            box->insertWidget(box->indexOf(this) + (after ? 1 : 0), m_splitter);
        }
    }
    if (isVerticalAlign(m_align)) {
        m_splitter->setFixedWidth(kSplitterThickness);
        m_splitter->setMinimumHeight(0);
        m_splitter->setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        m_splitter->setFixedHeight(kSplitterThickness);
        m_splitter->setMinimumWidth(0);
        m_splitter->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    if (parent->layout() && parent->layout()->indexOf(m_splitter) >= 0)
        return;
    // Without a layout the bar follows the site by hand.
    const QRect g = geometry();
    switch (m_align) {
    case plat::alTop: m_splitter->setGeometry(g.x(), g.y() + g.height(), g.width(), kSplitterThickness); break;
    case plat::alBottom: m_splitter->setGeometry(g.x(), g.y() - kSplitterThickness, g.width(), kSplitterThickness); break;
    case plat::alRight: m_splitter->setGeometry(g.x() - kSplitterThickness, g.y(), kSplitterThickness, g.height()); break;
    default: m_splitter->setGeometry(g.x() + g.width(), g.y(), kSplitterThickness, g.height()); break;
    }
}

void TzdDockSite::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    placeSplitter();
}

void TzdDockSite::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    placeSplitter();
}

// ------------------------------------------------------------ TzdTBPanel

TzdTBPanel::TzdTBPanel(QWidget* parent)
    : QWidget(parent)
{
    resize(8, 8);
    setAutoFillBackground(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

plat::TAlign TzdTBPanel::Align() const
{
    auto* bar = qobject_cast<QToolBar*>(parentWidget());
    return bar && bar->orientation() == Qt::Vertical ? plat::alTop : plat::alLeft;
}

QSize TzdTBPanel::sizeHint() const
{
    return size();
}

bool TzdTBPanel::event(QEvent* event)
{
    const bool done = QWidget::event(event);
    if (event->type() == QEvent::Resize)
        updateGeometry(); // the toolbar lays its items out by their hints
    return done;
}

// ------------------------------------------------------------ toolbars

void zdSaveToolbarPosition(plat::TCustomIniFile& Settings, QToolBar* ToolBar)
{
    const QString section = toolbarSection(ToolBar);
    const bool floating = ToolBar->isFloating();
    QMainWindow* window = mainWindowOf(ToolBar);
    const QPoint pos = (!floating && window) ? barPosition(window, ToolBar) : ToolBar->pos();
    Settings.WriteBool(section, QStringLiteral("Float"), floating);
    Settings.WriteBool(section, QStringLiteral("Visible"), !ToolBar->isHidden());
    Settings.WriteInteger(section, QStringLiteral("Left"), pos.x());
    Settings.WriteInteger(section, QStringLiteral("Top"), pos.y());
    Settings.WriteInteger(section, QStringLiteral("Width"), ToolBar->width());
    Settings.WriteInteger(section, QStringLiteral("Height"), ToolBar->height());
    if (!floating && window)
        Settings.WriteString(section, QStringLiteral("Dock5"), zd::ControlBarName(window->toolBarArea(ToolBar)));
}

void zdRestoreToolbarPosition(plat::TCustomIniFile& Settings, QToolBar* ToolBar)
{
    const QString section = toolbarSection(ToolBar);
    QMainWindow* window = mainWindowOf(ToolBar);
    const bool floating = ToolBar->isFloating();
    const QPoint current = (!floating && window) ? barPosition(window, ToolBar) : ToolBar->pos();
    const int left = positionOr(Settings.ReadInteger(section, QStringLiteral("Left"), current.x()), current.x());
    const int top = positionOr(Settings.ReadInteger(section, QStringLiteral("Top"), current.y()), current.y());
    const int width = extentOr(Settings.ReadInteger(section, QStringLiteral("Width"), ToolBar->width()), ToolBar->width());
    const int height = extentOr(Settings.ReadInteger(section, QStringLiteral("Height"), ToolBar->height()), ToolBar->height());
    ToolBar->hide();
    if (Settings.ReadBool(section, QStringLiteral("Float"), false)) {
        floatToolBar(ToolBar, QRect(left, top, width, height));
        zd::KeepOnScreen(ToolBar);
    } else if (window) {
        const Qt::ToolBarArea currentArea = floating ? Qt::NoToolBarArea : window->toolBarArea(ToolBar);
        const QString name = Settings.ReadString(section, QStringLiteral("Dock5"), zd::ControlBarName(currentArea));
        const Qt::ToolBarArea area = zd::ControlBarArea(name);
        if (area != Qt::NoToolBarArea && area != currentArea)
            window->addToolBar(area, ToolBar);
        if (!ToolBar->isFloating()) {
            ToolBar->setProperty(kBarPosProperty, QPoint(left, top));
            ToolBar->resize(width, height);
            layoutArea(window, window->toolBarArea(ToolBar), ToolBar, QPoint(left, top));
        } else {
            // Named no bar: it floats on where it was, with the stored bounds.
            ToolBar->setGeometry(left, top, width, height);
            zd::KeepOnScreen(ToolBar);
        }
    } else {
        ToolBar->setGeometry(left, top, width, height);
    }
    ToolBar->setVisible(Settings.ReadBool(section, QStringLiteral("Visible"), true));
}

// ------------------------------------------------------------ dock sites

void zdSaveDockSite(plat::TCustomIniFile& Settings, TzdDockSite* Site)
{
    const QString section = siteSection(Site);
    plat::TMemoryStream stream;
    const QByteArray state = Site->saveState();
    stream.WriteBuffer(state.constData(), state.size());
    Settings.WriteString(section, kData2005, zdStreamToHex(stream));
    Settings.WriteInteger(section, QStringLiteral("Width"), Site->width());
    Settings.WriteInteger(section, QStringLiteral("Height"), Site->height());
    Settings.WriteInteger(section, QStringLiteral("Size"), Site->Size());
}

namespace {

// Loads a saved layout into the site: the tool windows it names come into
// the site first (the layout only arranges a site's own tool windows). A
// layout that is not hex or that Qt refuses changes nothing.
void restoreSiteLayout(TzdDockSite* site, const QString& hex)
{
    const std::optional<QByteArray> state = hexBytes(hex);
    if (!state || state->isEmpty())
        return;
    QWidget* scope = site->HostForm() ? site->HostForm() : site->window();
    QList<QDockWidget*> named;
    QStringList names;
    for (QDockWidget* dock : scope->findChildren<QDockWidget*>()) {
        const QString name = dock->objectName();
        if (name.isEmpty() || !state->contains(streamedName(name)))
            continue;
        auto* found = site->FindDockedControl(name);
        auto* docked = qobject_cast<QDockWidget*>(found);
        if (!docked && found)
            docked = qobject_cast<QDockWidget*>(found->parentWidget());
        if (docked && !named.contains(docked)) {
            named << docked;
            names << docked->objectName();
        }
    }
    for (QDockWidget* dock : site->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly))
        if (!names.contains(dock->objectName()))
            names << dock->objectName();
    if (!layoutAccepted(*state, names))
        return;
    for (QDockWidget* dock : named)
        if (dock->parentWidget() != site)
            site->ManualDock(dock);
    if (!site->restoreState(*state))
        return;
    for (QDockWidget* dock : site->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly))
        if (dock->isFloating())
            zd::KeepOnScreen(dock);
    if (site->DockClientCount() > 0)
        site->Splitter()->show();
}

} // namespace

void zdRestoreDockSite(plat::TCustomIniFile& Settings, TzdDockSite* Site)
{
    const QString section = siteSection(Site);
    restoreSiteLayout(Site, Settings.ReadString(section, kData2005, QString()));
    const bool autoSize = Site->AutoSize();
    Site->SetAutoSize(false);
    const int width = Settings.ReadInteger(section, QStringLiteral("Width"), Site->width());
    const int height = Settings.ReadInteger(section, QStringLiteral("Height"), Site->height());
    const bool vertical = isVerticalAlign(Site->Align());
    // A collapsed site is stored 0 thick; only a negative or huge value is damaged.
    const int thickness = vertical ? width : height;
    if (validExtent(thickness))
        Site->SetThickness(thickness);
    const int other = vertical ? height : width;
    if (validExtent(other))
        vertical ? Site->resize(Site->width(), other) : Site->resize(other, Site->height());
    const int size = Settings.ReadInteger(section, QStringLiteral("Size"), kDefaultSiteSize);
    Site->SetSize(validExtent(size) ? size : kDefaultSiteSize);
    Site->SetAutoSize(autoSize);
}

// ------------------------------------------------------------ forms

void zdSaveFormPosition(plat::TCustomIniFile& Settings, QWidget* Form)
{
    const QString section = formSection(Form);
    const QWidget* window = placedWindow(Form);
    const QRect bounds = plat::OuterGeometry(window);
    Settings.WriteInteger(section, QStringLiteral("Left"), bounds.x());
    Settings.WriteInteger(section, QStringLiteral("Top"), bounds.y());
    Settings.WriteInteger(section, QStringLiteral("Width"), bounds.width());
    Settings.WriteInteger(section, QStringLiteral("Height"), bounds.height());
    Settings.WriteBool(section, QStringLiteral("Maximized"), window->windowState().testFlag(Qt::WindowMaximized));
    Settings.WriteBool(section, QStringLiteral("Visible"), !Form->isHidden());
    QString host;
    if (auto* dock = qobject_cast<QDockWidget*>(Form); dock && !dock->isFloating())
        if (auto* site = dynamic_cast<TzdDockSite*>(dock->parentWidget()))
            host = site->objectName();
    Settings.WriteString(section, QStringLiteral("Dock5"), host);
}

void zdRestoreFormPosition(plat::TCustomIniFile& Settings, QWidget* Form)
{
    const QString section = formSection(Form);
    const bool mdiChild = isMdiChild(Form);
    QWidget* window = placedWindow(Form);
    if (!mdiChild) {
        if (Settings.ReadBool(section, QStringLiteral("Maximized"), false)) {
            window->setWindowState(window->windowState() | Qt::WindowMaximized);
        } else {
            // A window kept unmaximised comes back so.
            if (window->windowState() & Qt::WindowMaximized)
                window->setWindowState(window->windowState() & ~Qt::WindowMaximized);
            const QRect current = plat::OuterGeometry(window);
            const int left = positionOr(Settings.ReadInteger(section, QStringLiteral("Left"), current.x()), current.x());
            const int top = positionOr(Settings.ReadInteger(section, QStringLiteral("Top"), current.y()), current.y());
            const int width = extentOr(Settings.ReadInteger(section, QStringLiteral("Width"), current.width()),
                                       current.width());
            const int height = extentOr(Settings.ReadInteger(section, QStringLiteral("Height"), current.height()),
                                        current.height());
            // A size kept from a larger screen (or from a maximised window)
            // is fitted to the screen the window comes back on.
            plat::SetOuterGeometry(window, zd::FitToScreen(QRect(left, top, width, height)));
            if (window->isWindow())
                zd::KeepOnScreen(window);
        }
    }
    const QString host = Settings.ReadString(section, QStringLiteral("Dock5"), QString());
    if (!host.isEmpty()) {
        QWidget* owner = zd::DockOwner(Form);
        QWidget* target = owner ? (owner->objectName() == host ? owner : owner->findChild<QWidget*>(host)) : nullptr;
        auto* dock = qobject_cast<QDockWidget*>(Form);
        if (auto* site = dynamic_cast<TzdDockSite*>(target); site && dock) {
            const int thickness = isVerticalAlign(site->Align()) ? dock->width() : dock->height();
            site->ManualDock(dock);
            // A site sized by what it holds takes the stored size of its
            // only tool window, also of one it held already.
            if (site->AutoSize() && site->DockClients() == QList<QDockWidget*>{dock} && !mdiChild)
                site->SetThickness(std::max(thickness, 1));
        }
    }
    if (!isDesignerWindow(Form))
        Form->setVisible(Settings.ReadBool(section, QStringLiteral("Visible"), true));
    // Shown, a window has its frame: it must still reach a screen.
    if (window->isWindow() && window->isVisible() && !mdiChild)
        zd::KeepOnScreen(window);
}
