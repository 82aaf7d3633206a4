/*
 * Keeps a plain text as a list of line records, each holding its text, a data pointer, a range
 * value, flags and a cached tab-expanded length, and caches which line is longest, falling back to
 * -1 whenever an edit might change the answer. Text comes in through SetText or byte loading, both
 * of which cut the new lines with cutLines before the old ones are cleared. Text goes out through
 * Text, SaveBytes or SaveToFile; SaveToFile writes through TPlainEditFileWriter, which buffers
 * encoded bytes into a QSaveFile that replaces the target only on Commit. Most mutators bracket
 * their work in an UpdateScope and report inserted, deleted, replaced or cleared lines through
 * callbacks. The undo list stamps each change with a positive change number, gives a compound
 * block one shared number, trims whole steps down to a limit and tracks a clean point by number.
 */
#include "PlainEditTextBuffer.h"

#include "Exceptions.h"
#include "Files.h"
#include "Streams.h"

#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace {

constexpr QChar kCR = QLatin1Char('\r');
constexpr QChar kLF = QLatin1Char('\n');
// Text() joins lines with this pair whatever the stored line break format, while the save paths
// use the format.
const QString kLineBreakCRLF = QStringLiteral("\r\n");

// BeginUpdate/EndUpdate on every path, as the store's notifications may raise.
class UpdateScope {
public:
    explicit UpdateScope(plat::TStrings& list) : m_list(list) { m_list.BeginUpdate(); }
    ~UpdateScope() { m_list.EndUpdate(); }
    UpdateScope(const UpdateScope&) = delete;
    UpdateScope& operator=(const UpdateScope&) = delete;

private:
    // A reference, so the list must outlive the scope; copying is deleted so that EndUpdate runs
    // only once per BeginUpdate.
    plat::TStrings& m_list;
};

// Any value other than lbfLF or lbfCR falls through to CR LF. The result is a string literal, so
// the pointer stays valid for emitBytes to read later.
const char* lineBreakBytes(TPlainLineBreakFormat format)
{
    switch (format) {
    case lbfLF:
        return "\n";
    case lbfCR:
        return "\r";
    case lbfCRLF:
        break;
    }
    return "\r\n";
}

QString lineBreakText(TPlainLineBreakFormat format) { return QString::fromLatin1(lineBreakBytes(format)); }

// sawCR and sawLF record whether each break character occurs anywhere, and loadBytes uses them to
// pick the line break format.
struct LineCut {
    std::vector<TPlainEditStringRec> records;
    bool sawCR = false;
    bool sawLF = false;
};

// Lines end at CR LF, a lone CR or a lone LF (LF CR ends one line and starts
// an empty one); a final break adds an empty line when asked to. The lines
// are counted first so that their records are made in place.
template <class Ch, class MakeText>
LineCut cutLines(const Ch* d, qsizetype n, bool lastBreakAddsLine, MakeText makeText)
{
    const Ch cr = Ch('\r');
    const Ch lf = Ch('\n');
    LineCut cut;
    // Each CR and each LF is counted separately, so a CR LF pair counts twice and the reserve is
    // an upper bound: "a\r\nb" counts 2 breaks and reserves 3 records, but yields 2 lines.
    qsizetype breaks = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (d[i] == lf) {
            cut.sawLF = true;
            ++breaks;
        } else if (d[i] == cr) {
            cut.sawCR = true;
            ++breaks;
        }
    }
    std::vector<TPlainEditStringRec>& records = cut.records;
    records.reserve(size_t(breaks) + 1);
    qsizetype i = 0;
    while (i < n) {
        const qsizetype start = i;
        while (i < n && d[i] != cr && d[i] != lf)
            ++i;
        TPlainEditStringRec rec;
        // makeText alone decides how the span is turned into a QString, so the same cutter serves
        // decoded QChar text and raw bytes.
        rec.Text = makeText(d + start, i - start);
        records.push_back(std::move(rec));
        // A CR and then an optional LF are taken as one break. LF is checked after CR, so "a\n\rb"
        // gives "a", "" and "b".
        if (i < n && d[i] == cr)
            ++i;
        if (i < n && d[i] == lf)
            ++i;
    }
    // The loop makes no line after a final break, so "a\n" gives only "a" unless asked, and then
    // "a" and "". Empty input gives no records at all.
    if (lastBreakAddsLine && n > 0 && (d[n - 1] == cr || d[n - 1] == lf))
        records.emplace_back();
    return cut;
}

} // namespace

