// The font combo box and its sample window.

#include "zdCtrls.h"

#include "FontEngine.h"
#include "IniFiles.h"

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The key SetMRURegKey falls back to when it is given an empty string, and the key every font
// combo starts with.
const QString kDefaultMRURegKey = QStringLiteral("\\Software\\Rure Viroraz\\MRUFont");
// The sample window's fixed size in pixels. ListOpened passes the same width and height to
// fontPreviewPos, so the window is placed by its real size.
constexpr int kPreviewWidth = 200;
constexpr int kPreviewHeight = 50;
// The sample text is drawn at this size whatever the family, so fonts are compared at one size.
constexpr int kPreviewPointSize = 18;
// The indent given to the base combo for the edit text leaves room for the glyph that
// DrawEditImage paints on its left.
constexpr int kFontComboTextIndent = 16;
// This matches the 15-pixel width of both drawn glyphs, so names of fonts without a glyph line up
// with those that have one.
constexpr int kNoGlyphWidth = 15;

// The two glyphs are drawn here rather than shipped as bitmaps: 15 x 12,
// on a transparent ground.
QPixmap drawTrueTypeGlyph()
{
    QImage image(15, 12, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    auto letterT = [&p](int x, int y, const QColor& color) {
        p.fillRect(x, y, 9, 2, color);     // bar
        p.fillRect(x + 3, y + 2, 3, 7, color); // stem
    };
    // The glyph is a grey T at the top-left and a black T shifted by 6 and 3. Each T is a 9 x 2
    // bar over a 3 x 7 stem, so the black one ends on column 14 and row 11, the image's last
    // column and row.
    letterT(0, 0, QColor(128, 128, 128));
    letterT(6, 3, QColor(0, 0, 0));
    p.end();
    return QPixmap::fromImage(image);
}

QPixmap drawDeviceGlyph()
{
    QImage image(15, 12, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // The glyph is a small printer: a white sheet standing above a grey body with a line across
    // it.
    p.fillRect(4, 0, 7, 4, Qt::white); // paper
    p.setPen(Qt::black);
    p.drawRect(4, 0, 6, 4);
    p.fillRect(1, 4, 13, 6, QColor(192, 192, 192)); // printer body
    p.drawRect(1, 4, 12, 6);
    p.drawLine(3, 7, 11, 7);
    p.end();
    return QPixmap::fromImage(image);
}

std::vector<zd::FontItem> installedFonts()
{
    // Printers draw through the same font engine, so a printer brings no
    // families of its own to add.
    std::vector<zd::FontItem> out;
    // Each family keeps the type bits the engine reports. Order and duplicates are left for
    // FontList::Fill to settle.
    for (const plat::FontFamilyInfo& info : plat::FontEngine::Instance().FamilyInfos())
        out.push_back({info.name, info.fontType});
    return out;
}

} // namespace

// ------------------------------------------------------------ TzdFontPreview

TzdFontPreview::TzdFontPreview(QWidget* combo)
    : QWidget(combo ? combo->window() : nullptr, Qt::ToolTip | Qt::FramelessWindowHint)
    , m_panel(new QLabel(this))
{
    // The window is parented to the combo's top-level window but flagged as a frameless tool tip,
    // so it floats as its own window over the list, placed in screen coordinates.
    setObjectName(QStringLiteral("TzdFontPreview"));
    setFixedSize(kPreviewWidth, kPreviewHeight);
    // The Ignored size policy keeps a long name in the large font from growing the fixed-size
    // window.
    m_panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_panel);
    m_panel->setFrameStyle(int(QFrame::Box) | int(QFrame::Plain));
    m_panel->setLineWidth(1);
    m_panel->setAlignment(Qt::AlignCenter);
    m_panel->setAutoFillBackground(true);
    QPalette pal = m_panel->palette();
    // The colours come from the system window colours, the same ones the list is drawn in.
    pal.setColor(QPalette::Window, plat::ToQColor(plat::ColorToRGB(plat::clWindow)));
    pal.setColor(QPalette::WindowText, plat::ToQColor(plat::ColorToRGB(plat::clWindowText)));
    m_panel->setPalette(pal);
    QFont f = m_panel->font();
    f.setPointSize(kPreviewPointSize);
    m_panel->setFont(f);
    // The window stays hidden until ListOpened moves and shows it; ListClosed hides it again.
    hide();
}

void TzdFontPreview::ShowFont(const QString& name)
{
    QFont f = m_panel->font();
    f.setFamilies({name});
    // Setting the family may bring that family's own size, so the point size is set again after
    // it.
    f.setPointSize(kPreviewPointSize);
    m_panel->setFont(f);
    m_panel->setText(name);
}

// ------------------------------------------------------------ TzdFontComboBox

