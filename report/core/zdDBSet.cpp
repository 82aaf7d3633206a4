/*
 * Connects a report dataset to a client table, given either directly or through a data source;
 * setting one of the two clears the other. Initialize saves the table's AfterOpen, BeforeClose and
 * AfterRefresh handlers and installs its own, which chain to the saved ones; Finalize or unhook
 * puts the saved handlers back. Until Open runs, each navigation or value call opens the adapter
 * first. Open rebuilds a map from report field names to table fields, looked up by case-folded
 * name, and saves a bookmark when a range begins or ends at the current record. First, Next and
 * Eof use that bookmark to bound the range.
 */
#include "zdDBSet.h"

#include "ClientDataSet.h"
#include "CodePage.h"
#include "DataPacket.h"
#include "Exceptions.h"
#include "StringList.h"
#include "Streams.h"
#include "SysUtils.h"
#include "zdClass_report.h"
#include "zdRes.h"
#include "zdWideStrings.h"

#include <unordered_map>
#include <utility>
#include <vector>

PLAT_DEFINE_CLASS(TzdDBDataset, c)
{
    c.property("BCDToCurrency", &TzdDBDataset::BCDToCurrency).defaultValue(false);
}

struct TzdDBDataset::State {
    // Report field names and the table fields they stand for (none for a
    // name the table lacks).
    std::vector<std::pair<QString, plat::TField*>> map;
    // Case-folded report field name -> its entry in map (the first of equal
    // names), so that a report over many fields finds each at once.
    std::unordered_map<QString, int> index;
    // Set by Open and cleared by Close, by the table's BeforeClose and by Finalize; while it is
    // false, ensureOpen calls Open.
    bool initialized = false;
    bool endOfRange = false; // a range ending at the current record ran past it
    bool hasSaved = false;
    // Meaningful only while hasSaved is true; releasePosition clears both.
    plat::TBookmark saved = 0;
    // The table whose handlers are ours, and its own handlers.
    plat::TClientDataSet* hooked = nullptr;
    plat::TDataSetNotifyEvent afterOpen, beforeClose, afterRefresh;
};

namespace {
// Identities of the adapter's handlers on the table.
const char kAfterOpenTag = 0;
// Only the addresses of these constants are used, as tags for the handlers; the values do not
// matter.
const char kBeforeCloseTag = 0;
const char kAfterRefreshTag = 0;

bool isTextType(plat::TFieldType Type)
{
    return Type == plat::ftString || Type == plat::ftMemo || Type == plat::ftWideString;
}
} // namespace

TzdDBDataset::TzdDBDataset(plat::TComponent* AOwner) : TzdCustomDBDataSet(AOwner), m_state(std::make_unique<State>())
{
}

TzdDBDataset::~TzdDBDataset()
{
    unhook();
    if (m_dataSet)
        m_dataSet->RemoveFreeNotification(this);
    if (m_dataSource)
        m_dataSource->RemoveFreeNotification(this);
}

// Setting a data set clears the data source; the nested call passes nullptr, so it does not
// recurse back here.
void TzdDBDataset::SetDataSet(plat::TClientDataSet* Value)
{
    if (m_dataSet)
        m_dataSet->RemoveFreeNotification(this);
    m_dataSet = Value;
    if (Value) {
        Value->FreeNotification(this);
        SetDataSource(nullptr);
    }
}

void TzdDBDataset::SetDataSource(plat::TDataSource* Value)
{
    if (m_dataSource)
        m_dataSource->RemoveFreeNotification(this);
    m_dataSource = Value;
    if (Value) {
        Value->FreeNotification(this);
        SetDataSet(nullptr);
    }
}

plat::TClientDataSet* TzdDBDataset::Table() const
{
    if (m_dataSet)
        return m_dataSet;
    return m_dataSource ? m_dataSource->DataSet() : nullptr;
}

bool TzdDBDataset::Hooked() const
{
    return m_state->hooked != nullptr;
}

void TzdDBDataset::Notification(plat::TComponent* AComponent, plat::TOperation Operation)
{
    inherited::Notification(AComponent, Operation);
    if (Operation != plat::opRemove)
        return;
    // The table is being destroyed, so its handlers are dropped rather than written back to it.
    if (AComponent == m_state->hooked) {
        // The table goes: its handlers go with it.
        m_state->hooked = nullptr;
        m_state->map.clear();
        m_state->index.clear();
        m_state->initialized = false;
        m_state->hasSaved = false;
    }
    if (AComponent == m_dataSet)
        m_dataSet = nullptr;
    if (AComponent == m_dataSource)
        m_dataSource = nullptr;
}

