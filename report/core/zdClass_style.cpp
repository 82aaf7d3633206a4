/*
 * Implements named styles, each a font, a frame and a fill plus flags choosing which parts apply.
 * It also implements a report's set of such styles and a sheet holding several sets, all readable
 * from and writable to XML. A style item owns its font, frame and fill, and SetName keeps names
 * unique within the item's set regardless of case. A set reads each "item" child through the
 * property serializer; when the set belongs to a report, it then re-applies itself to every memo,
 * and a memo naming a style that no longer exists loses that style. Both loaders parse the whole
 * document before changing anything. The sheet owns its sets and fills them from the "style"
 * children of a "stylesheet" root.
 */
#include "zdClass_style.h"

#include "CodePage.h"
#include "Exceptions.h"
#include "Graphics.h"
#include "StringList.h"
#include "Streams.h"
#include "zdClass.h"
#include "zdClass_memo.h"
#include "zdRes.h"
#include "zdUtils.h"
#include "zdXML.h"
#include "zdXMLSerializer.h"

PLAT_DEFINE_CLASS(TzdStyleItem, c)
{
    c.property("Name", &TzdStyleItem::Name, &TzdStyleItem::SetName);
    // Derived from the fill, which is written itself, so the colour is not stored separately.
    c.property<plat::ti::TColor>("Color", &TzdStyleItem::Color, &TzdStyleItem::SetColor).stored(false);
    c.property("Font", &TzdStyleItem::Font, &TzdStyleItem::SetFont);
    c.property("Frame", &TzdStyleItem::Frame, &TzdStyleItem::SetFrame);
    c.property("ApplyFont", &TzdStyleItem::ApplyFont).defaultValue(true);
    c.property("ApplyFill", &TzdStyleItem::ApplyFill).defaultValue(true);
    c.property("ApplyFrame", &TzdStyleItem::ApplyFrame).defaultValue(true);
    // Before Fill: reading replaces the fill by one of the stored kind first.
    c.property("FillType", &TzdStyleItem::FillType, &TzdStyleItem::SetFillType).defaultValue(ftBrush);
    c.property("Fill", &TzdStyleItem::Fill, &TzdStyleItem::SetFill);
}

PLAT_DEFINE_CLASS(TzdStyles, c) { (void)c; }

namespace {

constexpr int kStyleFontSize = 10;
const QByteArray kStyleElement = QByteArrayLiteral("style");
const QByteArray kItemElement = QByteArrayLiteral("item");
const QByteArray kSheetElement = QByteArrayLiteral("stylesheet");

bool sameName(const QByteArray& a, const QByteArray& b)
{
    // Element names match regardless of case, so "ITEM" is read like "item".
    return plat::SameText(QString::fromLatin1(a), QString::fromLatin1(b));
}

// A document read whole from the stream; parser errors pass to the caller.
std::unique_ptr<TzdXMLDocument> readDocument(plat::TStream& stream)
{
    auto doc = std::make_unique<TzdXMLDocument>();
    doc->LoadFromStream(stream);
    return doc;
}

} // namespace

// ---------------------------------------------------------------------------
// Style item

TzdStyleItem::TzdStyleItem(plat::TCollection* Collection)
    : TzdCollectionItem(Collection)
    , m_font(new plat::TFont)
    , m_frame(new TzdFrame)
    , m_fill(new TzdBrushFill)
{
    // A new item starts with this font. Its fill starts as a brush fill, matching FillType's
    // default ftBrush.
    m_font->SetName(QStringLiteral("Arial"));
    m_font->SetPixelsPerInch(96);
    m_font->SetSize(kStyleFontSize);
    m_font->SetCharset(zd::kDefaultCharset);
}

TzdStyleItem::~TzdStyleItem()
{
    delete m_font;
    delete m_frame;
    delete m_fill;
}

void TzdStyleItem::Assign(plat::TPersistent* Source)
{
    auto* s = dynamic_cast<TzdStyleItem*>(Source);
    // A source that is not a style item is ignored, leaving this item unchanged.
    if (!s)
        return;
    // The name is copied directly, without SetName's duplicate check.
    m_name = s->m_name;
    // SetFill switches to the source's fill kind before copying. Color needs no copy of its own
    // because it lives in the fill.
    SetFill(s->m_fill);
    m_font->Assign(s->m_font);
    m_frame->Assign(s->m_frame);
    ApplyFont = s->ApplyFont;
    ApplyFill = s->ApplyFill;
    ApplyFrame = s->ApplyFrame;
    IsInherited = s->IsInherited;
}