// ------------------------------------------------------------ string list

TPlainEditStringList::TPlainEditStringList() { SetTabWidth(8); }

TPlainEditStringList::~TPlainEditStringList() = default;

// Always throws, and the setters below rely on it not returning after an index check.
void TPlainEditStringList::listIndexError(int index) const
{
    throw plat::EPlainEditStringList(QStringLiteral("Invalid stringlist index %1").arg(index));
}

// Readers are lenient, returning an empty string (or null in Objects) out of range, while setters
// throw through listIndexError.
QString TPlainEditStringList::Strings(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    return m_lines[size_t(index)].Text;
}

void* TPlainEditStringList::Objects(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return m_lines[size_t(index)].Data;
}

void TPlainEditStringList::SetStrings(int index, const QString& s)
{
    // An index equal to Count appends instead of throwing.
    if (index == Count()) {
        Add(s);
        return;
    }
    if (index < 0 || index >= Count())
        listIndexError(index);
    UpdateScope update(*this);
    TPlainEditStringRec& rec = m_lines[size_t(index)];
    // The longest line stays known when the new text cannot change the answer.
    if (m_longestIndex >= 0) {
        const int longest = m_lines[size_t(m_longestIndex)].ExpandedLength;
        const int length = TabExpandedLength(s, m_tabWidth);
        if (index == m_longestIndex ? length < longest : length > longest)
            m_longestIndex = length > longest ? index : -1;
    }
    rec.Flags = sfExpansionStale;
    rec.Text = s;
    // The cached longest line is measured again at once, because the comparisons above and
    // LongestExpandedLength read its ExpandedLength directly.
    if (m_longestIndex == index)
        expand(index);
    if (OnReplaced)
        OnReplaced(this, index, 1);
}

// Only the data pointer changes, so OnReplaced is not fired.
void TPlainEditStringList::SetObjects(int index, void* object)
{
    if (index < 0 || index >= Count())
        listIndexError(index);
    UpdateScope update(*this);
    m_lines[size_t(index)].Data = object;
}

int TPlainEditStringList::Add(const QString& s)
{
    const int index = Count();
    Insert(index, s);
    return index;
}

void TPlainEditStringList::Insert(int index, const QString& s)
{
    if (index < 0 || index > Count())
        listIndexError(index);
    UpdateScope update(*this);
    // m_capacity is a count kept apart from the vector and grows in the steps of growFor.
    if (Count() >= m_capacity)
        growFor(1);
    // A new line longer than the cached longest invalidates the cache; otherwise a cached index at
    // or after the insertion point moves down by one.
    if (m_longestIndex >= 0) {
        const int longest = m_lines[size_t(m_longestIndex)].ExpandedLength;
        if (TabExpandedLength(s, m_tabWidth) > longest)
            m_longestIndex = -1;
        else if (m_longestIndex >= index)
            ++m_longestIndex;
    }
    TPlainEditStringRec rec;
    rec.Text = s;
    m_lines.insert(m_lines.begin() + index, std::move(rec));
    if (OnInserted)
        OnInserted(this, index, 1);
}

// m_capacity grows until it fits Count() + extra. Starting from 0: 16, 32, 48, 64, 80 (64 still
// steps by 16), then 100, 125; it stops at INT_MAX instead of overflowing.
void TPlainEditStringList::growFor(int extra)
{
    // Steps of 16 while small, then a quarter.
    while (m_capacity < Count() + extra) {
        const int step = m_capacity <= 64 ? 16 : m_capacity / 4;
        m_capacity = m_capacity > std::numeric_limits<int>::max() - step ? std::numeric_limits<int>::max()
                                                                          : m_capacity + step;
    }
    m_lines.reserve(size_t(m_capacity));
}

