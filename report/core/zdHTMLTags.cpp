/*
 * Strips HTML-like format tags from memo text and records one format per remaining character,
 * grouped by laid-out line. ExpandTags walks the text: each '<' that applyTag recognises changes
 * the scan state (CurStyle, CurColor, CurSize, CurDrop, CurNoWrap, CurScriptPos), and every other
 * character gets a record from makeRecord. The records go into the last group, and SourcePos
 * advances past tags and characters alike. Wrap and WrapAll then split that last group as lines
 * are cut. FillCharWidths and SpacingCount read a group back and measure each run of equal style
 * on the canvas. Init must come first, because it resets the defaults, the scan state and the
 * groups.
 */
#include "zdHTMLTags.h"

#include "Canvas.h"
#include "Exceptions.h"
#include "zdWideStrings.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// What a tag does to the current format.
enum class TagAction { StyleOn, StyleOff, NoWrapOn, NoWrapOff, FontOff, Subscript, Superscript, ScriptOff };

// One tag that carries no value: its exact text, including the closing '>', and what it does.
struct SimpleTag {
    QLatin1StringView text;
    TagAction action;
    // Only StyleOn and StyleOff read this field. The other actions keep the bold default and
    // ignore it.
    plat::TFontStyle style = plat::fsBold; // of StyleOn and StyleOff
};

// Every tag without a value, compared ignoring case.
constexpr SimpleTag kSimpleTags[] = {
    {QLatin1StringView("<b>"), TagAction::StyleOn, plat::fsBold},
    {QLatin1StringView("<i>"), TagAction::StyleOn, plat::fsItalic},
    {QLatin1StringView("<u>"), TagAction::StyleOn, plat::fsUnderline},
    {QLatin1StringView("</b>"), TagAction::StyleOff, plat::fsBold},
    {QLatin1StringView("</i>"), TagAction::StyleOff, plat::fsItalic},
    {QLatin1StringView("</u>"), TagAction::StyleOff, plat::fsUnderline},
    {QLatin1StringView("</strike>"), TagAction::StyleOff, plat::fsStrikeOut},
    {QLatin1StringView("</nowrap>"), TagAction::NoWrapOff},
    {QLatin1StringView("</font>"), TagAction::FontOff},
    {QLatin1StringView("</sub>"), TagAction::ScriptOff},
    {QLatin1StringView("</sup>"), TagAction::ScriptOff},
    {QLatin1StringView("<sub>"), TagAction::Subscript},
    {QLatin1StringView("<sup>"), TagAction::Superscript},
    {QLatin1StringView("<nowrap>"), TagAction::NoWrapOn},
    {QLatin1StringView("<strike>"), TagAction::StyleOn, plat::fsStrikeOut},
};

// Prefix of the only tag that carries a value. The value runs to the next '>'.
constexpr QLatin1StringView kFontColorTag("<font color=");
// Mask applied after each digit is shifted in, so earlier digits fall off the top.
constexpr int kColorBits = 0xFFFFFF; // a '#' colour keeps its low 24 bits

// True when the text at pos spells the tag, ignoring case. Near the end of the text, mid returns
// fewer characters than the tag has, so the comparison fails instead of reading past the end.
bool textAt(const QString& text, qsizetype pos, QLatin1StringView tag)
{
    return QStringView(text).mid(pos, tag.size()).compare(tag, Qt::CaseInsensitive) == 0;
}