QString TzdStyleItem::GetInheritedName() const
{
    // An unnamed item falls back to the base class's name.
    return m_name.isEmpty() ? TzdCollectionItem::GetInheritedName() : m_name;
}

void TzdStyleItem::SetName(const QString& Value)
{
    // Duplicates are checked only inside a TzdStyles, ignoring case, and the item itself is
    // skipped, so renaming "a" to "A" passes. The throw happens before the assignment, so a
    // rejected name leaves the old one.
    if (auto* set = dynamic_cast<TzdStyles*>(Collection()))
        for (int i = 0; i < set->Count(); ++i) {
            TzdStyleItem* other = set->Items(i);
            if (other != this && plat::AnsiSameText(other->m_name, Value))
                throw plat::Exception(zdGetResources()->GetText(QStringLiteral("clDupName")));
        }
    m_name = Value;
}

void TzdStyleItem::MakeUniqueName()
{
    auto* set = dynamic_cast<TzdStyles*>(Collection());
    // Picks the first free StyleN: with "Style1" and "style2" taken, Find matches regardless of
    // case and "Style3" is chosen. Without a set, "Style1" is used.
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("Style%1").arg(n);
        if (!set || !set->Find(name)) {
            SetName(name);
            return;
        }
    }
}

void TzdStyleItem::SetFont(plat::TFont* Value)
{
    // Copies from Value; the item keeps its own font and does not take Value.
    m_font->Assign(Value);
}

void TzdStyleItem::SetFrame(TzdFrame* Value)
{
    m_frame->Assign(Value);
}

TzdFillType TzdStyleItem::FillType() const
{
    return zdGetFillType(m_fill);
}

void TzdStyleItem::SetFillType(TzdFillType Value)
{
    zd::setFillKind(m_fill, Value);
}

void TzdStyleItem::SetFill(TzdCustomFill* Value)
{
    // A null fill is ignored, leaving the current fill.
    if (!Value)
        return;
    SetFillType(zdGetFillType(Value));
    m_fill->Assign(Value);
}

plat::TColor TzdStyleItem::Color() const
{
    // A gradient reports its middle colour; any other fill reports its brush back colour.
    if (auto* gradient = dynamic_cast<TzdGradientFill*>(m_fill))
        return zdGradientMidColor(gradient);
    return zd::brushBackColor(m_fill);
}

void TzdStyleItem::SetColor(plat::TColor Value)
{
    zd::setBrushBackColor(m_fill, Value);
}

// ---------------------------------------------------------------------------
// Style set

TzdStyles::TzdStyles(TzdComponent* Report) : TzdCollection(TzdStyleItem::StaticClass()), m_report(Report) {}

TzdStyleItem* TzdStyles::Add()
{
    // The cast is sound because the collection was created with TzdStyleItem's class, so Add makes
    // only style items.
    return static_cast<TzdStyleItem*>(TzdCollection::Add());
}

TzdStyleItem* TzdStyles::Items(int Index) const
{
    return static_cast<TzdStyleItem*>(TzdCollection::Items(Index));
}

TzdStyleItem* TzdStyles::Find(const QString& Name) const
{
    // Returns the first match ignoring case; nullptr when there is none.
    for (int i = 0; i < Count(); ++i)
        if (plat::AnsiSameText(Items(i)->Name(), Name))
            return Items(i);
    return nullptr;
}

void TzdStyles::GetList(plat::TStrings& List) const
{
    List.Clear();
    for (int i = 0; i < Count(); ++i)
        List.Add(Items(i)->Name());
}

void TzdStyles::Apply()
{
    // A set without a report, such as a sheet's set or LoadFromStream's temporary set, restyles
    // nothing.
    if (!m_report)
        return;
    // A copy: restyling touches no child list, but stays safe if it did.
    const std::vector<TzdComponent*> objects = m_report->AllObjects();
    for (TzdComponent* obj : objects)
        if (auto* memo = dynamic_cast<TzdCustomMemoView*>(obj))
            memo->SetStyle(Find(memo->Style()) ? memo->Style() : QString());
}

void TzdStyles::readItems(TzdXMLItem* Item, bool OldFormat)
{
    // Reading replaces the whole contents of the set.
    Clear();
    TzdXMLSerializer serializer(nullptr);
    serializer.OldFormat = OldFormat;
    const QByteArray name = Item->GetAttr(QByteArrayLiteral("Name"));
    // An old-format file keeps the name in its old encoding, decoded here; newer files hold UTF-8.
    Name = OldFormat ? zd::decodeFileText(name) : QString::fromUtf8(name);
    for (int i = 0; i < Item->Count(); ++i) {
        TzdXMLItem* child = Item->GetItem(i);
        // Children that are not "item" elements are skipped.
        if (sameName(child->Name, kItemElement))
            serializer.TextToProperties(child->Text, Add());
    }
    // Duplicate names met while reading stay among the serializer's errors,
    // which go with it: the item keeps no name.
}