// Callers hold the UpdateScope; this only splices the records in and fires one OnInserted for the
// whole batch.
void TPlainEditStringList::insertRecords(int index, std::vector<TPlainEditStringRec>&& records)
{
    if (records.empty())
        return;
    const int n = int(records.size());
    if (Count() + n > m_capacity)
        m_capacity = (Count() + n + 15) / 16 * 16;
    // The new records carry no measured lengths yet, so the cached longest line cannot be trusted.
    m_longestIndex = -1;
    if (m_lines.empty()) {
        m_lines = std::move(records); // a whole new text: no records to move
    } else {
        m_lines.reserve(size_t(m_capacity));
        m_lines.insert(m_lines.begin() + index, std::make_move_iterator(records.begin()),
                       std::make_move_iterator(records.end()));
    }
    if (OnInserted)
        OnInserted(this, index, n);
}

// Copies each text and data pointer into new records and inserts them in one batch, so a single
// OnInserted reports all n lines.
void TPlainEditStringList::AddStrings(const plat::TStrings& strings)
{
    const int n = strings.Count();
    if (n == 0)
        return;
    UpdateScope update(*this);
    std::vector<TPlainEditStringRec> records(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        records[size_t(i)].Text = strings.Strings(i);
        records[size_t(i)].Data = strings.Objects(i);
    }
    insertRecords(Count(), std::move(records));
}

void TPlainEditStringList::Delete(int index)
{
    if (index < 0 || index >= Count())
        listIndexError(index);
    UpdateScope update(*this);
    m_lines.erase(m_lines.begin() + index);
    // Deleting the cached longest line invalidates the cache; a cached line after it moves up by
    // one.
    if (m_longestIndex == index)
        m_longestIndex = -1;
    else if (m_longestIndex > index)
        --m_longestIndex;
    if (OnDeleted)
        OnDeleted(this, index, 1);
}

void TPlainEditStringList::Clear()
{
    if (Count() > 0) {
        UpdateScope update(*this);
        m_lines.clear();
        // shrink_to_fit releases the memory of the old lines as well as emptying the vector.
        // OnCleared fires only when there were lines.
        m_lines.shrink_to_fit();
        m_capacity = 0;
        m_longestIndex = -1;
        if (OnCleared)
            OnCleared(this);
    }
    m_longestIndex = -1;
}

// Whole records swap, including data, range and flags, and the cached longest index follows its
// line. No line callback fires.
void TPlainEditStringList::Exchange(int index1, int index2)
{
    if (index1 < 0 || index1 >= Count())
        listIndexError(index1);
    if (index2 < 0 || index2 >= Count())
        listIndexError(index2);
    UpdateScope update(*this);
    std::swap(m_lines[size_t(index1)], m_lines[size_t(index2)]);
    if (m_longestIndex == index1)
        m_longestIndex = index2;
    else if (m_longestIndex == index2)
        m_longestIndex = index1;
}

void TPlainEditStringList::SetCapacity(int capacity)
{
    // Throws rather than drop lines below the current count.
    if (capacity < Count())
        throw plat::EListError(QStringLiteral("Stringlist capacity cannot be smaller than count"));
    m_capacity = capacity;
    m_lines.reserve(size_t(capacity));
}

// true fires OnChanging and false fires OnChange.
void TPlainEditStringList::SetUpdateState(bool updating)
{
    if (updating) {
        if (OnChanging)
            OnChanging(this);
    } else if (OnChange) {
        OnChange(this);
    }
}

QString TPlainEditStringList::Text() const
{
    // Two extra characters are reserved per line for the CR LF; there is no break after the last
    // line, and an empty list gives an empty string.
    qsizetype size = 0;
    for (const TPlainEditStringRec& rec : m_lines)
        size += rec.Text.size() + 2;
    QString result;
    result.reserve(size);
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (i > 0)
            result += kLineBreakCRLF;
        result += m_lines[i].Text;
    }
    return result;
}

void TPlainEditStringList::SetText(const QString& text)
{
    // The new lines are made before the old ones go: allocating them among
    // a million just-freed blocks costs the allocator twice the time.
    LineCut cut = cutLines(text.constData(), text.size(), false,
                           [](const QChar* p, qsizetype n) { return QString(p, n); });
    // One scope covers both Clear and insertRecords, so listeners see a single update.
    UpdateScope update(*this);
    Clear();
    insertRecords(0, std::move(cut.records));
}

void TPlainEditStringList::LoadFromStream(plat::TStream& stream)
{
    // Always reads from the start, whatever the stream's current position.
    stream.SetPosition(0);
    loadBytes(stream.readAll());
}