// --- a run

void TzdDBDataset::Initialize()
{
    plat::TClientDataSet* table = Table();
    if (!table)
        throw plat::Exception(
            plat::Format(zdGetResources()->GetText(QStringLiteral("dbNotConn")), {Name()}));
    // Unhooks first, so that a second Initialize does not save the adapter's own handlers as the
    // table's.
    unhook();
    State& s = *m_state;
    s.afterOpen = table->AfterOpen;
    s.beforeClose = table->BeforeClose;
    s.afterRefresh = table->AfterRefresh;
    s.hooked = table;
    table->FreeNotification(this);
    table->AfterOpen = plat::TDataSetNotifyEvent(
        [this](plat::TClientDataSet* t) {
            rebuildFieldMap();
            m_state->afterOpen(t);
        },
        this, &kAfterOpenTag);
    table->AfterRefresh = plat::TDataSetNotifyEvent(
        [this](plat::TClientDataSet* t) {
            rebuildFieldMap();
            m_state->afterRefresh(t);
        },
        this, &kAfterRefreshTag);
    // The table's own handler runs before the saved position is dropped, and clearing initialized
    // makes the next access reopen the adapter.
    table->BeforeClose = plat::TDataSetNotifyEvent(
        [this](plat::TClientDataSet* t) {
            m_state->beforeClose(t);
            releasePosition();
            m_state->initialized = false;
        },
        this, &kBeforeCloseTag);
    s.endOfRange = false;
    s.initialized = false;
}

void TzdDBDataset::Finalize()
{
    // The table's own handlers come back whatever fails here: left hooked,
    // the next run would save the adapter's handlers as the table's and
    // call itself without end.
    try {
        if (m_state->hasSaved && Table()) {
            try {
                // The position saved at Open is restored, so the table ends up on the record it
                // was on when the run began.
                Table()->GotoBookmark(m_state->saved);
            } catch (const plat::Exception&) {
                // The record is gone (a script deleted it): stay where the
                // run ended.
            }
        }
        releasePosition();
        if (CloseDataSource())
            Close();
    } catch (...) {
        unhook();
        m_state->initialized = false;
        throw;
    }
    unhook();
    m_state->initialized = false;
}

void TzdDBDataset::unhook()
{
    State& s = *m_state;
    if (!s.hooked)
        return;
    s.hooked->AfterOpen = s.afterOpen;
    s.hooked->BeforeClose = s.beforeClose;
    s.hooked->AfterRefresh = s.afterRefresh;
    // Free notification stays in place while the table is still the adapter's data set or its data
    // source's data set, since Notification must still clear those pointers.
    if (s.hooked != m_dataSet && (!m_dataSource || s.hooked != m_dataSource->DataSet()))
        s.hooked->RemoveFreeNotification(this);
    s.hooked = nullptr;
    s.afterOpen.Clear();
    s.beforeClose.Clear();
    s.afterRefresh.Clear();
}

void TzdDBDataset::releasePosition()
{
    m_state->hasSaved = false;
    m_state->saved = 0;
}

void TzdDBDataset::ensureOpen()
{
    if (!m_state->initialized)
        Open();
}

void TzdDBDataset::Open()
{
    plat::TClientDataSet* table = Table();
    if (!table)
        throw plat::Exception(
            plat::Format(zdGetResources()->GetText(QStringLiteral("dbNotConn")), {Name()}));
    // Set before the table opens, so that calls made while the table opens see the adapter as open
    // and do not call Open again.
    m_state->initialized = true;
    if (!table->Active())
        table->Open();
    rebuildFieldMap();
    releasePosition();
    // An empty table has no record to bookmark, so no position is saved and the range falls back
    // to the table's first record and its end.
    if ((RangeBegin() == rbCurrent || RangeEnd() == reCurrent) && !table->IsEmpty()) {
        m_state->saved = table->GetBookmark();
        m_state->hasSaved = true;
    }
    inherited::Open();
}

void TzdDBDataset::Close()
{
    inherited::Close();
    releasePosition();
    m_state->initialized = false;
    if (plat::TClientDataSet* table = Table())
        table->Close();
}

// --- navigation

