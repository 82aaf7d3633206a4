/*
 * Report objects keep their own parent–child tree next to the platform's ownership: the platform
 * owner is redirected to the report component, while SetParent keeps each object in its parent's
 * child list and freeChildren deletes them. Extents are held as long doubles, clamped on every set
 * and compared with a small tolerance. A font is copied down from the parent while ParentFont
 * holds, and each font change is passed on to the children. Names are kept unique within the
 * report. Copying, loading and saving all go through the XML serializer. The file also builds
 * difference texts and lays out child views by their Align property.
 */
#include "zdClass.h"

#include "CodePage.h"
#include "Exceptions.h"
#include "Graphics.h"
#include "Streams.h"
#include "SysUtils.h"
#include "zdClass_view.h"
#include "zdDataSets.h"
#include "zdRes.h"
#include "zdXML.h"
#include "zdXMLSerializer.h"

#include <QMutexLocker>
#include <QSet>

#include <algorithm>
#include <typeinfo>
#include <cmath>
#include <utility>

PLAT_DEFINE_ENUM(TzdRestriction, "rfDontModify", "rfDontSize", "rfDontMove", "rfDontDelete", "rfDontEdit")
PLAT_DEFINE_SET(TzdRestrictions, TzdRestriction)
PLAT_DEFINE_ENUM(TzdObjectStyleFlag, "osContainer", "osPreviewCopy", "osFullAttributes", "osNestedProperties")
PLAT_DEFINE_SET(TzdObjectStyle, TzdObjectStyleFlag)

// TzdComponent publishes only the Name and Tag it inherits.
PLAT_DEFINE_CLASS(TzdComponent, c) {}

PLAT_DEFINE_CLASS(zd::TStringList, c) {}

namespace zd {

ReportDocument::~ReportDocument() = default;
TextObject::~TextObject() = default;

// A source that is a platform string list is copied through that list's own Assign; any other
// source goes to TPersistent::Assign.
void TStringList::Assign(plat::TPersistent* Source)
{
    if (auto* list = dynamic_cast<plat::TStrings*>(Source)) {
        plat::TStringList::Assign(*list);
        return;
    }
    plat::TPersistent::Assign(Source);
}

// The dynamic_cast runs once per dynamic type on each thread; after that a call only compares
// type_info pointers in this thread's list, which grows by one entry for each class seen.
bool isReportDocument(const plat::TObject* Obj)
{
    if (!Obj)
        return false;
    thread_local std::vector<std::pair<const std::type_info*, bool>> known;
    const std::type_info* type = &typeid(*Obj);
    auto it = std::find_if(known.begin(), known.end(), [type](const auto& k) { return k.first == type; });
    if (it == known.end()) {
        known.emplace_back(type, dynamic_cast<const ReportDocument*>(Obj) != nullptr);
        it = std::prev(known.end());
    }
    return it->second;
}

// The walk starts at the object itself, so a report document finds itself; it returns null when no
// ancestor is one.
ReportDocument* reportDocumentOf(const TzdComponent* Obj)
{
    // Objects ask their ancestors for their report all the time.
    for (const TzdComponent* c = Obj; c; c = c->Parent())
        if (isReportDocument(c))
            return dynamic_cast<ReportDocument*>(const_cast<TzdComponent*>(c));
    return nullptr;
}

// Appends ` Name="Value"` with Value taken as it is, so callers escape any text first
// (diffEscaped); for example "l" and "10" give ` l="10"`.
void appendDiffItem(QString& Out, const QString& Name, const QString& Value)
{
    Out += u' ';
    Out += Name;
    Out += QStringLiteral("=\"");
    Out += Value;
    Out += u'"';
}

QString diffBool(bool Value)
{
    return Value ? QStringLiteral("1") : QStringLiteral("0");
}

// The text is escaped as UTF-8 and turned back into a QString for appendDiffItem.
QString diffEscaped(const QString& Text)
{
    return QString::fromUtf8(zdXMLEscape(plat::unicodeToUtf8(Text)));
}

} // namespace zd