// The lines are cut from the bytes and decoded one by one: a large file
// never exists as one decoded string.
void TPlainEditStringList::loadBytes(QByteArrayView bytes)
{
    const plat::TextFileEncoding encoding = plat::detectTextEncoding(bytes);
    QByteArrayView data = bytes;
    // A UTF-8 BOM is three bytes, which are dropped before the lines are cut.
    if (encoding == plat::TextFileEncoding::Utf8Bom)
        data = data.sliced(3);
    // Every encoding other than Cp1250, BOM or not, is decoded as UTF-8.
    const bool utf8 = encoding != plat::TextFileEncoding::Cp1250;
    // As in SetText, the new lines before the old ones go.
    LineCut cut = cutLines(data.data(), data.size(), !m_appendLineBreakAtEnd, [utf8](const char* p, qsizetype n) {
        return utf8 ? QString::fromUtf8(p, n) : plat::cp1250ToUnicode(QByteArrayView(p, n));
    });
    UpdateScope update(*this);
    Clear();
    m_encoding = encoding;
    insertRecords(0, std::move(cut.records));
    // Only CR gives lbfCR and only LF gives lbfLF; mixed breaks, or none at all, give lbfCRLF.
    m_lineBreakFormat = cut.sawCR && !cut.sawLF ? lbfCR : cut.sawLF && !cut.sawCR ? lbfLF : lbfCRLF;
}

QByteArray TPlainEditStringList::SaveBytes() const
{
    // An empty list gives no bytes: no BOM and no final break.
    if (m_lines.empty())
        return {};
    QString text;
    const QString lineBreak = lineBreakText(m_lineBreakFormat);
    qsizetype size = 0;
    for (const TPlainEditStringRec& rec : m_lines)
        size += rec.Text.size() + lineBreak.size();
    text.reserve(size);
    for (size_t i = 0; i < m_lines.size(); ++i) {
        text += m_lines[i].Text;
        // Every line but the last is followed by a break; the last gets one only when
        // m_appendLineBreakAtEnd is set.
        if (i + 1 < m_lines.size() || m_appendLineBreakAtEnd)
            text += lineBreak;
    }
    plat::TextFileEncoding encoding = m_encoding;
    // If any character cannot be written in Cp1250, the bytes are written as UTF-8 instead.
    if (encoding == plat::TextFileEncoding::Cp1250 && !plat::isCp1250Representable(text))
        encoding = plat::TextFileEncoding::Utf8;
    return plat::encodeTextBytes(text, encoding);
}

void TPlainEditStringList::SaveToStream(plat::TStream& stream) const { stream.writeBytes(SaveBytes()); }

void TPlainEditStringList::LoadFromFile(const QString& fileName)
{
    // loadBytes decodes each line into its own QString, so the records keep nothing that points
    // into the view.
    plat::readFileView(fileName, [this](QByteArrayView bytes) { loadBytes(bytes); });
}

// Unlike SaveBytes, an empty list still writes a file, with a BOM when the encoding is Utf8Bom. If
// anything throws before Commit, the writer's destructor drops the temporary file and the old file
// stays.
void TPlainEditStringList::SaveToFile(const QString& fileName) const
{
    plat::TextFileEncoding encoding = m_encoding;
    if (encoding == plat::TextFileEncoding::Cp1250) {
        // The Cp1250 check goes line by line, without building the whole text first.
        const bool representable = std::all_of(m_lines.begin(), m_lines.end(), [](const TPlainEditStringRec& rec) {
            return plat::isCp1250Representable(rec.Text);
        });
        if (!representable)
            encoding = plat::TextFileEncoding::Utf8;
    }
    TPlainEditFileWriter writer(fileName, encoding);
    writer.SetLineBreakFormat(m_lineBreakFormat);
    for (size_t i = 0; i < m_lines.size(); ++i) {
        // The last line is written without a break unless m_appendLineBreakAtEnd is set.
        if (i + 1 < m_lines.size() || m_appendLineBreakAtEnd)
            writer.WriteLineText(m_lines[i].Text);
        else
            writer.EmitText(m_lines[i].Text);
    }
    writer.Commit();
}