void TzdDBDataset::First()
{
    ensureOpen();
    plat::TClientDataSet* table = Table();
    // With a range that begins at the current record, First goes back to the record saved by Open
    // instead of the table's first record.
    if (RangeBegin() == rbCurrent && m_state->hasSaved)
        table->GotoBookmark(m_state->saved);
    else
        table->First();
    m_state->endOfRange = false;
    inherited::First();
}

void TzdDBDataset::Next()
{
    ensureOpen();
    plat::TClientDataSet* table = Table();
    m_state->endOfRange = false;
    // Leaving the saved record ends a range that stops at the current record; Eof then reports the
    // end.
    if (RangeEnd() == reCurrent && m_state->hasSaved && table->GetBookmark() == m_state->saved)
        m_state->endOfRange = true;
    // With a counted range, the table stops moving once RecNo + 1 reaches RangeEndCount: with a
    // count of 5, it does not move from RecNo 4.
    if (!(RangeEnd() == reCount && RecNo + 1 >= RangeEndCount()))
        table->Next();
    inherited::Next();
}

void TzdDBDataset::Prior()
{
    ensureOpen();
    Table()->Prior();
    inherited::Prior();
}

bool TzdDBDataset::Eof()
{
    ensureOpen();
    return inherited::Eof() || Table()->Eof() || m_state->endOfRange;
}

int TzdDBDataset::RecordCount()
{
    ensureOpen();
    return Table()->RecordCount();
}

bool TzdDBDataset::HasMaster()
{
    // The record table has no master source.
    return false;
}

// --- fields

void TzdDBDataset::GetFieldList(plat::TStrings& List)
{
    List.Clear();
    zd::TStringList* aliases = FieldAliases();
    // Alias lines have the form field=alias and give their alias; a line without "=" is used
    // whole, and a field starting with "-", as in "-ID=Key", is hidden.
    if (aliases->Count() > 0) {
        for (int i = 0; i < aliases->Count(); ++i) {
            const QString entry = aliases->Strings(i);
            const qsizetype eq = entry.indexOf(u'=');
            const QString field = eq < 0 ? entry : entry.left(eq);
            if (!field.startsWith(u'-'))
                List.Add(eq < 0 ? entry : entry.mid(eq + 1));
        }
        return;
    }
    plat::TClientDataSet* table = Table();
    if (!table)
        return;
    try {
        for (const QString& name : table->FieldNames())
            List.Add(name);
    } catch (const plat::Exception&) {
        // A table that cannot list its fields gives none.
    }
}

void TzdDBDataset::rebuildFieldMap()
{
    plat::TStringList names;
    GetFieldList(names);
    State& s = *m_state;
    s.map.clear();
    s.index.clear();
    s.map.reserve(size_t(names.Count()));
    s.index.reserve(size_t(names.Count()));
    // The sorted name list is filled unsorted and sorted once: a sorted
    // insertion of each name would move half the list every time.
    m_fields.Clear();
    m_fields.SetSorted(false);
    plat::TClientDataSet* table = Table();
    for (int i = 0; i < names.Count(); ++i) {
        const QString name = names.Strings(i);
        // Names equal after case folding keep the index of the first one and appear only once in
        // m_fields; the map still gets one entry for each.
        if (s.index.emplace(plat::foldCase(name), int(s.map.size())).second)
            m_fields.Add(name);
        // Table fields are looked up only while the table is active, by the name that GetFieldName
        // gives for the report name; otherwise every entry maps to no field.
        plat::TField* field = table && table->Active() ? table->FindField(GetFieldName(name)) : nullptr;
        s.map.emplace_back(name, field);
    }
    m_fields.SetSorted(true);
}

plat::TField* TzdDBDataset::mappedField(const QString& Name, bool& Found)
{
    const auto at = m_state->index.find(plat::foldCase(Name));
    plat::TField* field = at == m_state->index.end() ? nullptr : m_state->map[size_t(at->second)].second;
    // Found is false both for an unknown name and for a name that has no table field.
    Found = field != nullptr;
    return field;
}

const plat::TFieldDef* TzdDBDataset::fieldDef(const QString& FieldName) const
{
    plat::TClientDataSet* table = Table();
    if (!table)
        return nullptr;
    const QString name = GetFieldName(FieldName);
    if (table->Active()) {
        const int i = table->FieldIndex(name);
        // An active table is searched by FieldIndex; a closed one is searched through its field
        // definitions, ignoring case.
        return i < 0 ? nullptr : &table->FieldDefs()[size_t(i)];
    }
    for (const plat::TFieldDef& d : table->FieldDefs())
        if (plat::SameText(d.Name, name))
            return &d;
    return nullptr;
}