namespace {

// Set by DesignCreate for the one constructor run it brackets.
thread_local bool t_designCreate = false;

// Two extents closer than this count as equal, both in zdFloatDiff and in overlapsVertically.
constexpr long double kGeometryTolerance = 0.0001L;

// A report object given as owner is not made the platform owner; that object's report component
// is, which is null when it belongs to no report.
plat::TComponent* platformOwnerFor(plat::TComponent* AOwner)
{
    if (auto* owner = dynamic_cast<TzdComponent*>(AOwner))
        return owner->GetReportComponent();
    return AOwner;
}

// Only the first occurrence is removed.
QString removeFirst(QString text, const QString& part)
{
    const qsizetype at = text.indexOf(part);
    if (at >= 0)
        text.remove(at, part.size());
    return text;
}

// Gives the stem for generated names: "TzdMemoView" becomes "Memo", and "TzdBand" becomes "Band".
QString defaultNameStem(const QString& className)
{
    return removeFirst(removeFirst(className, QStringLiteral("Tzd")), QStringLiteral("View"));
}

// The Align property of views (TzdAlign), read through reflection so that
// any class publishing it takes part.
int alignOf(const TzdComponent* obj)
{
    // A class without an ordinal Align property counts as baNone.
    const plat::TPropInfo* prop = obj->ClassType()->FindProperty(u"Align");
    if (!prop || !prop->PropType()->IsOrdinal())
        return baNone;
    return static_cast<int>(plat::GetOrdProp(obj, prop));
}

bool isView(const TzdComponent* obj)
{
    return obj->InheritsFrom(u"TzdView");
}

// Spans that only touch do not overlap. For example, a spanning 0..10 and b spanning 10..20 give
// bottom − top = 0, which is not above the tolerance.
bool overlapsVertically(const TzdComponent* a, const TzdComponent* b)
{
    const long double top = std::max(a->GetAbsTop(), b->GetAbsTop());
    const long double bottom = std::min(a->GetAbsTop() + a->Height(), b->GetAbsTop() + b->Height());
    return bottom - top > kGeometryTolerance;
}

} // namespace

// ---------------------------------------------------------------------------
// Construction and destruction

TzdComponent::TzdComponent(plat::TComponent* AOwner) : plat::TComponent(platformOwnerFor(AOwner))
{
    // std::exchange clears the flag, so only the first TzdComponent constructor run after
    // DesignCreate sets it sees design mode; objects that constructor creates in turn do not.
    DesignMode = std::exchange(t_designCreate, false);
    ResetToAncestor = false;
    m_objectStyle = TzdObjectStyle{osPreviewCopy};
    m_font = new plat::TFont();
    m_font->SetName(QStringLiteral("Arial"));
    m_font->SetPixelsPerInch(96);
    m_font->SetSize(10);
    m_font->SetColor(plat::clBlack);
    m_font->SetCharset(zd::kDefaultCharset);
    // Any change to the font, including an Assign from the parent's font, runs FontChanged, which
    // clears ParentFont and passes the font on to children that follow theirs.
    m_font->SetOwnerListener([this](plat::TGraphicsObject*) { FontChanged(); });
    m_visible = true;
    // The parent is still unset here, so this only raises the flag; SetParent below then copies
    // the parent's font. Only an owner that is a report object becomes the parent.
    SetParentFont(true);
    if (auto* parent = dynamic_cast<TzdComponent*>(AOwner))
        SetParent(parent);
}

TzdComponent::~TzdComponent()
{
    // A template object and its prepared-pages copy point at each other;
    // whichever goes first leaves the other without a dangling link (a
    // report reloads its template after a run, while its store lives on).
    if (LinkedObject && LinkedObject->LinkedObject == this)
        LinkedObject->LinkedObject = nullptr;
    // Taken out of its parent's child list before its own children go.
    SetParent(nullptr);
    // Every child goes, inherited ones too: a kept child would point at a
    // parent that no longer exists.
    freeChildren(false);
    // The listener is cleared before the font is deleted, so nothing calls FontChanged on an
    // object being destroyed.
    m_font->SetOwnerListener({});
    delete m_font;
}

TzdComponent* TzdComponent::DesignCreate(const plat::TClass* Class, plat::TComponent* AOwner, quint16 Flags)
{
    // Because of this check, the static_cast below holds for whatever CreateComponent returns.
    if (!Class || !Class->InheritsFrom(StaticClass()))
        throw plat::EInvalidOperation(QStringLiteral("Cannot create a report object of this class"));
    t_designCreate = true;
    plat::TComponent* created = nullptr;
    try {
        created = Class->CreateComponent(AOwner);
    } catch (...) {
        // The flag is reset on failure too; otherwise the next constructor on this thread would
        // take design mode.
        t_designCreate = false;
        throw;
    }
    t_designCreate = false;
    auto* obj = static_cast<TzdComponent*>(created);
    obj->ApplyDesignFlags(Flags);
    return obj;
}

// The base class ignores the flags.
void TzdComponent::ApplyDesignFlags(quint16) {}

// ---------------------------------------------------------------------------
// Tree