void TPlainEditStringList::SetTabWidth(int value)
{
    if (value == m_tabWidth)
        return;
    m_tabWidth = value;
    // The expander is chosen per width and is used by ExpandedText.
    m_expandTabs = ChooseTabExpander(value);
    m_longestIndex = -1;
    // Every cached length depends on the width, so each line is marked stale. Clearing
    // sfTabsAbsent makes ExpandedText call expand again before returning the raw text.
    for (TPlainEditStringRec& rec : m_lines) {
        rec.ExpandedLength = -1;
        rec.Flags = quint8((rec.Flags & ~sfTabsAbsent) | sfExpansionStale);
    }
}

// Const, yet it writes the record's cache. The flags are set as a whole, which also clears
// sfExpansionStale. A width of 1 or less is measured as 1.
void TPlainEditStringList::expand(int index) const
{
    TPlainEditStringRec& rec = m_lines[size_t(index)];
    if (rec.Text.isEmpty()) {
        rec.ExpandedLength = 0;
        rec.Flags = sfTabsAbsent;
        return;
    }
    int before = 0;
    const bool hasTabs = FindFirstTab(rec.Text, before);
    rec.ExpandedLength = TabExpandedLength(rec.Text, m_tabWidth <= 1 ? 1 : m_tabWidth);
    rec.Flags = hasTabs ? sfTabsPresent : sfTabsAbsent;
}

QString TPlainEditStringList::ExpandedText(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    TPlainEditStringRec& rec = m_lines[size_t(index)];
    // Lines known to have no tabs return their text unchanged. After a fresh expand the check is
    // made again, and the expander runs only for lines that really hold tabs.
    if (rec.Flags & sfTabsAbsent)
        return rec.Text;
    expand(index);
    if (rec.Flags & sfTabsAbsent)
        return rec.Text;
    bool hasTabs = false;
    return m_expandTabs(rec.Text, m_tabWidth, hasTabs);
}

int TPlainEditStringList::ExpandedLength(int index) const
{
    if (index < 0 || index >= Count())
        return 0;
    // Measures lazily: a line is expanded only when it is stale.
    if (m_lines[size_t(index)].Flags & sfExpansionStale)
        expand(index);
    return m_lines[size_t(index)].ExpandedLength;
}

int TPlainEditStringList::LongestExpandedLength() const
{
    // Scans every line, measuring stale ones, and keeps the first line with the strictly greatest
    // length: lengths 5, 9, 9 give index 1. If all lines are empty the index stays -1 and the
    // result is 0, so the next call scans again.
    if (m_longestIndex < 0) {
        int best = 0;
        const int n = Count();
        for (int i = 0; i < n; ++i) {
            TPlainEditStringRec& rec = m_lines[size_t(i)];
            if (rec.Flags & sfExpansionStale)
                expand(i);
            if (rec.ExpandedLength > best) {
                best = rec.ExpandedLength;
                m_longestIndex = i;
            }
        }
    }
    return m_longestIndex < 0 ? 0 : m_lines[size_t(m_longestIndex)].ExpandedLength;
}

qintptr TPlainEditStringList::RangeOf(int index) const
{
    // Out of range reads as 0, while SetRangeOf throws.
    if (index < 0 || index >= Count())
        return 0;
    return m_lines[size_t(index)].Range;
}

void TPlainEditStringList::SetRangeOf(int index, qintptr range)
{
    if (index < 0 || index >= Count())
        listIndexError(index);
    UpdateScope update(*this);
    m_lines[size_t(index)].Range = range;
}

quint8 TPlainEditStringList::FlagsOf(int index) const
{
    if (index < 0 || index >= Count())
        return 0;
    return m_lines[size_t(index)].Flags;
}

void TPlainEditStringList::DeleteLines(int index, int count)
{
    if (count <= 0)
        return;
    // index may equal Count, but then count clamps to 0 and nothing happens. Example: 10 lines,
    // index 8, count 5 deletes 2.
    if (index < 0 || index > Count())
        listIndexError(index);
    count = std::min(count, Count() - index);
    if (count <= 0)
        return;
    UpdateScope update(*this);
    m_lines.erase(m_lines.begin() + index, m_lines.begin() + index + count);
    // A cached longest line after the range moves up by count; one inside the range invalidates
    // the cache.
    if (m_longestIndex >= index + count)
        m_longestIndex -= count;
    else if (m_longestIndex >= index)
        m_longestIndex = -1;
    if (OnDeleted)
        OnDeleted(this, index, count);
}

