/*
 * Works out, without any widget, the numbers the library's controls draw and scroll by. These are
 * scroll positions kept in range, where a flat combo box's parts and open list go, where the font
 * sample window sits, and a colour blend. FontList holds the font combo's items: Fill builds the
 * sorted installed families with the stored recent fonts on top, and Choose moves a chosen font to
 * the top and writes the slots back. Sums that could pass the int range are done in 64 bits and
 * brought back by toInt.
 */
#include "zdCtrls_model.h"

#include "IniFiles.h"

#include <algorithm>
#include <limits>

namespace zd {

// ------------------------------------------------------------ scrolling

namespace {

int toInt(qint64 value)
{
    // Out-of-range values clamp instead of wrapping: 3,000,000,000 becomes 2,147,483,647.
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

int ScrollAxis::MaxPosition() const
{
    // A range of 100 with a page of 30 gives 70; a page of 120 gives 0.
    return toInt(std::max<qint64>(0, qint64(Range) - Page));
}

int ScrollAxis::Clamp(qint64 value) const
{
    return int(std::clamp<qint64>(value, 0, MaxPosition()));
}

int ScrollAxis::BarMaximum() const
{
    return Range < Page ? 0 : Range;
}

std::optional<qint64> scrollTarget(ScrollCode code, const ScrollAxis& axis, int smallChange, int largeChange,
                                   int trackPosition)
{
    // A step is added to or taken from the position in 64 bits, so it cannot wrap before the
    // caller clamps it.
    const qint64 position = axis.Position;
    switch (code) {
    case ScrollCode::LineUp: return position - smallChange;
    case ScrollCode::LineDown: return position + smallChange;
    case ScrollCode::PageUp: return position - largeChange;
    case ScrollCode::PageDown: return position + largeChange;
    case ScrollCode::ThumbPosition:
    case ScrollCode::ThumbTrack: return trackPosition;
    case ScrollCode::Top: return 0;
    case ScrollCode::Bottom: return axis.Range; // the setter keeps it to range - page
    case ScrollCode::EndScroll: break;
    }
    return std::nullopt;
}

// ------------------------------------------------------------ combo box

ComboLook comboLook(int width, int height, int textIndent)
{
    constexpr int bw = kComboButtonWidth;
    ComboLook look;
    // For a width of 100, a height of 21, an indent of 16 and the 11-pixel button: the edit is
    // Bounds(19, 3, 65, 15), the image Rect(3, 3, 19, 18), the button Rect(86, 1, 99, 20) and the
    // separator at x 85.
    look.edit = plat::Bounds(textIndent + 3, 3, width - bw - textIndent - 8, height - 6);
    look.image = plat::Rect(3, 3, textIndent + 3, height - 3);
    look.button = plat::Rect(width - bw - 3, 1, width - 1, height - 1);
    look.separatorX = width - bw - 4;
    // Rounding to nearest, ties to even, as the drawing rules ask.
    look.arrow.X = int(std::nearbyint(bw / 2.0)) + width - bw - 4;
    // With those numbers, the arrow sits at x 6 + 85 = 91 (5.5 rounds to 6) and y 8 + 1 = 9 (8.5
    // rounds to 8).
    look.arrow.Y = int(std::nearbyint((height - 4) / 2.0)) + 1;
    return look;
}

int comboListHeight(int itemHeight, int dropDownCount, int itemCount, int chrome)
{
    // A drop-down count or item count of 0 or less still gives one row. An item height of 16 with
    // a count of 8, 20 items and the default chrome gives 16 * 8 + 2 = 130.
    const qint64 rows = (dropDownCount <= 0 || itemCount <= 0) ? 1 : std::min(dropDownCount, itemCount);
    return toInt(qint64(itemHeight) * rows + chrome);
}

bool comboListOpensUpwards(int boxTop, int listHeight, int fontTextHeight, int screenBottom)
{
    // A top of 900, a list of 130 and text 13 high on a screen ending at 1040 gives 1049 > 1040,
    // so the list opens upwards.
    return qint64(boxTop) + listHeight + fontTextHeight + 6 > screenBottom;
}

// ------------------------------------------------------------ font list

plat::TPoint fontPreviewPos(const plat::TRect& box, int previewWidth, int previewHeight, int screenRight,
                            bool upwards)
{
    plat::TPoint p{box.Right + 1, box.Bottom};
    // With the box's right at 400 and a 200-wide window on a screen ending at 1024, x 401 fits.
    // With the right at 900 it would pass, so x moves to the box's left less 201.
    if (qint64(p.X) + previewWidth > screenRight)
        p.X = box.Left - 1 - previewWidth;
    if (upwards)
        p.Y = box.Top - previewHeight;
    return p;
}

const QString kMRUFontSection = QStringLiteral("MRUFont");

namespace {

QString slotKey(const char* prefix, int slot)
{
    // slotKey("Font", 3) gives "Font3".
    return QLatin1String(prefix) + QString::number(slot);
}

} // namespace

int FontList::IndexOf(const QString& name) const
{
    // The search is linear and ignores case. Recent fonts sit on top, so a name that is also
    // recent is found in the recent rows first.
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void FontList::Fill(std::vector<FontItem> installed, plat::TCustomIniFile* settings, bool showMRU)
{
    // A stable sort keeps the first-reported entry of each name ahead of its twins that differ
    // only in case, so unique keeps that entry and its type.
    std::stable_sort(installed.begin(), installed.end(), [](const FontItem& a, const FontItem& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    installed.erase(std::unique(installed.begin(), installed.end(),
                                [](const FontItem& a, const FontItem& b) {
                                    return a.name.compare(b.name, Qt::CaseInsensitive) == 0;
                                }),
                    installed.end());
    m_items = std::move(installed);
    m_mruLast = -1;
    if (!showMRU || !settings)
        return;
    // Slots are read from the last to slot 0, each inserted at the front, so slot 0 ends on top
    // and the stored order is kept. The name and type are taken as the settings hold them.
    for (int slot = kMRUFontCount - 1; slot >= 0; --slot) {
        const QString name = settings->ReadString(kMRUFontSection, slotKey("Font", slot), QString());
        if (!name.isEmpty() && IndexOf(name) >= 0) {
            const int type = settings->ReadInteger(kMRUFontSection, slotKey("FontType", slot), 0);
            m_items.insert(m_items.begin(), FontItem{name, type});
            ++m_mruLast;
        } else {
            // A slot that names nothing, or a font no longer installed, is emptied: blank name and
            // type 0.
            settings->WriteString(kMRUFontSection, slotKey("Font", slot), QString());
            settings->WriteInteger(kMRUFontSection, slotKey("FontType", slot), 0);
        }
    }
}

int FontList::Choose(int index, plat::TCustomIniFile* settings, bool showMRU)
{
    if (index <= 0 || index >= int(m_items.size()) || !showMRU)
        return index;
    // The item is copied, because inserting into m_items would leave a reference dangling.
    const FontItem chosen = m_items[std::size_t(index)];
    const int first = IndexOf(chosen.name);
    // A font not yet recent goes on top. With five recent fonts already (m_mruLast 4), the oldest
    // has moved to row 5 and is erased, so the count stays five; otherwise the recent part grows
    // by one. The font also keeps its place in the sorted part.
    if (first > m_mruLast) {
        m_items.insert(m_items.begin(), chosen);
        if (m_mruLast > kMRUFontCount - 2)
            m_items.erase(m_items.begin() + kMRUFontCount);
        else
            ++m_mruLast;
    } else {
        // A font that is already recent moves to the top, and the count does not change.
        m_items.erase(m_items.begin() + first);
        m_items.insert(m_items.begin(), chosen);
    }
    // Without the recent fonts shown nothing was read, and writing the
    // slots then would wipe what another list keeps there.
    if (settings)
        writeSlots(*settings);
    return 0;
}

void FontList::writeSlots(plat::TCustomIniFile& settings) const
{
    for (int slot = 0; slot < kMRUFontCount; ++slot) {
        // Slots past m_mruLast get an empty name and type 0, so a shorter recent list clears the
        // old entries.
        const bool used = slot <= m_mruLast;
        settings.WriteString(kMRUFontSection, slotKey("Font", slot), used ? m_items[std::size_t(slot)].name : QString());
        settings.WriteInteger(kMRUFontSection, slotKey("FontType", slot), used ? m_items[std::size_t(slot)].fontType : 0);
    }
}

} // namespace zd

plat::TColor zdBlendColors(plat::TColor Color1, plat::TColor Color2, int Amount)
{
    const qint64 c1 = plat::ColorToRGB(Color1);
    const qint64 c2 = plat::ColorToRGB(Color2);
    // With an Amount of 30 the mix is over 100: channels of 200 and 100 give (6000 + 7000 + 50) /
    // 100 = 130. An Amount of 300 splits 300 and 700 over 1000.
    const qint64 base = Amount < 100 ? 100 : 1000;
    plat::TColor result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const qint64 a = (c1 >> shift) & 0xFF;
        const qint64 b = (c2 >> shift) & 0xFF;
        // Adding half the base rounds to nearest instead of down.
        const qint64 mixed = (a * Amount + b * (base - Amount) + base / 2) / base;
        result |= plat::TColor((mixed & 0xFF) << shift);
    }
    return result;
}