TzdFontComboBox::TzdFontComboBox(QWidget* parent)
    : TzdCustomComboBox(parent)
    , m_mruRegKey(kDefaultMRURegKey)
    , m_preview(new TzdFontPreview(this))
{
    SetTextIndent(kFontComboTextIndent);
    // While the open list's highlight moves, the sample follows it. An index of -1 (no row) leaves
    // the sample as it was.
    connect(this, qOverload<int>(&QComboBox::highlighted), this, [this](int index) {
        if (index >= 0)
            m_preview->ShowFont(itemText(index));
    });
    // Every activation goes to chosen, which acts only on those that come right after the list
    // closed.
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int index) { chosen(index); });
    // When fonts are installed or removed, the list is rebuilt, keeping the current choice when
    // its name still exists.
    connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, this, [this] { Loaded(); });
    Loaded();
}

TzdFontComboBox::~TzdFontComboBox() = default;

const QPixmap& TzdFontComboBox::TrueTypeGlyph()
{
    // The glyph is drawn once, on first use, and shared by every font combo. The reference stays
    // valid until the program ends.
    static const QPixmap glyph = drawTrueTypeGlyph();
    return glyph;
}

const QPixmap& TzdFontComboBox::DeviceGlyph()
{
    static const QPixmap glyph = drawDeviceGlyph();
    return glyph;
}

const QPixmap* TzdFontComboBox::glyphOf(int fontType)
{
    // The TrueType bit is tested first, so a type with both bits shows the TrueType glyph. With
    // neither bit, no glyph is drawn and DrawItem reserves kNoGlyphWidth instead.
    if (fontType & plat::TRUETYPE_FONTTYPE)
        return &TrueTypeGlyph();
    if (fontType & plat::DEVICE_FONTTYPE)
        return &DeviceGlyph();
    return nullptr;
}

void TzdFontComboBox::SetMRURegKey(const QString& value)
{
    m_mruRegKey = value.isEmpty() ? kDefaultMRURegKey : value;
}

void TzdFontComboBox::SetMRUSettings(std::unique_ptr<plat::TCustomIniFile> settings)
{
    // The combo owns the settings from here on. Rebuilding the list makes the stored recent fonts
    // show at once, or drops them when settings is null.
    m_mruSettings = std::move(settings);
    Loaded();
}

int TzdFontComboBox::FontType(int index) const
{
    // An index out of range gives type 0, for which glyphOf returns no glyph.
    if (index < 0 || index >= int(m_fonts.Items().size()))
        return 0;
    return m_fonts.Items()[std::size_t(index)].fontType;
}

void TzdFontComboBox::FillFontList()
{
    // Fill sets the installed fonts before it touches the settings. A failing read or write
    // therefore still leaves the sorted list and any recent fonts read so far.
    try {
        m_fonts.Fill(installedFonts(), m_mruSettings.get(), m_showMRU);
    } catch (const std::exception&) {
        // Settings that cannot be written still gave what they hold.
    }
    // The edit text's font is reselected in the new list; a name that is gone keeps the typed
    // text.
    syncItems(m_fonts.IndexOf(Text()));
}

void TzdFontComboBox::Loaded()
{
    // The text is read before the fill, because the fill clears and rebuilds the items.
    const QString text = Text();
    // While m_filling is set, Click passes nothing to OnClick, so a rebuild never looks like a
    // user's choice.
    m_filling = true;
    FillFontList();
    const int index = m_fonts.IndexOf(text);
    {
        const QSignalBlocker block(this);
        // Signals are blocked so this reselection raises no highlight or activation. A name no
        // longer listed falls back to the first item.
        setCurrentIndex(index >= 0 ? index : 0);
    }
    m_filling = false;
    update();
}

void TzdFontComboBox::syncItems(int selected)
{
    // clear drops the edit text, so the text is read first. Blocking signals keeps the rebuild
    // from reaching chosen or the sample window.
    const QSignalBlocker block(this);
    const QString text = Text();
    clear();
    for (const zd::FontItem& item : m_fonts.Items())
        addItem(item.name, item.fontType);
    if (selected >= 0)
        setCurrentIndex(selected);
    else
        setEditText(text);
}

void TzdFontComboBox::chosen(int index)
{
    // The flag is cleared here so that one closing of the list counts once.
    if (!m_closingList)
        return;
    m_closingList = false;
    int selected = index;
    try {
        selected = m_fonts.Choose(index, m_mruSettings.get(), m_showMRU);
    } catch (const std::exception&) {
        // The font went to the top; the settings could not keep it.
        selected = m_fonts.IndexOf(itemText(index));
    }
    // Choosing a sorted font at row 12 with recent fonts shown returns 0, so the items are rebuilt
    // with that font selected at the top. An unchanged index needs no rebuild.
    if (selected != index)
        syncItems(selected);
}

