/*
 * Keeps an in-memory table of records in the data packet's text form and hands them to bound
 * controls. Records live in m_store in order of addition, with the parallel m_ids holding each
 * record's bookmark; ids only grow. m_view holds the ids the filter accepted, and m_cur indexes
 * m_view. A TField reads through activeText, which picks the record the filter is asking about,
 * the edit buffer or the current view row. Writes go only to m_buffer and reach the store at Post.
 * Every path that opens goes through setFromPacket, and every change is announced to the linked
 * TDataLinks unless controls are suspended.
 */
#include "ClientDataSet.h"

#include "CodePage.h"
#include "DataPacket.h"
#include "Exceptions.h"
#include "Files.h"

#include <algorithm>

namespace plat {

namespace {

// Marked noreturn so the guards below can call it as their last statement, with nothing after it.
[[noreturn]] void databaseError(const QString& message) { throw EDatabaseError(message); }

} // namespace

// ------------------------------------------------------------ TField

const TFieldDef& TField::Def() const { return m_dataSet.m_defs[size_t(m_index)]; }

// For example, a string of Size 50 gives 50, while an integer, or a string with Size 0, gives 10.
int TField::DisplayWidth() const
{
    return (DataType() == ftString || DataType() == ftWideString) && Size() > 0 ? Size() : 10;
}

QString TField::AsString() const
{
    return m_dataSet.activeText(m_index);
}

void TField::SetAsString(const QString& value)
{
    TClientDataSet& ds = m_dataSet;
    if (ds.m_state != dsEdit && ds.m_state != dsInsert)
        databaseError(QStringLiteral("Dataset not in edit or insert mode"));
    if (ReadOnly() || DataType() == ftAutoInc)
        databaseError(QStringLiteral("Field '%1' cannot be modified").arg(FieldName()));
    // Converted before the buffer is touched, so a value the type rejects raises and leaves the
    // record being edited as it was.
    QString v = PacketTextOf(DataType(), value);
    if (DataType() == ftString || DataType() == ftWideString) {
        // A text field ends at its first NUL, as the platform's do: a NUL
        // from the clipboard or an edit never reaches the table or its file.
        v = TextBeforeNul(v);
        // The size counts characters, a pair of UTF-16 units as one.
        if (Size() > 0 && v.size() > Size())
            v = LeftCharacters(v, Size());
    }
    // Append and Edit fill the buffer with one entry per field. The value reaches the store only
    // when Post runs; Cancel drops it.
    ds.m_buffer[m_index] = v;
}

int TField::AsInteger() const
{
    const QString s = AsString();
    // An absent value reads as 0 instead of raising.
    if (s.isEmpty())
        return 0;
    bool ok = false;
    // Surrounding blanks are ignored, so " 42 " gives 42, while "4x" raises EConvertError.
    const int n = s.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
    return n;
}

Variant TField::Value() const { return PacketValue(DataType(), AsString()); }

QString TField::DisplayText() const { return PacketDisplayText(DataType(), AsString()); }

// ------------------------------------------------------------ TDataLink

TDataLink::~TDataLink()
{
    // Unlinks so that the table never calls back into a destroyed link.
    if (m_linkedTo)
        m_linkedTo->RemoveDataLink(this);
}

// ------------------------------------------------------------ TClientDataSet

PLAT_DEFINE_CLASS(TClientDataSet, c)
{
    c.property("FileName", &TClientDataSet::FileName, &TClientDataSet::SetFileName);
    c.property("Filtered", &TClientDataSet::Filtered, &TClientDataSet::SetFiltered).defaultValue(false);
}

TClientDataSet::TClientDataSet(TComponent* AOwner) : TComponent(AOwner) {}

TClientDataSet::~TClientDataSet()
{
    // Clears each link's back pointer, so a link that outlives the table does not try to unlink
    // from freed memory.
    for (TDataLink* link : m_links)
        link->m_linkedTo = nullptr;
}

// Builds an read-only auto-increment "id" and five 50-character text fields, of which only "kod"
// is required.
std::vector<TFieldDef> TClientDataSet::RecordTableDefs()
{
    std::vector<TFieldDef> defs;
    TFieldDef id;
    id.Name = QStringLiteral("id");
    id.DataType = ftAutoInc;
    id.ReadOnly = true;
    defs.push_back(id);
    for (const char* name : {"kod", "pole1", "pole2", "pole3", "pole4"}) {
        TFieldDef d;
        d.Name = QString::fromLatin1(name);
        d.DataType = ftString;
        d.Size = 50;
        d.Required = d.Name == QLatin1String("kod");
        defs.push_back(d);
    }
    return defs;
}

void TClientDataSet::SetFileName(const QString& fileName) { m_fileName = fileName; }

void TClientDataSet::checkActive() const
{
    if (m_state == dsInactive)
        databaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TClientDataSet::checkBrowse() const
{
    checkActive();
    if (m_state != dsBrowse)
        databaseError(QStringLiteral("Dataset in edit or insert mode"));
}

template <class F>
void TClientDataSet::notify(F&& f)
{
    // Notifications during suspension are dropped, not queued; EnableControls sends one
    // DataSetChanged instead.
    if (m_disableCount > 0)
        return;
    // A handler may unlink itself or others; walk a copy.
    const std::vector<TDataLink*> links = m_links;
    // Each link in the copy is checked again, so one that an earlier handler removed is not
    // called.
    for (TDataLink* link : links)
        if (std::find(m_links.begin(), m_links.end(), link) != m_links.end())
            f(*link);
}

void TClientDataSet::AddDataLink(TDataLink* link)
{
    // A link belongs to at most one table. Adding it again is a no-op, and adding it elsewhere
    // first takes it from its old table.
    if (!link || link->m_linkedTo == this)
        return;
    if (link->m_linkedTo)
        link->m_linkedTo->RemoveDataLink(link);
    m_links.push_back(link);
    link->m_linkedTo = this;
}

void TClientDataSet::RemoveDataLink(TDataLink* link)
{
    const auto it = std::find(m_links.begin(), m_links.end(), link);
    if (it != m_links.end()) {
        m_links.erase(it);
        link->m_linkedTo = nullptr;
    }
}

void TClientDataSet::EnableControls()
{
    // An unbalanced call at zero is ignored. With two DisableControls, the first Enable goes 2→1
    // silently and the second goes 1→0 and notifies.
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0)
        notify([](TDataLink& l) { l.DataSetChanged(); });
}

void TClientDataSet::rebuildFields()
{
    // Destroys the TField objects, so TField pointers handed out before a reopen no longer point
    // to anything.
    m_fields.clear();
    m_fieldIndex.clear();
    m_fieldIndex.reserve(m_defs.size());
    for (size_t i = 0; i < m_defs.size(); ++i) {
        m_fields.push_back(std::make_unique<TField>(*this, int(i)));
        // The first of equal names answers, as a search in field order would.
        m_fieldIndex.emplace(foldCase(m_defs[i].Name), int(i));
    }
}

void TClientDataSet::setFromPacket(std::vector<TFieldDef> defs, TRecordStore rows, qint64 autoInc)
{
    m_defs = std::move(defs);
    rebuildFields();
    m_store = std::move(rows);
    m_ids.resize(size_t(m_store.Count()));
    // m_nextId is never reset, so a bookmark kept from an earlier opening cannot name a record of
    // this one.
    for (TBookmark& id : m_ids)
        id = m_nextId++;
    m_autoInc = autoInc;
    m_modified = false;
    m_buffer.clear();
    // Set to browse before First, which calls checkBrowse and would otherwise raise.
    m_state = dsBrowse;
    m_view.clear();
    m_cur = -1;
    rebuildView(0);
    First();
    AfterOpen(this);
    notify([](TDataLink& l) { l.DataSetChanged(); });
}

void TClientDataSet::CreateDataSet()
{
    if (Active())
        databaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
    if (m_defs.empty())
        databaseError(QStringLiteral("Field definitions are missing"));
    // Passes a copy because setFromPacket moves its argument into m_defs. Numbering starts at 1.
    setFromPacket(std::vector<TFieldDef>(m_defs), TRecordStore(int(m_defs.size())), 1);
}

void TClientDataSet::Open()
{
    // An open table is not read again.
    if (Active())
        return;
    if (m_fileName.isEmpty())
        databaseError(QStringLiteral("Missing data provider or data packet"));
    TDataPacket packet;
    FileStamp stamp;
    // Read where the file lies mapped, without a copy of it.
    readFileView(m_fileName, [&](QByteArrayView bytes) {
        try {
            packet = ReadDataPacket(bytes);
        } catch (const EDBClient& e) {
            // Prepends the file name so that the message tells which file failed. The table stays
            // closed because setFromPacket has not yet run.
            throw EDBClient(QStringLiteral("%1\n%2").arg(m_fileName, e.message()));
        }
        stamp = StampFile(m_fileName, bytes);
    });
    setFromPacket(std::move(packet.defs), std::move(packet.rows), packet.autoIncValue);
    m_diskStamp = std::move(stamp);
}

void TClientDataSet::LoadFromBytes(const QByteArray& bytes)
{
    // Parsed before anything is closed, so a bad packet raises and leaves the open table
    // untouched. An open table is dropped without write-back, so its unsaved changes are lost.
    TDataPacket packet = ReadDataPacket(bytes);
    if (Active())
        CloseWithoutWriteBack();
    setFromPacket(std::move(packet.defs), std::move(packet.rows), packet.autoIncValue);
}

void TClientDataSet::Close()
{
    if (!Active())
        return;
    BeforeClose(this);
    // A pending edit is discarded, not posted.
    if (m_state == dsEdit || m_state == dsInsert)
        Cancel();
    if (!m_fileName.isEmpty() && (m_modified || !FileExists(m_fileName)))
        SaveToFile(m_fileName); // raises on failure: the table stays open
    CloseWithoutWriteBack();
}

void TClientDataSet::CloseWithoutWriteBack()
{
    if (!Active())
        return;
    // m_defs is kept, so CreateDataSet can reopen with the same fields.
    m_state = dsInactive;
    m_store = TRecordStore();
    m_ids.clear();
    m_view.clear();
    m_buffer.clear();
    m_fields.clear();
    m_fieldIndex.clear();
    m_cur = -1;
    m_bof = m_eof = true;
    m_modified = false;
    m_diskStamp = {};
    notify([](TDataLink& l) { l.DataSetChanged(); });
}

QByteArray TClientDataSet::SaveToBytes() const
{
    checkActive();
    // Writes every stored record, including those the filter hides.
    return WriteDataPacket(
        m_defs, m_store.Count(), [this](int r, int f) { return m_store.Value(r, f); }, m_autoInc);
}

void TClientDataSet::SaveToFile(const QString& fileName)
{
    const QByteArray bytes = SaveToBytes();
    writeFileAtomic(fileName, bytes);
    // Only a write to the table's own FileName clears Modified and restamps; a copy saved
    // elsewhere leaves both alone.
    if (fileName == m_fileName) {
        m_modified = false;
        m_diskStamp = StampFile(fileName, bytes);
    }
}

TField& TClientDataSet::Fields(int index) const
{
    if (index < 0 || index >= FieldCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return *m_fields[size_t(index)];
}

int TClientDataSet::FieldIndex(const QString& name) const
{
    // A closed table has no index, so every name gives -1.
    if (m_fields.empty())
        return -1;
    const auto it = m_fieldIndex.find(foldCase(name));
    return it == m_fieldIndex.end() ? -1 : it->second;
}

QStringList TClientDataSet::FieldNames() const
{
    QStringList names;
    // Counts the live fields, so a closed table gives an empty list even though m_defs is kept.
    for (size_t i = 0; i < m_fields.size(); ++i)
        names << m_defs[i].Name;
    return names;
}

TField* TClientDataSet::FindField(const QString& name) const
{
    const int i = FieldIndex(name);
    return i < 0 ? nullptr : m_fields[size_t(i)].get();
}

TField& TClientDataSet::FieldByName(const QString& name) const
{
    TField* f = FindField(name);
    if (!f)
        databaseError(QStringLiteral("Field '%1' not found").arg(name));
    return *f;
}

QString TClientDataSet::activeText(int field) const
{
    // The filter's record comes first, so during OnFilterRecord the fields read the record being
    // asked about even while another one is being edited.
    if (m_filterRecord >= 0)
        return m_store.Text(m_filterRecord, field);
    if (m_state == dsEdit || m_state == dsInsert)
        return m_buffer.value(field);
    if (m_state == dsBrowse && m_cur >= 0) {
        const int i = storageIndexOf(m_view[size_t(m_cur)]);
        return i < 0 ? QString() : m_store.Text(i, field);
    }
    return QString();
}

int TClientDataSet::storageIndexOf(TBookmark id) const
{
    // Records keep their order of addition and ids only grow: binary search.
    const auto it = std::lower_bound(m_ids.begin(), m_ids.end(), id);
    // Gives -1 when the id is no longer stored.
    return it != m_ids.end() && *it == id ? int(it - m_ids.begin()) : -1;
}

int TClientDataSet::viewIndexOf(TBookmark id) const
{
    const auto it = std::find(m_view.begin(), m_view.end(), id);
    return it == m_view.end() ? -1 : int(it - m_view.begin());
}

int TClientDataSet::RecordCount() const { return Active() ? int(m_view.size()) : 0; }

// During an insert, 0 is returned, since the new record is not in the view yet.
int TClientDataSet::RecNo() const { return m_state == dsBrowse || m_state == dsEdit ? m_cur + 1 : 0; }

QString TClientDataSet::RecordText(int row, int fieldIndex) const
{
    if (!Active() || row < 0 || row >= int(m_view.size()) || fieldIndex < 0 || fieldIndex >= int(m_defs.size()))
        return {};
    const int i = storageIndexOf(m_view[size_t(row)]);
    return i < 0 ? QString() : m_store.Text(i, fieldIndex);
}

QString TClientDataSet::RecordDisplayText(int row, int fieldIndex) const
{
    const QString text = RecordText(row, fieldIndex);
    return text.isEmpty() ? text : PacketDisplayText(m_defs[size_t(fieldIndex)].DataType, text);
}

void TClientDataSet::moveTo(int viewIndex)
{
    const int before = m_cur;
    // For a view of 3, viewIndex 5 clamps to 2; an empty view gives -1. Links hear DataSetScrolled
    // only when the position actually changes.
    m_cur = m_view.empty() ? -1 : std::clamp(viewIndex, 0, int(m_view.size()) - 1);
    if (m_cur != before)
        notify([](TDataLink& l) { l.DataSetScrolled(); });
}

void TClientDataSet::SetRecNo(int recNo)
{
    checkBrowse();
    if (recNo < 1 || recNo > RecordCount())
        databaseError(QStringLiteral("Record not found"));
    m_bof = m_eof = false;
    moveTo(recNo - 1);
}

void TClientDataSet::First()
{
    checkBrowse();
    m_bof = true;
    // On an empty view, both Bof and Eof are true.
    m_eof = m_view.empty();
    moveTo(0);
}

void TClientDataSet::Last()
{
    checkBrowse();
    m_eof = true;
    m_bof = m_view.empty();
    moveTo(int(m_view.size()) - 1);
}

void TClientDataSet::Next()
{
    checkBrowse();
    if (m_cur + 1 < int(m_view.size())) {
        m_bof = m_eof = false;
        moveTo(m_cur + 1);
    } else {
        // At the last record, Eof is set without moving, so a loop that runs while not Eof ends
        // after visiting the last record.
        m_eof = true;
    }
}

void TClientDataSet::Prior()
{
    checkBrowse();
    if (m_cur > 0) {
        m_bof = m_eof = false;
        moveTo(m_cur - 1);
    } else {
        m_bof = true;
    }
}

void TClientDataSet::enterState(TDataSetState state)
{
    m_state = state;
    notify([](TDataLink& l) { l.StateChanged(); });
}

void TClientDataSet::Append()
{
    checkActive();
    // A pending edit is posted first; if that raises, no insert begins.
    if (m_state != dsBrowse)
        Post();
    m_buffer.clear();
    for (size_t i = 0; i < m_defs.size(); ++i)
        m_buffer << QString();
    enterState(dsInsert);
}

void TClientDataSet::Edit()
{
    checkActive();
    if (m_state == dsEdit || m_state == dsInsert)
        return;
    // Editing an empty view starts a new record instead.
    if (m_view.empty()) {
        Append();
        return;
    }
    m_buffer.clear();
    for (int f = 0; f < FieldCount(); ++f)
        m_buffer << activeText(f);
    enterState(dsEdit);
}

void TClientDataSet::Post()
{
    checkActive();
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    // Controls push their text into the buffer before the required fields are checked.
    notify([](TDataLink& l) { l.UpdateData(); });
    for (size_t i = 0; i < m_defs.size(); ++i)
        if (m_defs[i].Required && m_defs[i].DataType != ftAutoInc && m_buffer.value(qsizetype(i)).isEmpty())
            databaseError(QStringLiteral("Field '%1' must have a value").arg(m_defs[i].Name));

    if (m_state == dsInsert) {
        // Numbers are given only at Post, so a cancelled insert uses none.
        for (size_t i = 0; i < m_defs.size(); ++i)
            if (m_defs[i].DataType == ftAutoInc)
                m_buffer[qsizetype(i)] = QString::number(m_autoInc++);
        const TBookmark id = m_nextId++;
        const int added = m_store.Append();
        // The record and its id join together or not at all.
        try {
            for (int f = 0; f < m_store.FieldCount(); ++f)
                if (!m_buffer.value(f).isEmpty())
                    m_store.Set(added, f, m_buffer[f]);
            m_ids.push_back(id);
        } catch (...) {
            m_store.DropLast();
            throw;
        }
        m_buffer.clear();
        m_modified = true;
        m_state = dsBrowse;
        // A new record joins the view at its end when the filter lets it;
        // one the filter rejects is kept but never shown while it is on.
        if (accepts(added)) {
            m_view.push_back(id);
            m_cur = int(m_view.size()) - 1;
            m_bof = m_eof = false;
            const int row = m_cur;
            notify([row](TDataLink& l) { l.RecordInserted(row); });
        }
        notify([](TDataLink& l) { l.StateChanged(); });
    } else {
        // Only fields whose text differs are written back.
        const int i = storageIndexOf(m_view[size_t(m_cur)]);
        for (int f = 0; f < m_store.FieldCount(); ++f)
            if (m_store.Value(i, f) != m_buffer.value(f))
                m_store.Set(i, f, m_buffer.value(f));
        m_buffer.clear();
        m_modified = true;
        m_state = dsBrowse;
        const int row = m_cur;
        // The filter is asked again, since the edit may have changed the answer.
        if (accepts(i)) {
            notify([row](TDataLink& l) { l.RecordChanged(row); });
        } else {
            // Changed so that the filter rejects it: it leaves the view.
            leaveView(row);
        }
        notify([](TDataLink& l) { l.StateChanged(); });
    }
}

void TClientDataSet::leaveView(int row)
{
    m_view.erase(m_view.begin() + row);
    // The next record becomes current, or the previous one after the last.
    m_cur = m_view.empty() ? -1 : std::min(row, int(m_view.size()) - 1);
    m_bof = m_cur <= 0;
    m_eof = m_view.empty();
    notify([row](TDataLink& l) { l.RecordRemoved(row); });
    notify([](TDataLink& l) { l.DataSetScrolled(); });
}

void TClientDataSet::Cancel()
{
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    // An insert that is cancelled leaves nothing in the store.
    m_buffer.clear();
    enterState(dsBrowse);
}

void TClientDataSet::Delete()
{
    checkActive();
    // During an insert, Delete only discards the unsaved new record.
    if (m_state == dsInsert) {
        Cancel();
        return;
    }
    if (m_view.empty())
        databaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    if (m_state == dsEdit)
        Cancel();
    const int row = m_cur;
    const TBookmark id = m_view[size_t(row)];
    const int index = storageIndexOf(id);
    // The store and m_ids lose the same index, so they stay parallel.
    m_store.Remove(index);
    m_ids.erase(m_ids.begin() + index);
    m_modified = true;
    leaveView(row);
}

bool TClientDataSet::accepts(int record)
{
    if (!m_filtered || !OnFilterRecord)
        return true;
    bool accept = true;
    // Points activeText at the asked record. Reset puts it back to -1 even if the handler raises.
    m_filterRecord = record;
    struct Reset {
        int& record;
        ~Reset() { record = -1; }
    } reset{m_filterRecord};
    OnFilterRecord(this, accept);
    return accept;
}

void TClientDataSet::rebuildView(TBookmark keep)
{
    m_view.clear();
    m_view.reserve(m_ids.size());
    for (size_t r = 0; r < m_ids.size(); ++r)
        if (accepts(int(r)))
            m_view.push_back(m_ids[r]);
    // 0 means no record to keep, since ids start at 1. If the kept record is filtered out, the
    // first one becomes current.
    const int at = keep ? viewIndexOf(keep) : -1;
    m_cur = at >= 0 ? at : (m_view.empty() ? -1 : 0);
    m_bof = m_cur <= 0;
    m_eof = m_view.empty();
}

void TClientDataSet::SetFiltered(bool on)
{
    if (on == m_filtered)
        return;
    m_filtered = on;
    // On a closed table, only the flag is stored; it is applied when the view is built at the next
    // opening.
    if (!Active())
        return;
    // A pending edit is posted before the view is rebuilt.
    if (m_state != dsBrowse)
        Post();
    rebuildView(0);
    notify([](TDataLink& l) { l.DataSetChanged(); });
}

void TClientDataSet::Refresh()
{
    checkBrowse();
    // The current record stays current if the filter still lets it through.
    rebuildView(GetBookmark());
    AfterRefresh(this);
    notify([](TDataLink& l) { l.DataSetChanged(); });
}

TBookmark TClientDataSet::GetBookmark() const
{
    // 0 when there is no current record.
    return Active() && m_cur >= 0 ? m_view[size_t(m_cur)] : 0;
}

bool TClientDataSet::BookmarkValid(TBookmark bookmark) const
{
    return Active() && bookmark != 0 && viewIndexOf(bookmark) >= 0;
}

void TClientDataSet::GotoBookmark(TBookmark bookmark)
{
    checkBrowse();
    const int at = bookmark ? viewIndexOf(bookmark) : -1;
    if (at < 0)
        databaseError(QStringLiteral("Record not found"));
    m_bof = m_eof = false;
    moveTo(at);
}

void TClientDataSet::SetBookmark(const QString& text)
{
    bool ok = false;
    const TBookmark b = text.toULongLong(&ok);
    // Text that does not parse becomes 0, which GotoBookmark reports as "Record not found".
    GotoBookmark(ok ? b : 0);
}

// ------------------------------------------------------------ TDataSource

PLAT_DEFINE_CLASS(TDataSource, c) {}

TDataSource::TDataSource(TComponent* AOwner) : TComponent(AOwner) {}

// Unlinks so that the table never calls a destroyed source.
TDataSource::~TDataSource() { SetDataSet(nullptr); }

void TDataSource::SetDataSet(TClientDataSet* dataSet)
{
    // Removed explicitly so that passing nullptr also detaches the source.
    if (TClientDataSet* old = LinkedDataSet())
        old->RemoveDataLink(this);
    if (dataSet)
        dataSet->AddDataLink(this);
}

void TDataSource::DataSetChanged() { OnDataChange(this, nullptr); }

void TDataSource::StateChanged() { OnStateChange(this); }

void TDataSource::UpdateData() { OnUpdateData(this); }

} // namespace plat