void TzdStyles::ReadXMLItem(TzdXMLItem* Item, bool OldFormat)
{
    readItems(Item, OldFormat);
    // readItems is kept separate so LoadFromStream can read into a detached set without applying
    // it.
    Apply();
}

void TzdStyles::WriteXMLItem(TzdXMLItem* Item)
{
    // The element name written is the one both loaders look for.
    Item->Name = kStyleElement;
    Item->SetAttr(QByteArrayLiteral("Name"), plat::unicodeToUtf8(Name));
    TzdXMLSerializer serializer(nullptr);
    for (int i = 0; i < Count(); ++i) {
        TzdXMLItem* child = Item->Add();
        child->Name = kItemElement;
        child->Text = serializer.PropertiesToText(Items(i), QByteArray(), nullptr);
    }
}

void TzdStyles::LoadFromFile(const QString& FileName)
{
    // Other readers may open the file at the same time, but writers are refused while it is read.
    plat::TFileStream stream(FileName, plat::fmOpenRead | plat::fmShareDenyWrite);
    LoadFromStream(stream);
}

void TzdStyles::LoadFromStream(plat::TStream& Stream)
{
    // Read into a set of our own first: a damaged file keeps the styles.
    const std::unique_ptr<TzdXMLDocument> doc = readDocument(Stream);
    TzdStyles loaded(nullptr);
    TzdXMLItem* root = doc->Root();
    // With any other root element the set is still emptied below, but the memos are not
    // re-applied.
    if (sameName(root->Name, kStyleElement))
        loaded.readItems(root, doc->OldVersion);
    Clear();
    Name = loaded.Name;
    for (int i = 0; i < loaded.Count(); ++i)
        Add()->Assign(loaded.Items(i));
    if (sameName(root->Name, kStyleElement))
        Apply();
}

void TzdStyles::SaveToFile(const QString& FileName)
{
    zd::writeFileAtomically(FileName, [this](plat::TStream& stream) { SaveToStream(stream); });
}

void TzdStyles::SaveToStream(plat::TStream& Stream)
{
    TzdXMLDocument doc;
    // Indentation only makes the saved file easier to read.
    doc.AutoIndent = true;
    WriteXMLItem(doc.Root());
    doc.SaveToStream(Stream);
}

// ---------------------------------------------------------------------------
// Style sheet

TzdStyleSheet::TzdStyleSheet() = default;

TzdStyleSheet::~TzdStyleSheet()
{
    // Removes the sets one by one through Delete.
    Clear();
}

void TzdStyleSheet::Clear()
{
    while (!m_sets.empty())
        Delete(0);
}

void TzdStyleSheet::Delete(int Index)
{
    // An index outside 0..Count()-1 raises EListError naming the index.
    if (Index < 0 || Index >= Count())
        throw plat::EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    m_sets.erase(m_sets.begin() + Index);
}

TzdStyles* TzdStyleSheet::Add()
{
    // A new set has no report, so reading into it never restyles memos.
    m_sets.push_back(std::make_unique<TzdStyles>(nullptr));
    return m_sets.back().get();
}

TzdStyles* TzdStyleSheet::Items(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw plat::EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return m_sets[size_t(Index)].get();
}

TzdStyles* TzdStyleSheet::Find(const QString& Name) const
{
    for (const auto& set : m_sets)
        if (plat::AnsiSameText(set->Name, Name))
            return set.get();
    return nullptr;
}

void TzdStyleSheet::GetList(plat::TStrings& List) const
{
    List.Clear();
    for (const auto& set : m_sets)
        List.Add(set->Name);
}

void TzdStyleSheet::LoadFromFile(const QString& FileName)
{
    plat::TFileStream stream(FileName, plat::fmOpenRead | plat::fmShareDenyWrite);
    LoadFromStream(stream);
}

void TzdStyleSheet::LoadFromStream(plat::TStream& Stream)
{
    // A damaged file raises before the sheet changes.
    const std::unique_ptr<TzdXMLDocument> doc = readDocument(Stream);
    Clear();
    TzdXMLItem* root = doc->Root();
    // A root other than "stylesheet" is not an error; it leaves the sheet empty.
    if (!sameName(root->Name, kSheetElement))
        return;
    for (int i = 0; i < root->Count(); ++i) {
        TzdXMLItem* child = root->GetItem(i);
        if (sameName(child->Name, kStyleElement))
            Add()->ReadXMLItem(child, doc->OldVersion);
    }
}