void TzdComponent::SetParent(TzdComponent* Value)
{
    if (Value != m_parent) {
        // This walks up from the new parent. Making an object's grandchild its parent finds the
        // object on the way and throws before anything changes.
        for (TzdComponent* p = Value; p; p = p->m_parent)
            if (p == this)
                throw plat::EInvalidOperation(QStringLiteral("An object cannot be placed inside itself"));
        if (m_parent) {
            // From the end: a band emptied last object first moves nothing.
            auto& siblings = m_parent->m_children;
            // Finds the last occurrence searching from the end; next(...).base() turns the reverse
            // iterator into the forward one for that element.
            siblings.erase(std::next(std::find(siblings.rbegin(), siblings.rend(), this)).base());
        }
        if (Value)
            Value->m_children.push_back(this);
    }
    // This also runs when the parent is unchanged, so setting the same parent again copies its
    // font once more if ParentFont is set.
    m_parent = Value;
    if (Value)
        SetParentFont(m_parentFont);
}

void TzdComponent::freeChildren(bool keepInherited)
{
    // Swapping leaves m_children empty while children are deleted. Each child's m_parent is
    // cleared first, so its destructor's SetParent(nullptr) leaves this list alone.
    std::vector<TzdComponent*> children;
    children.swap(m_children);
    std::vector<TzdComponent*> kept;
    // The last first, as the platform frees what an owner holds: each then
    // leaves the end of its owner's list, however many objects it holds.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        TzdComponent* child = *it;
        if (keepInherited && child->IsAncestor()) {
            kept.push_back(child);
            continue;
        }
        child->m_parent = nullptr;
        delete child;
    }
    // Kept children were collected last first; reversing restores their original order.
    std::reverse(kept.begin(), kept.end());
    // Children that freeing the others brought in stay after the kept ones.
    kept.insert(kept.end(), m_children.begin(), m_children.end());
    m_children = std::move(kept);
}

// Non-inherited children are freed; inherited ones stay and are themselves cleared, recursively.
// The loop walks a copy of the list.
void TzdComponent::Clear()
{
    freeChildren(true);
    for (TzdComponent* child : std::vector<TzdComponent*>(m_children))
        child->Clear();
}

// Depth-first, each object before its children; the object itself is not included.
void TzdComponent::collectAll(std::vector<TzdComponent*>& list) const
{
    for (TzdComponent* child : m_children) {
        list.push_back(child);
        child->collectAll(list);
    }
}

// The list is rebuilt on every call into a member, so the returned reference changes with the next
// AllObjects call on this object.
const std::vector<TzdComponent*>& TzdComponent::AllObjects() const
{
    m_allObjects.clear();
    collectAll(m_allObjects);
    return m_allObjects;
}

// Returns the first match in depth-first order among descendants only; the object itself is never
// matched.
TzdComponent* TzdComponent::findByName(const QString& name) const
{
    for (TzdComponent* child : m_children) {
        if (plat::sameName(child->Name(), name))
            return child;
        if (TzdComponent* found = child->findByName(name))
            return found;
    }
    return nullptr;
}

TzdComponent* TzdComponent::FindObject(const QString& s) const
{
    return findByName(s);
}

// ---------------------------------------------------------------------------
// Geometry

void TzdComponent::SetLeft(long double Value)
{
    // Restrictions hold only in design mode; at run time the value is always taken. NaN becomes 0
    // and anything else is clamped to the page extent.
    if (!(DesignMode && m_restrictions.contains(rfDontMove)))
        m_left = zdClampExtent(Value);
}

void TzdComponent::SetTop(long double Value)
{
    if (!(DesignMode && m_restrictions.contains(rfDontMove)))
        m_top = zdClampExtent(Value);
}

void TzdComponent::SetWidth(long double Value)
{
    if (!(DesignMode && m_restrictions.contains(rfDontSize)))
        m_width = zdClampExtent(Value);
}

void TzdComponent::SetHeight(long double Value)
{
    if (!(DesignMode && m_restrictions.contains(rfDontSize)))
        m_height = zdClampExtent(Value);
}

void TzdComponent::SetBounds(long double ALeft, long double ATop, long double AWidth, long double AHeight)
{
    // Each setter checks its own restriction, so with rfDontMove the size still changes while left
    // and top stay.
    SetLeft(ALeft);
    SetTop(ATop);
    SetWidth(AWidth);
    SetHeight(AHeight);
}