void TPlainEditStringList::InsertLines(int index, int count)
{
    if (index < 0 || index > Count())
        listIndexError(index);
    if (count <= 0)
        return;
    UpdateScope update(*this);
    // Capacity is set to exactly the new count, not rounded up as in insertRecords.
    m_capacity = Count() + count;
    m_lines.insert(m_lines.begin() + index, size_t(count), TPlainEditStringRec{});
    // Empty lines can never be longer, so the cache only shifts and stays valid.
    if (m_longestIndex >= index)
        m_longestIndex += count;
    if (OnInserted)
        OnInserted(this, index, count);
}

// ------------------------------------------------------------ undo item

PLAT_DEFINE_CLASS(TPlainEditUndoItem, c) { (void)c; }

QString UndoReasonName(TPlainUndoReason reason)
{
    // The table is indexed by the enum value, so its order must match the enum's. Values after
    // urWhiteSpaceAdd are shown as numbers.
    static const char* const names[] = {
        "urInsert",         "urPaste",          "urDragDropInsert",
        "urDeleteAfterCursor", "urDelete",      "urLineBreak",
        "urIndent",         "urUnindent",       "urSilentDelete",
        "urSilentDeleteAfterCursor", "urBracket1Begin", "urBracket1End",
        "urPasteBegin",     "urPasteEnd",       "urBracket2Begin",
        "urBracket2End",    "urBracket3Begin",  "urBracket3End",
        "urCaret",          "urSelection",      "urNothing",
        "urGroupBreak",     "urDeleteAll",      "urWhiteSpaceAdd",
    };
    return reason <= urWhiteSpaceAdd ? QString::fromLatin1(names[reason]) : QString::number(int(reason));
}

void TPlainEditUndoItem::Assign(plat::TPersistent* Source)
{
    // Copies every field from another undo item; any other source goes to the base Assign.
    if (auto* item = dynamic_cast<TPlainEditUndoItem*>(Source)) {
        Reason = item->Reason;
        SelectionMode = item->SelectionMode;
        StartPos = item->StartPos;
        EndPos = item->EndPos;
        ChangeText = item->ChangeText;
        ChangeNumber = item->ChangeNumber;
        return;
    }
    TPersistent::Assign(Source);
}

// ------------------------------------------------------------ undo list

PLAT_DEFINE_CLASS(TPlainEditUndoList, c) { (void)c; }

TPlainEditUndoList::TPlainEditUndoList() = default;
TPlainEditUndoList::~TPlainEditUndoList() = default;

void TPlainEditUndoList::advanceChangeNumber()
{
    // Numbers stay positive: 0 means none and -1 marks a lost clean point.
    m_nextChangeNumber = m_nextChangeNumber >= std::numeric_limits<qint32>::max() ? 1 : m_nextChangeNumber + 1;
}

void TPlainEditUndoList::RecordChange(TPlainUndoReason Reason, TBufferCoord StartPos, TBufferCoord EndPos,
                                      const QString& ChangeText, TPlainSelectionMode SelectionMode)
{
    // While the list is locked, changes are dropped and not recorded.
    if (m_lockCount != 0)
        return;
    auto item = std::make_unique<TPlainEditUndoItem>();
    item->Reason = Reason;
    item->SelectionMode = SelectionMode;
    item->StartPos = StartPos;
    item->EndPos = EndPos;
    item->ChangeText = ChangeText;
    // Outside a compound each change gets its own number, so three keystrokes become steps n, n+1
    // and n+2. Inside BeginCompound/EndCompound they all share the number taken at BeginCompound
    // and undo as one step.
    if (m_compoundNumber != 0) {
        item->ChangeNumber = m_compoundNumber;
    } else {
        item->ChangeNumber = m_nextChangeNumber;
        if (m_compoundDepth == 0)
            advanceChangeNumber();
    }
    PushChange(std::move(item));
}

void TPlainEditUndoList::PushChange(std::unique_ptr<TPlainEditUndoItem> item)
{
    if (!item)
        return;
    // Read before trimming: a limit of 0 frees the item at once.
    const bool groupBreak = item->Reason == urGroupBreak;
    m_items.push_back(std::move(item));
    trimToLimit();
    // A group break is pushed silently; every other item fires OnChangeRecorded, even inside a
    // compound.
    if (!groupBreak && OnChangeRecorded)
        OnChangeRecorded(this);
}