void TzdFontComboBox::Click()
{
    TzdCustomComboBox::Click();
    if (!m_filling && OnClick)
        OnClick();
}

void TzdFontComboBox::ListOpened()
{
    // When the current item is one of the first kMRUFontCount rows, or there is none, the
    // highlight starts on row 0.
    if (currentIndex() < zd::kMRUFontCount)
        view()->setCurrentIndex(model()->index(0, 0));
    const QRect box(mapToGlobal(QPoint(0, 0)), size());
    const QScreen* scr = screen();
    // Without a screen, the right edge is put just past where the sample would end, so the sample
    // stays on the right of the box.
    const int screenRight = scr ? scr->geometry().x() + scr->geometry().width() : box.right() + 1 + kPreviewWidth + 1;
    const plat::TPoint at = zd::fontPreviewPos(plat::TRect::fromQRect(box), kPreviewWidth, kPreviewHeight,
                                               screenRight, ListOpensUpwards());
    m_preview->move(at.X, at.Y);
    // The sample opens showing the highlighted row's font.
    const int shown = view()->currentIndex().row();
    if (shown >= 0)
        m_preview->ShowFont(itemText(shown));
    m_preview->show();
    // raise keeps the sample above the open list.
    m_preview->raise();
}

void TzdFontComboBox::ListClosed()
{
    m_preview->hide();
    // The list hands over its choice right after it closes; a choice that
    // does not follow (the list was cancelled) must not count later.
    m_closingList = true;
    // The queued reset runs only once the current events are handled, so an activation delivered
    // in the same pass still sees the flag set.
    QMetaObject::invokeMethod(this, [this] { m_closingList = false; }, Qt::QueuedConnection);
}

void TzdFontComboBox::DrawItem(QPainter& painter, int index, const QRect& rect, bool selected)
{
    const QPalette& pal = palette();
    // Unselected rows use the control's own colour, resolved from a system colour when it is one.
    painter.fillRect(rect, selected ? pal.color(QPalette::Highlight) : plat::ToQColor(plat::ColorToRGB(Color())));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QPixmap* glyph = glyphOf(FontType(index));
    int glyphWidth = kNoGlyphWidth;
    if (glyph && !glyph->isNull()) {
        glyphWidth = glyph->width();
        const int x = rtl ? rect.right() - glyphWidth : rect.left() + 1;
        // The glyph is centred in the row: a 12-pixel glyph in a 20-pixel row starts 4 pixels
        // down. Right-to-left rows put it at the row's right end.
        painter.drawPixmap(x, rect.top() + (rect.height() - glyph->height()) / 2, *glyph);
    }
    // The text starts 2 pixels past the glyph, or past kNoGlyphWidth when there is none.
    QRect textRect = rect;
    if (rtl)
        textRect.setRight(rect.right() - glyphWidth - 2);
    else
        textRect.setLeft(rect.left() + glyphWidth + 2);
    painter.setPen(selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
    painter.drawText(textRect, (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine,
                     itemText(index));
    // The recent fonts are set off from the sorted list by a line.
    const int last = m_fonts.MRULast();
    if (last >= 0 && (index == last || index == last + 1)) {
        painter.setPen(plat::ToQColor(plat::ColorToRGB(plat::clBtnShadow)));
        // The line is drawn twice: at the bottom (less 2) of the last recent row and at the top of
        // the first sorted row. With MRULast 2, rows 2 and 3 each draw it across the combo's full
        // width.
        const int y = index == last ? rect.top() + rect.height() - 2 : rect.top();
        painter.drawLine(rect.left(), y, rect.left() + width() - 1, y);
    }
}

void TzdFontComboBox::DrawEditImage(QPainter& painter, int Index, const plat::TRect& rect)
{
    TzdCustomComboBox::DrawEditImage(painter, Index, rect);
    // The glyph follows the font that the edit text names, found ignoring case. Text that names no
    // listed font gets no glyph.
    const int index = m_fonts.IndexOf(Text());
    if (index < 0)
        return;
    if (const QPixmap* glyph = glyphOf(FontType(index)); glyph && !glyph->isNull())
        painter.drawPixmap(rect.Left, rect.Top + (rect.Height() - glyph->height()) / 2, *glyph);
}

void TzdFontComboBox::changeEvent(QEvent* event)
{
    TzdCustomComboBox::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        const int textHeight = zd::fontTextHeight(font());
        const int glyphHeight = TrueTypeGlyph().height();
        // Rows fit whichever is taller. With the 12-pixel glyph, text 16 high gives rows of 16,
        // while text 12 or 10 high gives 13.
        SetItemHeight(glyphHeight < textHeight ? textHeight : glyphHeight + 1);
    }
}