// Value 0 to 15 of a hexadecimal digit in either case, or -1 for any other character.
int hexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// "RRGGBB" (any number of hexadecimal digits; only the last six count) as
// the platform's colour, blue in the high byte.
plat::TColor hexToColor(QStringView digits)
{
    // Example: "FF8000" builds 0xFF8000. Red FF moves to the low byte and blue 00 to the high
    // byte, giving 0x0080FF.
    quint32 value = 0;
    for (QChar c : digits) {
        const int d = hexDigit(c);
        // One bad character fails the whole colour, and the message quotes all the digits.
        if (d < 0)
            throw plat::EConvertError(QStringLiteral("'$%1' is not a valid integer value").arg(digits.toString()));
        value = ((value << 4) | quint32(d)) & kColorBits;
    }
    return plat::TColor(((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF));
}

// Clamps a 64-bit sum into int range, so a huge width becomes INT_MAX instead of wrapping.
int saturateTag(qint64 v)
{
    return int(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

// ---------------------------------------------------------------- records

bool TzdHTMLTag::SameFormatAs(const TzdHTMLTag& o) const
{
    // Compares only the fields that need a font or colour change. SourcePos, Reduced and ScriptPos
    // are not compared.
    return Style == o.Style && Color == o.Color && Size == o.Size && BaselineDrop == o.BaselineDrop
           && NoWrap == o.NoWrap;
}

TzdHTMLTag& TzdHTMLTags::Items(int index)
{
    // Bounds check shared by both overloads. The const overload calls this one by casting away
    // const.
    if (index < 0 || index >= Count())
        throw plat::EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_items[size_t(index)];
}

const TzdHTMLTag& TzdHTMLTags::Items(int index) const { return const_cast<TzdHTMLTags*>(this)->Items(index); }

// ---------------------------------------------------------------- list

void TzdHTMLTagsList::Init(plat::TColor color, int size, plat::TFontStyles style)
{
    // Each default and its current value start equal, so text without tags matches the defaults
    // and gets SameFormat records.
    DefaultColor = CurColor = color;
    DefaultSize = CurSize = size;
    DefaultStyle = CurStyle = style;
    CurDrop = 0;
    CurNoWrap = false;
    CurScriptPos = spBaseline;
    // Positions are 1-based, so the first source character is 1.
    SourcePos = 1;
    m_lines.clear();
}

// Does nothing while no group exists. ExpandTags creates the first group itself.
void TzdHTMLTagsList::NewLine()
{
    if (!m_lines.empty())
        m_lines.emplace_back();
}

TzdHTMLTags& TzdHTMLTagsList::GetLine(int index)
{
    if (index < 0 || index >= Count())
        throw plat::EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_lines[size_t(index)];
}

const TzdHTMLTags& TzdHTMLTagsList::GetLine(int index) const { return const_cast<TzdHTMLTagsList*>(this)->GetLine(index); }

// An index outside the list changes nothing. DeleteFrom(0) removes every group.
void TzdHTMLTagsList::DeleteFrom(int index)
{
    if (index >= 0 && index < Count())
        m_lines.resize(size_t(index));
}

// With fewer than two records in the last group, it falls back to the final record of the group
// before it. Returns nullptr when that group is missing or empty.
const TzdHTMLTag* TzdHTMLTagsList::PrevTag() const
{
    if (m_lines.empty())
        return nullptr;
    const auto& last = m_lines.back().m_items;
    if (last.size() >= 2)
        return &last[last.size() - 2];
    if (m_lines.size() < 2 || m_lines[m_lines.size() - 2].m_items.empty())
        return nullptr;
    return &m_lines[m_lines.size() - 2].m_items.back();
}

qsizetype TzdHTMLTagsList::applyTag(const QString& text, qsizetype pos)
{
    // Each entry includes its closing '>', so no entry is a prefix of another and the table order
    // does not decide which tag matches.
    for (const SimpleTag& tag : kSimpleTags) {
        if (!textAt(text, pos, tag.text))
            continue;
        switch (tag.action) {
        case TagAction::StyleOn: CurStyle.include(tag.style); break;
        case TagAction::StyleOff: CurStyle.exclude(tag.style); break;
        case TagAction::NoWrapOff: CurNoWrap = false; break;
        case TagAction::NoWrapOn: CurNoWrap = true; break;
        // There is no stack: any </font> returns to the default colour, whatever colours came
        // before.
        case TagAction::FontOff: CurColor = DefaultColor; break;
        case TagAction::ScriptOff:
            // Closing either script tag resets size, drop and position together. A </sub>
            // therefore also ends a <sup>.
            CurSize = DefaultSize;
            CurDrop = 0;
            CurScriptPos = spBaseline;
            break;
        case TagAction::Subscript:
        case TagAction::Superscript:
            // Both scripts shrink from the default size, not the current one, so nesting them does
            // not shrink further. Example: 12 points becomes 8.
            CurSize = zd::reducedSize(DefaultSize);
            // Only subscript sets a drop of 1. Superscript keeps 0 and is told apart by
            // CurScriptPos.
            CurDrop = tag.action == TagAction::Subscript ? 1 : 0;
            CurScriptPos = tag.action == TagAction::Subscript ? spSubscript : spSuperscript;
            break;
        }
        return tag.text.size();
    }
    if (!textAt(text, pos, kFontColorTag))
        return 0;
    const qsizetype close = text.indexOf(QLatin1Char('>'), pos + kFontColorTag.size());
    // An unclosed font tag returns 0, and its '<' stays in the text as an ordinary character.
    if (close < 0)
        return 0;
    qsizetype from = pos + kFontColorTag.size();
    while (from < close && text[from] == QLatin1Char(' '))
        ++from;
    const QStringView value = QStringView(text).mid(from, close - from);
    // A quoted value of the form "#digits" needs at least one digit between "# and the closing
    // quote, hence the size above 3.
    if (value.size() > 3 && value.startsWith(QLatin1StringView("\"#")) && value.endsWith(QLatin1Char('"'))) {
        // Example: <font color="#FF0000"> at pos 0 has its '>' at index 21. The digits are FF0000,
        // and the tag is 22 characters long.
        CurColor = hexToColor(value.mid(2, value.size() - 3));
    } else {
        plat::TColor named = 0;
        // Any other value is looked up as a colour name with the "cl" prefix, for example red
        // becomes "clred". A name that is not found returns 0, and the tag text stays in the
        // output.
        if (!plat::IdentToColor(QLatin1StringView("cl") + value.toString(), named))
            return 0;
        CurColor = named;
    }
    // The returned length includes the '>', so the caller skips the whole tag.
    return close + 1 - pos;
}

TzdHTMLTag TzdHTMLTagsList::makeRecord(const TzdHTMLTag* previous) const
{
    TzdHTMLTag t;
    t.SourcePos = SourcePos;
    t.Size = CurSize;
    t.Style = CurStyle;
    t.Color = CurColor;
    t.BaselineDrop = CurDrop;
    t.NoWrap = CurNoWrap;
    t.ScriptPos = CurScriptPos;
    // Reduced is true whenever the current size differs from the default, which in practice means
    // sub- or superscript.
    t.Reduced = CurSize != DefaultSize;
    // With tags disabled, every record counts as unchanged from its predecessor.
    if (!TagsEnabled)
        t.SameFormat = true;
    else if (previous)
        t.SameFormat = t.SameFormatAs(*previous);
    else
        t.SameFormat = t.Style == DefaultStyle && t.Color == DefaultColor && t.Size == DefaultSize;
    return t;
}

void TzdHTMLTagsList::ExpandTags(QString& text)
{
    if (m_lines.empty())
        m_lines.emplace_back();
    // The record before the first new one: the last of this group, or of
    // the group before it.
    const TzdHTMLTag* last = nullptr;
    // The predecessor may lie in the group before when the last group is still empty, for example
    // right after NewLine.
    if (!m_lines.back().m_items.empty())
        last = &m_lines.back().m_items.back();
    else if (m_lines.size() >= 2 && !m_lines[m_lines.size() - 2].m_items.empty())
        last = &m_lines[m_lines.size() - 2].m_items.back();
    // A copy, because push_back into the group may reallocate and invalidate the pointer last.
    TzdHTMLTag previous;
    bool hasPrevious = last != nullptr;
    if (last)
        previous = *last;

    auto& group = m_lines.back().m_items;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        // A '<' that starts no known tag falls through and becomes an ordinary character with its
        // own record.
        if (TagsEnabled && text[i] == QLatin1Char('<')) {
            if (const qsizetype length = applyTag(text, i)) {
                SourcePos += int(length);
                i += length;
                continue;
            }
        }
        // Each record is compared with the one just made, so SameFormat marks exactly the places
        // where the format changes.
        previous = makeRecord(hasPrevious ? &previous : nullptr);
        hasPrevious = true;
        group.push_back(previous);
        out += text[i];
        ++SourcePos;
        ++i;
    }
    if (out.isEmpty()) {
        // The blank stands for an empty paragraph; it takes no place in the
        // source, so the positions after it stay true.
        group.push_back(makeRecord(hasPrevious ? &previous : nullptr));
        // The group then holds one record for one blank, which keeps records and characters the
        // same count.
        out = QStringLiteral(" ");
    }
    text = out;
}

void TzdHTMLTagsList::Wrap(int count, bool addHyphen)
{
    if (m_lines.empty())
        return;
    count = std::max(0, count);
    // Only the last group is ever split. The groups before it are already finished lines.
    const size_t kept = m_lines.size() - 1;
    bool split = false;
    // Example: with 10 records and count 6, the kept group holds 6 records and a new last group
    // takes the other 4. With 6 records or fewer, nothing is split.
    if (m_lines[kept].m_items.size() > size_t(count)) {
        auto& items = m_lines[kept].m_items;
        TzdHTMLTags tail;
        tail.m_items.assign(items.begin() + count, items.end());
        items.resize(size_t(count));
        m_lines.push_back(std::move(tail));
        split = true;
    }
    auto& old = m_lines[kept].m_items;
    if (old.empty())
        return;
    // The hyphen's record is appended even when no split happened, so the line's added hyphen
    // still has a format.
    if (addHyphen) {
        const TzdHTMLTag hyphen = old.back();
        old.push_back(hyphen);
    } else if (split && m_lines.back().m_items.front().SameFormat) {
        takeFormat(m_lines.back().m_items.front(), old.back());
    }
}

void TzdHTMLTagsList::WrapAll(const std::vector<Cut>& cuts)
{
    if (m_lines.empty() || cuts.empty())
        return;
    // The paragraph's records are cut from the front; moving the tail for
    // every line would make long paragraphs quadratic.
    std::vector<TzdHTMLTag> rest = std::move(m_lines.back().m_items);
    m_lines.pop_back();
    size_t pos = 0;
    size_t next = 0;
    for (; next < cuts.size(); ++next) {
        // A negative count is treated as 0, as in Wrap.
        const size_t count = size_t(std::max(0, cuts[next].Count));
        // Stops at the first cut that would leave no records beyond it. The remaining cuts go
        // through Wrap at the end, which keeps Wrap's behaviour, including the hyphen on an
        // unsplit line.
        if (rest.size() - pos <= count)
            break; // nothing beyond: no new group, as Wrap does
        TzdHTMLTags group;
        group.m_items.assign(rest.begin() + qsizetype(pos), rest.begin() + qsizetype(pos + count));
        pos += count;
        if (!group.m_items.empty()) {
            if (cuts[next].AddHyphen)
                group.m_items.push_back(group.m_items.back());
            else if (rest[pos].SameFormat)
                takeFormat(rest[pos], group.m_items.back());
        }
        m_lines.push_back(std::move(group));
    }
    TzdHTMLTags last;
    last.m_items.assign(rest.begin() + qsizetype(pos), rest.end());
    m_lines.push_back(std::move(last));
    // Runs only when the loop ended early, applying the remaining cuts to the final group.
    for (; next < cuts.size(); ++next)
        Wrap(cuts[next].Count, cuts[next].AddHyphen);
}

void TzdHTMLTagsList::takeFormat(TzdHTMLTag& first, const TzdHTMLTag& previous)
{
    // A new line starts with an explicit format, but keeps its own place in
    // the source: the next part of a split text begins there.
    const int ownPos = first.SourcePos;
    // Every field is copied from the predecessor, SameFormat and Reduced included, except the
    // source position.
    first = previous;
    first.SourcePos = ownPos;
}

int TzdHTMLTagsList::FillCharWidths(std::vector<int>& widths, const QString& text, bool forceWide, bool cumulative,
                                    int addSpacing, int lineIndex, plat::TCanvas& canvas) const
{
    // Widths are measured on the converted text, which has the same length, so index k still
    // matches record k.
    const QString measured = zd::charsetText(text, canvas.Font().Charset(), forceWide);
    const qsizetype n = measured.size();
    widths.assign(size_t(n), 0);
    const std::vector<TzdHTMLTag>* records =
        lineIndex >= 0 && lineIndex < Count() ? &m_lines[size_t(lineIndex)].m_items : nullptr;
    const auto record = [records](qsizetype i) -> const TzdHTMLTag* {
        if (!records || records->empty())
            return nullptr;
        // Characters past the last record use the last record. This covers a trailing hyphen or
        // any extra characters.
        return &(*records)[size_t(std::min<qsizetype>(i, qsizetype(records->size()) - 1))];
    };
    // Advances have no kerning, so each run of one style is measured alone.
    // The spacing follows each character, after its last unit
    // (GetSpacingCounts).
    std::vector<int> advances, counts;
    qint64 total = 0;
    for (qsizetype i = 0; i < n;) {
        const TzdHTMLTag* first = record(i);
        const plat::TFontStyles style = first ? first->Style : canvas.Font().Style();
        qsizetype j = i + 1;
        // Extends the run while the style stays the same. Size and colour do not split runs,
        // because only the style is set on the font.
        while (j < n && (record(j) ? record(j)->Style : style) == style)
            ++j;
        // This changes the canvas font. After the call it keeps the style of the last run.
        canvas.Font().SetStyle(style);
        const QString run = measured.mid(i, j - i);
        canvas.GetCharWidths(run, advances);
        if (addSpacing != 0)
            canvas.GetSpacingCounts(run, counts);
        for (qsizetype k = i; k < j; ++k) {
            qint64 w = qint64(advances[size_t(k - i)]);
            if (addSpacing != 0)
                w += qint64(addSpacing) * counts[size_t(k - i)];
            if (const TzdHTMLTag* r = record(k); r && r->Reduced)
                w = qint64(std::nearbyint(w / 1.5L));
            widths[size_t(k)] = saturateTag(w);
            // The total adds the unclamped widths, so clamping one entry does not change the
            // total.
            total += w;
            if (cumulative)
                widths[size_t(k)] = saturateTag(total);
        }
        i = j;
    }
    return saturateTag(total);
}

int TzdHTMLTagsList::SpacingCount(const QString& text, bool forceWide, int lineIndex, plat::TCanvas& canvas) const
{
    const QString measured = zd::charsetText(text, canvas.Font().Charset(), forceWide);
    const qsizetype n = measured.size();
    const std::vector<TzdHTMLTag>* records =
        lineIndex >= 0 && lineIndex < Count() ? &m_lines[size_t(lineIndex)].m_items : nullptr;
    // Uses the same run splitting and clamping to the last record as FillCharWidths, so both count
    // spacing the same way.
    const auto styleAt = [&](qsizetype i) {
        if (!records || records->empty())
            return canvas.Font().Style();
        return (*records)[size_t(std::min<qsizetype>(i, qsizetype(records->size()) - 1))].Style;
    };
    std::vector<int> counts;
    qint64 total = 0;
    for (qsizetype i = 0; i < n;) {
        const plat::TFontStyles style = styleAt(i);
        qsizetype j = i + 1;
        while (j < n && styleAt(j) == style)
            ++j;
        // The canvas font is also left in the last run's style here.
        canvas.Font().SetStyle(style);
        total += canvas.GetSpacingCounts(measured.mid(i, j - i), counts);
        i = j;
    }
    return saturateTag(total);
}

// ---------------------------------------------------------------- helpers

namespace zd {

// Rounds to nearest: 12 gives 8, and 10 gives 6.67, which rounds to 7.
int reducedSize(int size) { return int(std::nearbyint(size / 1.5L)); }

QString charsetText(const QString& text, plat::TFontCharset charset, bool forceWide)
{
    // The text comes back unchanged when no conversion is needed.
    if (forceWide || charset == plat::DEFAULT_CHARSET || text.isEmpty())
        return text;
    QString back;
    try {
        back = zdAnsiToWide(zdWideToAnsi(text, charset), charset);
    } catch (const plat::Exception&) {
        return text; // a character set without a code page shows the text as it is
    }
    // When the round trip keeps the length, its result is used directly.
    if (back.size() == text.size())
        return back;
    // Some character changed its length on the way (a surrogate pair, a
    // double-byte sequence): convert character by character, padding.
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A valid surrogate pair is converted as one unit of length 2. A lone surrogate is
        // converted by itself.
        const qsizetype len = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        QString one = zdAnsiToWide(zdWideToAnsi(text.mid(i, len), charset), charset);
        one = one.left(len);
        while (one.size() < len)
            one += QLatin1Char('?');
        out += one;
        // Skips the low surrogate of a pair, together with the loop's own ++i.
        i += len - 1;
    }
    return out;
}

} // namespace zd