// Ownership passes to the caller; an empty list gives null.
std::unique_ptr<TPlainEditUndoItem> TPlainEditUndoList::PopChange()
{
    if (m_items.empty())
        return nullptr;
    std::unique_ptr<TPlainEditUndoItem> item = std::move(m_items.back());
    m_items.pop_back();
    return item;
}

// The pointer stays owned by the list and is valid only until the next change to it.
TPlainEditUndoItem* TPlainEditUndoList::PeekChange() const { return m_items.empty() ? nullptr : m_items.back().get(); }

void TPlainEditUndoList::BeginCompound()
{
    ++m_compoundDepth;
    // Numbers do not advance inside a compound, so a nested BeginCompound takes the same number as
    // the outer one.
    m_compoundNumber = m_nextChangeNumber;
}

void TPlainEditUndoList::EndCompound()
{
    // An unmatched EndCompound is ignored. Only the outermost one advances the number, and it
    // fires OnChangeRecorded once more if the newest item still carries the compound's number.
    if (m_compoundDepth <= 0)
        return;
    if (--m_compoundDepth == 0) {
        const qint32 number = m_compoundNumber;
        m_compoundNumber = 0;
        advanceChangeNumber();
        if (!m_items.empty() && m_items.back()->ChangeNumber == number && OnChangeRecorded)
            OnChangeRecorded(this);
    }
}

TPlainUndoReason TPlainEditUndoList::LastReason() const { return m_items.empty() ? urNothing : m_items.back()->Reason; }

void TPlainEditUndoList::AddGroupBreak()
{
    // Consecutive breaks are collapsed. The break goes through RecordChange, so it takes a change
    // number and is dropped while locked.
    if (LastReason() != urGroupBreak)
        RecordChange(urGroupBreak, TBufferCoord{}, TBufferCoord{}, QString(), smNormal);
}

void TPlainEditUndoList::Unlock()
{
    // Unlock calls beyond the matching locks are ignored.
    if (m_lockCount > 0)
        --m_lockCount;
}

void TPlainEditUndoList::Clear()
{
    // The next change number and the clean number are kept.
    m_items.clear();
    m_historyTruncated = false;
    m_trimmedSinceClean = false;
}

void TPlainEditUndoList::SetMaxActions(int value)
{
    // A negative limit is treated as 0, which drops all history on the next trim.
    value = std::max(0, value);
    if (value == m_maxActions)
        return;
    m_maxActions = value;
    trimToLimit();
}

void TPlainEditUndoList::trimToLimit()
{
    if (int(m_items.size()) <= m_maxActions)
        return;
    m_historyTruncated = true;
    m_trimmedSinceClean = true;
    if (m_maxActions == 0) {
        m_items.clear();
        return;
    }
    // Whole steps go, the oldest first: a step cut in two would undo half
    // of a command. The newest step stays whatever its size, so that one
    // command, however large, can always be undone.
    const qint32 newest = m_items.back()->ChangeNumber;
    while (int(m_items.size()) > m_maxActions && m_items.front()->ChangeNumber != newest) {
        const qint32 step = m_items.front()->ChangeNumber;
        while (m_items.front()->ChangeNumber == step)
            m_items.pop_front();
    }
}

bool TPlainEditUndoList::CleanPoint() const
{
    // Changes that went over the limit after the point leave an empty list
    // that is not at it.
    if (m_items.empty())
        return m_cleanChangeNumber == 0 && !m_trimmedSinceClean;
    // Otherwise the list is clean exactly when its newest item carries the saved number.
    return m_items.back()->ChangeNumber == m_cleanChangeNumber;
}

void TPlainEditUndoList::SetCleanPoint(bool value)
{
    if (value) {
        // An empty list saves 0 as its clean number.
        m_cleanChangeNumber = m_items.empty() ? 0 : m_items.back()->ChangeNumber;
        m_trimmedSinceClean = false;
    }
    else if (CleanPoint())
        m_cleanChangeNumber = -1;
}