QString TzdDBDataset::notFoundText(const QString& Name)
{
    TzdReport* report = ListingReport;
    const QString object = report ? report->EvaluatedObjectName : QString();
    // The message is the evaluated object's name, the resource text, the dataset's user name and
    // the quoted field name; it is also added to the report's errors.
    const QString text = object + QStringLiteral(": ") + zdGetResources()->GetText(QStringLiteral("dbFldNotFound"))
                         + u' ' + UserName() + u'.' + u'"' + Name + u'"';
    if (report)
        report->AddErrors({text});
    return text;
}

plat::Variant TzdDBDataset::GetValue(const QString& FieldName)
{
    ensureOpen();
    bool found = false;
    plat::TField* field = mappedField(FieldName, found);
    if (!found) {
        notFoundText(FieldName);
        return plat::Null();
    }
    if (field->IsNull())
        return plat::Null();
    // A fixed-point field is a float unless the adapter is asked for
    // currency (read from its text: a float keeps more than four decimals).
    if (field->DataType() == plat::ftBCD && !BCDToCurrency)
        return plat::PacketValue(plat::ftFloat, field->AsString());
    return field->Value();
}

QString TzdDBDataset::GetDisplayText(const QString& FieldName)
{
    plat::TClientDataSet* table = Table();
    // A table that is closed or missing gives a placeholder of the form User."Field" and is not
    // opened.
    if (!table || !table->Active())
        return UserName() + u'.' + u'"' + FieldName + u'"';
    ensureOpen();
    // With no mapped names, the field is looked up directly by the name given, without
    // GetFieldName.
    if (m_state->map.empty()) {
        if (plat::TField* f = table->FindField(FieldName))
            return f->DisplayText();
        return notFoundText(FieldName);
    }
    bool found = false;
    plat::TField* field = mappedField(FieldName, found);
    if (!found)
        return notFoundText(FieldName);
    return field->DisplayText();
}

int TzdDBDataset::GetDisplayWidth(const QString& FieldName)
{
    plat::TClientDataSet* table = Table();
    // Widths default to 10; text fields use their size, date-times 20 and large integers 15.
    if (!table)
        return 10;
    if (table->Active())
        if (plat::TField* f = table->FindField(GetFieldName(FieldName)))
            return f->DisplayWidth();
    if (const plat::TFieldDef* d = fieldDef(FieldName)) {
        if (isTextType(d->DataType))
            return d->Size;
        if (d->DataType == plat::ftDateTime || d->DataType == plat::ftTimeStamp)
            return 20;
        if (d->DataType == plat::ftLargeint)
            return 15;
    }
    return 10;
}

TzdFieldType TzdDBDataset::GetFieldType(const QString& FieldName)
{
    const plat::TFieldDef* d = fieldDef(FieldName);
    // A field with no definition counts as numeric.
    if (!d)
        return fftNumeric;
    if (isTextType(d->DataType))
        return fftString;
    if (d->DataType == plat::ftBoolean)
        return fftBoolean;
    // Date and time fields have a kind of their own, past the named ones.
    if (d->DataType == plat::ftDate || d->DataType == plat::ftTime || d->DataType == plat::ftDateTime
        || d->DataType == plat::ftTimeStamp)
        return TzdFieldType(3);
    return fftNumeric;
}

bool TzdDBDataset::IsBlobField(const QString& FieldName)
{
    ensureOpen();
    bool found = false;
    plat::TField* field = mappedField(FieldName, found);
    return found && field->DataType() == plat::ftMemo;
}

void TzdDBDataset::AssignBlobTo(const QString& FieldName, TzdWideStrings* Lines)
{
    if (!Lines || !IsBlobField(FieldName))
        return;
    bool found = false;
    Lines->SetText(mappedField(FieldName, found)->AsString());
}

void TzdDBDataset::AssignBlobTo(const QString& FieldName, plat::TStream* Stream)
{
    if (!Stream || !IsBlobField(FieldName))
        return;
    bool found = false;
    // The memo text is written as 1250 code-page bytes, and the stream is rewound so the caller
    // reads it from the start.
    const QByteArray bytes = plat::unicodeToCp1250(mappedField(FieldName, found)->AsString());
    Stream->WriteBuffer(bytes.constData(), bytes.size());
    Stream->SetPosition(0);
}