long double TzdComponent::GetAbsLeft() const
{
    long double result = m_left;
    // Offsets are summed up to, but not including, the first dialog page. For example, left 5 in a
    // band at left 10 on a page at 0 gives 15.
    for (const TzdComponent* p = m_parent; p && !p->InheritsFrom(u"TzdDialogPage"); p = p->m_parent)
        result += p->m_left;
    return result;
}

long double TzdComponent::GetAbsTop() const
{
    long double result = m_top;
    for (const TzdComponent* p = m_parent; p && !p->InheritsFrom(u"TzdDialogPage"); p = p->m_parent)
        result += p->m_top;
    return result;
}

// ---------------------------------------------------------------------------
// Font

void TzdComponent::SetFont(plat::TFont* Value)
{
    // A null font leaves the font as it is but still ends ParentFont. The Assign fires
    // FontChanged, which passes the change on to children.
    if (Value)
        m_font->Assign(Value);
    m_parentFont = false;
}

void TzdComponent::SetParentFont(bool Value)
{
    // The flag is stored last, because SetFont and the font's listener both clear it on the way.
    if (Value && m_parent)
        SetFont(m_parent->Font());
    m_parentFont = Value;
}

void TzdComponent::FontChanged()
{
    // The loop walks a copy, since a child that copies the font passes it further down.
    m_parentFont = false;
    for (TzdComponent* child : std::vector<TzdComponent*>(m_children))
        if (child->ParentFont())
            child->SetParentFont(true);
}

void TzdComponent::SetVisible(bool Value)
{
    m_visible = Value;
}

// ---------------------------------------------------------------------------
// Report, names, lookup

TzdComponent* TzdComponent::GetReportComponent() const
{
    // Null when no report document is found above the object.
    zd::ReportDocument* doc = zd::reportDocumentOf(this);
    return doc ? doc->ReportComponent() : nullptr;
}

TzdReport* TzdComponent::GetReport() const
{
    zd::ReportDocument* doc = zd::reportDocumentOf(this);
    return doc ? doc->Report() : nullptr;
}

TzdComponent* TzdComponent::GetPage() const
{
    // The object itself counts, so a page returns itself.
    for (const TzdComponent* c = this; c; c = c->m_parent)
        if (c->InheritsFrom(u"TzdPage"))
            return const_cast<TzdComponent*>(c);
    return nullptr;
}

bool TzdComponent::IsLoading() const
{
    return StreamLoading || ComponentState().contains(plat::csLoading);
}

bool TzdComponent::IsAncestor() const
{
    return ComponentState().contains(plat::csAncestor) || FromAncestor;
}

QString TzdComponent::ClassDisplayName() const
{
    return ClassName();
}

TzdDataSet* TzdComponent::FindDataSet(TzdDataSet* Default, const QString& Name) const
{
    zd::ReportDocument* doc = zd::reportDocumentOf(this);
    // With no document, or with global lookup on, the global search runs with the report component
    // as context and is the only one that gets Default; otherwise only the report's own datasets
    // are searched.
    if (!doc || doc->GlobalDataSetLookup())
        return zdFindGlobalDataSet(Default, Name, doc ? doc->ReportComponent() : nullptr);
    return doc->FindReportDataSet(Name);
}

void TzdComponent::linkDataSet(TzdDataSet*& Link, TzdDataSet* Value)
{
    // Setting the same dataset again does nothing. Otherwise the old link stops asking to be told
    // when its dataset is freed, and the new one starts.
    if (Link == Value)
        return;
    if (Link)
        Link->RemoveFreeNotification(this);
    Link = Value;
    if (Link)
        Link->FreeNotification(this);
}

bool TzdComponent::PassesOnNotification(plat::TComponent* AComponent, plat::TOperation Operation) const
{
    // Telling every object of a report of every object made or freed made
    // loading and freeing a report take the square of its size.
    return Operation == plat::opRemove && AComponent && AComponent->Watched();
}

void TzdComponent::SetName(const QString& NewName)
{
    // A name the same by sameName changes nothing. An empty name, or an object outside any report,
    // skips both checks below.
    if (plat::sameName(NewName, Name()))
        return;
    if (!NewName.isEmpty()) {
        if (TzdComponent* report = GetReportComponent()) {
            // What a file is read into belongs to the report, whose names are
            // hashed: walking the whole tree for each name read made loading
            // take the square of the object count.
            TzdComponent* other = StreamLoading && Owner() == report
                                      ? dynamic_cast<TzdComponent*>(report->FindComponent(NewName))
                                      : report->FindObject(NewName);
            if (other && other != this)
                throw plat::EDuplicateName(zdGetResources()->GetText(QStringLiteral("prDupl")));
            // The duplicate check comes first, so a duplicate name on an inherited object reports
            // the duplicate error.
            if (IsAncestor())
                throw plat::Exception(
                    plat::Format(zdGetResources()->GetText(QStringLiteral("clCantRen")), {Name()}));
        }
    }
    inherited::SetName(NewName);
}