void TPlainEditUndoList::Assign(plat::TPersistent* Source)
{
    auto* list = dynamic_cast<TPlainEditUndoList*>(Source);
    if (!list) {
        TPersistent::Assign(Source);
        return;
    }
    // Assigning a list to itself is ignored; otherwise each item is deep-copied.
    if (list == this)
        return;
    Clear();
    for (const auto& item : list->m_items) {
        auto copy = std::make_unique<TPlainEditUndoItem>();
        copy->Assign(item.get());
        m_items.push_back(std::move(copy));
    }
    m_compoundNumber = list->m_compoundNumber;
    m_compoundDepth = list->m_compoundDepth;
    m_historyTruncated = list->m_historyTruncated;
    m_lockCount = list->m_lockCount;
    m_maxActions = list->m_maxActions;
    m_nextChangeNumber = list->m_nextChangeNumber;
    m_insideRedo = list->m_insideRedo;
}

// ------------------------------------------------------------ file writer

TPlainEditFiler::~TPlainEditFiler() = default;

struct TPlainEditFileWriter::Impl {
    QSaveFile file;
    // Tells the destructor whether Commit succeeded.
    bool committed = false;
};

TPlainEditFileWriter::TPlainEditFileWriter(const QString& fileName, plat::TextFileEncoding encoding)
    : d(std::make_unique<Impl>()), m_encoding(encoding)
{
    d->file.setFileName(fileName);
    if (!d->file.open(QIODevice::WriteOnly)) {
        // errno is read straight after the failed open, before other calls can overwrite it.
        const int osError = errno;
        plat::RaiseFileError(true, plat::ExpandFileName(fileName), osError, d->file.errorString());
    }
    m_buffer.resize(kBufferSize);
    // The BOM is written once, and the encoding then becomes plain Utf8, so encoding each line
    // adds no further BOM.
    if (encoding == plat::TextFileEncoding::Utf8Bom) {
        emitBytes(QByteArray("\xEF\xBB\xBF"), nullptr);
        m_encoding = plat::TextFileEncoding::Utf8;
    }
}

TPlainEditFileWriter::~TPlainEditFileWriter()
{
    // Without Commit the temporary file is dropped and the old file stays.
    if (!d->committed)
        d->file.cancelWriting();
}

void TPlainEditFileWriter::emitBytes(const QByteArray& bytes, const char* lineBreak)
{
    // The text and its break are written in one call, so a line and its break go into the buffer
    // together. If they do not fit after the current fill, the buffer is flushed first, and it
    // grows when a single piece is larger than the whole buffer.
    const int breakLength = lineBreak ? int(qstrlen(lineBreak)) : 0;
    const qsizetype needed = bytes.size() + breakLength;
    if (m_fill + needed > m_buffer.size()) {
        FlushBuffer();
        if (needed > m_buffer.size())
            m_buffer.resize(needed);
    }
    std::copy(bytes.begin(), bytes.end(), m_buffer.begin() + m_fill);
    m_fill += int(bytes.size());
    if (lineBreak) {
        std::copy(lineBreak, lineBreak + breakLength, m_buffer.begin() + m_fill);
        m_fill += breakLength;
    }
}

// Writes no break; SaveToFile uses it for a last line that has none.
void TPlainEditFileWriter::EmitText(const QString& S) { emitBytes(plat::encodeTextBytes(S, m_encoding), nullptr); }

void TPlainEditFileWriter::WriteLineText(const QString& S)
{
    emitBytes(plat::encodeTextBytes(S, m_encoding), lineBreakBytes(m_format));
}

void TPlainEditFileWriter::FlushBuffer()
{
    // A short write throws; m_fill is then left unchanged.
    if (m_fill > 0 && d->file.write(m_buffer.constData(), m_fill) != m_fill)
        throw plat::EWriteError(QStringLiteral("Stream write error"));
    m_fill = 0;
}

void TPlainEditFileWriter::Commit()
{
    // Buffered bytes must reach the file before commitSaveFile replaces the target.
    FlushBuffer();
    int osError = 0;
    if (const QString reason = plat::commitSaveFile(d->file, &osError); !reason.isEmpty())
        plat::RaiseFileError(true, plat::ExpandFileName(d->file.fileName()), osError, reason);
    // Set only after success, so a failed Commit still lets the destructor cancel the write.
    d->committed = true;
}