void TzdComponent::CreateUniqueName()
{
    // Names are compared in folded form. The scope's own name is not collected, because AllObjects
    // leaves it out. For example, a TzdMemoView among Memo1 and Memo2 gets Memo3.
    QSet<QString> names;
    const TzdComponent* scope = GetReportComponent();
    if (!scope)
        scope = m_parent;
    if (scope)
        for (const TzdComponent* obj : scope->AllObjects())
            if (!obj->Name().isEmpty())
                names.insert(plat::foldName(obj->Name()));
    const QString stem = NameStem.isEmpty() ? defaultNameStem(ClassName()) : NameStem;
    for (int i = 1;; ++i) {
        const QString candidate = stem + QString::number(i);
        if (!names.contains(plat::foldName(candidate))) {
            SetName(candidate);
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// Copying and streaming

void TzdComponent::Assign(plat::TPersistent* Source)
{
    auto* source = dynamic_cast<TzdComponent*>(Source);
    if (!source) {
        inherited::Assign(Source);
        return;
    }
    plat::TMemoryStream stream;
    // Default values are written as well; otherwise a property at its default would be missing
    // from the stream and keep this object's old value.
    source->SaveToStream(stream, false, true);
    stream.SetPosition(0);
    // The stream holds no children, so this object keeps its own: a load
    // that cleared them would lose them.
    loadFrom(stream, false);
}

void TzdComponent::AssignAll(TzdComponent* Source, bool IgnoreAncestry)
{
    if (!Source)
        return;
    plat::TMemoryStream stream;
    // Children are written too. LoadFromStream then clears this object first unless
    // ResetToAncestor is set.
    Source->SaveToStream(stream, true, true, IgnoreAncestry);
    stream.SetPosition(0);
    LoadFromStream(stream);
}

void TzdComponent::GetChildren(const std::function<void(plat::TComponent*)>& Proc, plat::TComponent*)
{
    // A report document that is not stored in the DFM hands the platform's streaming no children;
    // other objects hand every child in order, from a copy of the list.
    if (auto* doc = dynamic_cast<zd::ReportDocument*>(this); doc && !doc->StoreInDFM())
        return;
    for (TzdComponent* child : std::vector<TzdComponent*>(m_children))
        Proc(child);
}

namespace {

// Points the report's current-serializer reference at a serializer for the
// duration of one read or write, and puts the previous one back.
class CurrentSerializerScope {
public:
    // The previous serializer is restored by the destructor, so an exception during the read or
    // write does not leave it replaced.
    CurrentSerializerScope(zd::ReportDocument* doc, TzdXMLSerializer* serializer) : m_doc(doc)
    {
        if (m_doc) {
            m_previous = m_doc->CurrentSerializer();
            m_doc->SetCurrentSerializer(serializer);
        }
    }
    ~CurrentSerializerScope()
    {
        if (m_doc)
            m_doc->SetCurrentSerializer(m_previous);
    }
    CurrentSerializerScope(const CurrentSerializerScope&) = delete;
    CurrentSerializerScope& operator=(const CurrentSerializerScope&) = delete;

private:
    zd::ReportDocument* m_doc;
    TzdXMLSerializer* m_previous = nullptr;
};

QStringList listOf(const plat::TStrings& strings)
{
    QStringList result;
    for (int i = 0; i < strings.Count(); ++i)
        result += strings.Strings(i);
    return result;
}

} // namespace

void TzdComponent::LoadFromStream(plat::TStream& Stream)
{
    // During a reset to the ancestor, the existing children are kept and the stream is read over
    // them.
    loadFrom(Stream, !ResetToAncestor);
}

void TzdComponent::loadFrom(plat::TStream& Stream, bool clearFirst)
{
    if (clearFirst)
        Clear();
    zd::ReportDocument* doc = zd::reportDocumentOf(this);
    TzdXMLSerializer serializer(&Stream);
    serializer.HandleNestedProperties = true;
    if (doc) {
        // Custom data is read through the document, and the report component owns what is read.
        serializer.OnGetCustomData = doc->CustomDataReader();
        serializer.Owner = doc->ReportComponent();
        // A whole template: each object costs some kilobytes twice over
        // while the report is prepared; one far beyond any sheet of labels
        // is refused before it takes the memory.
        if (this == doc->ReportComponent()) {
            serializer.MaxElements = zd::kMaxTemplateElements;
            serializer.MaxTextBytes = zd::kMaxTemplateTextBytes;
        }
    }
    CurrentSerializerScope scope(doc, &serializer);
    auto passErrors = [&] {
        if (doc && serializer.Errors().Count() > 0)
            doc->AddErrors(listOf(serializer.Errors()));
    };
    try {
        // The recursive lock lets a load on this thread start another load without deadlocking,
        // while loads on other threads wait.
        if (doc && doc->ThreadSafeMode()) {
            QMutexLocker lock(&zdClassLock());
            serializer.ReadRootComponent(this);
        } else {
            serializer.ReadRootComponent(this);
        }
    } catch (...) {
        // What was collected before the failure is not lost.
        passErrors();
        throw;
    }
    // Errors are handed to the document only when it has one; without a document they stay in the
    // serializer.
    passErrors();
}

void TzdComponent::SaveToStream(plat::TStream& Stream, bool SaveChildren, bool SaveDefaultValues,
                                bool IgnoreAncestry)
{
    zd::ReportDocument* doc = zd::reportDocumentOf(this);
    TzdXMLSerializer serializer(&Stream);
    serializer.HandleNestedProperties = true;
    // Ancestor lookups are set up only for the report itself or during a reset, and custom data is
    // written only for the report outside a reset.
    serializer.AncestorOnly = ResetToAncestor;
    serializer.SerializeDefaultValues = SaveDefaultValues;
    if (doc) {
        serializer.Owner = doc->ReportComponent();
        const bool isReport = doc->ReportComponent() == this;
        if (isReport || ResetToAncestor)
            serializer.OnGetAncestor = [doc](const QString& name) { return doc->FindAncestorObject(name); };
        if (isReport && !ResetToAncestor)
            serializer.OnSaveCustomData = doc->CustomDataWriter();
    }
    CurrentSerializerScope scope(doc, &serializer);
    serializer.WriteRootComponent(this, SaveChildren, nullptr, IgnoreAncestry);
}

// ---------------------------------------------------------------------------
// Hooks with empty defaults

void TzdComponent::NotifyDataRow(TzdComponent*) {}
void TzdComponent::WriteNestedProperties(TzdXMLItem*) {}
bool TzdComponent::ReadNestedProperty(TzdXMLItem*) { return false; }
bool TzdComponent::ContainerAdd(TzdComponent*) { return false; }
bool TzdComponent::ContainerMouseDown(plat::TObject*, int, int) { return false; }
void TzdComponent::ContainerMouseMove(plat::TObject*, int, int) {}
void TzdComponent::ContainerMouseUp(plat::TObject*, int, int) {}

// ---------------------------------------------------------------------------
// Difference texts

QString TzdComponent::DiffAttributes(TzdComponent* Reference)
{
    // Gives the same text as DiffBasic.
    return DiffBasic(Reference);
}

// Gives nothing when either font is null, and otherwise only the items that differ. The style is
// written as its bit mask number.
QString TzdComponent::DiffFont(plat::TFont* Font, plat::TFont* ReferenceFont, const QString& Prefix)
{
    QString out;
    if (!Font || !ReferenceFont)
        return out;
    if (Font->Name() != ReferenceFont->Name())
        zd::appendDiffItem(out, Prefix + QStringLiteral("Font.Name"), zd::diffEscaped(Font->Name()));
    if (Font->Size() != ReferenceFont->Size())
        zd::appendDiffItem(out, Prefix + QStringLiteral("Font.Size"), QString::number(Font->Size()));
    if (Font->Color() != ReferenceFont->Color())
        zd::appendDiffItem(out, Prefix + QStringLiteral("Font.Color"), QString::number(Font->Color()));
    if (Font->Style().mask() != ReferenceFont->Style().mask())
        zd::appendDiffItem(out, Prefix + QStringLiteral("Font.Style"), QString::number(Font->Style().mask()));
    if (Font->Charset() != ReferenceFont->Charset())
        zd::appendDiffItem(out, Prefix + QStringLiteral("Font.Charset"), QString::number(Font->Charset()));
    return out;
}

QString TzdComponent::DiffBasic(TzdComponent* Reference)
{
    QString out;
    if (!Reference)
        return out;
    // Values count as different only beyond the tolerance. For example, a left of 10 against
    // 10.00005 gives no item.
    if (zdFloatDiff(m_left, Reference->m_left))
        zd::appendDiffItem(out, QStringLiteral("l"), zd::floatText(m_left));
    // Bands always write their top, whether or not it differs.
    if (zdFloatDiff(m_top, Reference->m_top) || InheritsFrom(u"TzdBand"))
        zd::appendDiffItem(out, QStringLiteral("t"), zd::floatText(m_top));
    bool autoWidth = false;
    if (InheritsFrom(u"TzdCustomMemoView"))
        if (const plat::TPropInfo* prop = ClassType()->FindProperty(u"AutoWidth"))
            autoWidth = plat::GetOrdProp(this, prop) != 0;
    // A memo with AutoWidth set writes no width, since its width follows its text.
    if (!autoWidth && zdFloatDiff(m_width, Reference->m_width))
        zd::appendDiffItem(out, QStringLiteral("w"), zd::floatText(m_width));
    if (zdFloatDiff(m_height, Reference->m_height))
        zd::appendDiffItem(out, QStringLiteral("h"), zd::floatText(m_height));
    if (m_visible != Reference->m_visible)
        zd::appendDiffItem(out, QStringLiteral("Visible"), zd::diffBool(m_visible));
    // The font items are written only when the font does not follow the parent's.
    if (!m_parentFont)
        out += DiffFont(m_font, Reference->m_font, QString());
    if (m_parentFont != Reference->m_parentFont)
        zd::appendDiffItem(out, QStringLiteral("ParentFont"), zd::diffBool(m_parentFont));
    if (Tag() != Reference->Tag())
        zd::appendDiffItem(out, QStringLiteral("Tag"), QString::number(Tag()));
    return out;
}

QString TzdComponent::DiffFull(TzdComponent* Reference)
{
    return QString::fromUtf8(DiffFullText(Reference));
}

QByteArray TzdComponent::DiffFullText(TzdComponent* Reference)
{
    TzdXMLSerializer serializer(nullptr);
    serializer.Owner = GetReportComponent();
    // The serializer has no stream here and only turns this object's properties into text.
    QByteArray out = serializer.PropertiesToText(this, QByteArray(), nullptr);
    QString rest;
    if (Reference)
        rest += DiffBasic(Reference);
    // Null bands always get left and top, with or without a reference.
    if (InheritsFrom(u"TzdNullBand")) {
        zd::appendDiffItem(rest, QStringLiteral("l"), zd::floatText(m_left));
        zd::appendDiffItem(rest, QStringLiteral("t"), zd::floatText(m_top));
    }
    if (!rest.isEmpty())
        out += plat::unicodeToUtf8(rest);
    return out;
}

// ---------------------------------------------------------------------------
// Alignment of child views

void TzdComponent::AlignChildren()
{
    struct Entry {
        TzdComponent* obj;
        int align;
        int index;
        long double key;
    };
    std::vector<Entry> order;
    for (int i = 0; i < ChildCount(); ++i) {
        TzdComponent* child = m_children[static_cast<size_t>(i)];
        if (!isView(child) || !child->Visible())
            continue;
        const int align = alignOf(child);
        if (align == baHidden)
            continue;
        // The sort key is Left rounded to hundredths, so lefts of 10.004 and 10.001 tie at 10.00
        // and the later child goes first.
        order.push_back({child, align, i, std::nearbyint(child->Left() * 100.0L) / 100.0L});
    }
    std::sort(order.begin(), order.end(), [](const Entry& a, const Entry& b) {
        if (a.key != b.key)
            return a.key < b.key;
        return a.index > b.index; // a later child first among equals
    });

    const int count = static_cast<int>(order.size());
    // Views aligned left or to width go, in sort order, right after the nearest earlier entry that
    // overlaps them vertically, or to 0. Earlier entries have already been moved, so two
    // left-aligned views of width 20 end up at 0 and 20.
    for (int i = 0; i < count; ++i) {
        const Entry& e = order[static_cast<size_t>(i)];
        if (e.align != baLeft && e.align != baWidth)
            continue;
        TzdComponent* neighbour = nullptr;
        for (int j = i - 1; j >= 0 && !neighbour; --j) {
            TzdComponent* candidate = order[static_cast<size_t>(j)].obj;
            // A width-aligned view skips candidates that lie to its right.
            if (e.align == baWidth && candidate->Left() > e.obj->Left())
                continue;
            if (overlapsVertically(candidate, e.obj))
                neighbour = candidate;
        }
        e.obj->SetLeft(neighbour ? neighbour->Left() + neighbour->Width() : 0);
    }

    // This pass runs from the end. A right-aligned view is put just before the nearest later
    // overlapping entry, or at the parent's right edge: with width 100, a view of width 30 gets
    // left 70. A width-aligned view at left 20 is stretched to 80.
    for (int i = count - 1; i >= 0; --i) {
        const Entry& e = order[static_cast<size_t>(i)];
        if (e.align != baRight && e.align != baWidth)
            continue;
        TzdComponent* neighbour = nullptr;
        for (int j = i + 1; j < count && !neighbour; ++j) {
            TzdComponent* candidate = order[static_cast<size_t>(j)].obj;
            if (e.align == baWidth && candidate->Left() + candidate->Width() < e.obj->Left() + e.obj->Width())
                continue;
            if (overlapsVertically(candidate, e.obj))
                neighbour = candidate;
        }
        if (e.align == baRight)
            e.obj->SetLeft(neighbour ? neighbour->Left() - e.obj->Width() : m_width - e.obj->Width());
        else
            e.obj->SetWidth(neighbour ? neighbour->Left() - e.obj->Left() : m_width - e.obj->Left());
    }

    // This pass covers every view child, hidden ones and baHidden ones included. Centring is
    // horizontal only, bottom alignment sets only the top, and client alignment fills the parent.
    for (TzdComponent* child : std::vector<TzdComponent*>(m_children)) {
        if (!isView(child))
            continue;
        switch (alignOf(child)) {
        case baCenter:
            child->SetLeft((m_width - child->Width()) / 2);
            break;
        case baBottom:
            child->SetTop(m_height - child->Height());
            break;
        case baClient:
            child->SetLeft(0);
            child->SetTop(0);
            child->SetWidth(m_width);
            child->SetHeight(m_height);
            break;
        default:
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// Unit functions

long double zdRound8(long double X)
{
    // Rounds to eight decimals in the current rounding mode; 0.123456789 gives 0.12345679.
    return std::nearbyint(X * 1e8L) / 1e8L;
}

long double zdClampExtent(long double X)
{
    // NaN would pass through std::clamp unchanged, so it becomes 0; infinities are clamped to
    // ±kMaxPageExtent.
    if (std::isnan(X))
        return 0;
    return std::clamp(X, -zd::kMaxPageExtent, zd::kMaxPageExtent);
}

bool zdFloatDiff(long double A, long double B)
{
    return std::fabs(A - B) > kGeometryTolerance;
}

QRecursiveMutex& zdClassLock()
{
    // A single recursive lock serves the whole process; it is built on first use.
    static QRecursiveMutex lock;
    return lock;
}

QString zdGetFullName(TzdComponent* Report, plat::TComponent* Component)
{
    if (!Component)
        return {};
    plat::TComponent* owner = Component->Owner();
    // The bare name is given when the owner is none, the report or the report's owner; for
    // example, a table owned by form Form1 gives Form1.Table1.
    if (!owner || owner == Report || (Report && owner == Report->Owner()))
        return Component->Name();
    // Owners outside the report model are the program's forms and modules.
    if (!dynamic_cast<TzdComponent*>(owner) && !owner->Name().isEmpty())
        return owner->Name() + u'.' + Component->Name();
    // An unnamed owner outside the report model, or another report object, gives an empty name.
    return {};
}

plat::TComponent* zdFindComponent(plat::TComponent* Owner, const QString& Name)
{
    if (!Owner || Name.isEmpty())
        return nullptr;
    try {
        const QStringList parts = Name.split(u'.');
        if (parts.size() == 1) {
            // A single name is looked for in the owner first, and then, when the owner is a report
            // document, in that document's owner.
            if (plat::TComponent* found = Owner->FindComponent(Name))
                return found;
            if (dynamic_cast<zd::ReportDocument*>(Owner) && Owner->Owner())
                return Owner->Owner()->FindComponent(Name);
            return nullptr;
        }
        // Form.Component (and Form.Frame.Component): the form is a component
        // known to the report's or the owner's owner.
        plat::TComponent* scope = Owner->Owner() ? Owner->Owner() : Owner;
        // The first part may name the scope itself, for example "Form1.Frame1.Edit1". Each further
        // part is looked up in the previous component, and a missing part ends the lookup with
        // null.
        plat::TComponent* current = plat::sameName(scope->Name(), parts[0]) ? scope : scope->FindComponent(parts[0]);
        for (qsizetype i = 1; current && i < parts.size(); ++i)
            current = current->FindComponent(parts[i]);
        return current;
    } catch (const plat::Exception&) {
        // Any platform exception during the lookup becomes EClassNotFound, with the whole dotted
        // name in its message.
        throw plat::EClassNotFound(QStringLiteral("Missing ") + Name);
    }
}
