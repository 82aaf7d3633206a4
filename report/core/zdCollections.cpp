/*
 * Declares collection items that carry a unique inherited name and moves collections to and from
 * XML nodes and binary streams. TzdCollection::Added gives each new item a name built from its
 * class name and a free number, and FindByName looks items up by that name. The XML writer adds
 * the name as an attribute whenever an ancestor collection holds an item of that name, and the XML
 * reader uses it to update that ancestor item in place instead of appending a new one. Both
 * writers and both readers first pick a serializer through SerializerFor, which borrows the
 * report's active serializer if there is one.
 */
#include "zdCollections.h"

#include "CodePage.h"
#include "Exceptions.h"
#include "PropStream.h"
#include "Streams.h"
#include "TypeInfo.h"
#include "zdClass.h"
#include "zdXML.h"
#include "zdXMLSerializer.h"

#include <QSet>
#include <QtEndian>

#include <memory>

// InheritedName is registered as not stored, so it is not written among the ordinary properties;
// zdWriteCollectionXML writes it itself as an attribute.
PLAT_DEFINE_CLASS(TzdCollectionItem, c)
{
    c.property("InheritedName", &TzdCollectionItem::GetInheritedName, &TzdCollectionItem::SetInheritedName)
        .stored(false);
}

PLAT_DEFINE_CLASS(TzdCollection, c) {}

TzdCollectionItem::TzdCollectionItem(plat::TCollection* Collection) : plat::TCollectionItem(Collection) {}

QString TzdCollectionItem::GetInheritedName() const
{
    return m_inheritedName;
}

void TzdCollectionItem::SetInheritedName(const QString& Value)
{
    m_inheritedName = Value;
}

TzdCollection::TzdCollection(const plat::TClass* ItemClass) : plat::TCollection(ItemClass) {}

TzdCollection::TzdCollection(plat::TPersistent* Owner, const plat::TClass* ItemClass)
    : plat::TCollection(Owner, ItemClass)
{
}

// Linear search that returns the first item with exactly this name; items that are not
// TzdCollectionItem are skipped.
TzdCollectionItem* TzdCollection::FindByName(const QString& Name) const
{
    for (plat::TCollectionItem* item : items())
        if (auto* zdItem = dynamic_cast<TzdCollectionItem*>(item); zdItem && zdItem->GetInheritedName() == Name)
            return zdItem;
    return nullptr;
}

// Replaces whatever name the item had with the class name plus the smallest number not yet taken.
// For example, if the names TzdFoo1 and TzdFoo3 exist, a new TzdFoo item gets TzdFoo2.
void TzdCollection::Added(plat::TCollectionItem* Item)
{
    plat::TCollection::Added(Item);
    auto* added = dynamic_cast<TzdCollectionItem*>(Item);
    if (!added)
        return;
    // Every item's name goes into the set, including the new item's own name from before this
    // call, so the candidate cannot clash with any of them.
    QSet<QString> names;
    for (plat::TCollectionItem* item : items())
        if (auto* zdItem = dynamic_cast<TzdCollectionItem*>(item))
            names.insert(zdItem->GetInheritedName());
    const QString stem = Item->ClassName();
    for (int n = 1;; ++n) {
        const QString candidate = stem + QString::number(n);
        if (!names.contains(candidate)) {
            added->SetInheritedName(candidate);
            return;
        }
    }
}

namespace {

// The serializer of the owner's report while it loads or saves itself, or
// one made for the call with the report as its owner.
class SerializerFor {
public:
    explicit SerializerFor(TzdComponent* owner)
    {
        zd::ReportDocument* doc = owner ? zd::reportDocumentOf(owner) : nullptr;
        m_serializer = doc ? doc->CurrentSerializer() : nullptr;
        if (!m_serializer) {
            m_own = std::make_unique<TzdXMLSerializer>(nullptr);
            m_own->Owner = doc ? doc->ReportComponent() : owner;
            m_serializer = m_own.get();
        }
    }
    TzdXMLSerializer* operator->() const { return m_serializer; }
    TzdXMLSerializer& get() const { return *m_serializer; }
    // Only a serializer made here has its fixups resolved by the readers below.
    bool ownsSerializer() const { return m_own != nullptr; }

private:
    std::unique_ptr<TzdXMLSerializer> m_own;
    TzdXMLSerializer* m_serializer = nullptr;
};

// Old collection records stored bytes above 127 as the byte 1 followed by
// the byte less 128.
QString decodeHighBytes(const QString& text)
{
    // Goes through the 1250 code page so that each character is one byte; text without a marker
    // byte comes back unchanged.
    const QByteArray bytes = plat::unicodeToCp1250(text);
    if (!bytes.contains('\x01'))
        return text;
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // The byte after a marker gets 128 added: for example, 0x01 0x69 becomes 0xE9. A marker at
        // the very end has no following byte and is kept as it is.
        if (bytes[i] == '\x01' && i + 1 < bytes.size()) {
            out += static_cast<char>(static_cast<unsigned char>(bytes[i + 1]) + 128);
            ++i;
        } else {
            out += bytes[i];
        }
    }
    return plat::cp1250ToUnicode(out);
}

// Rewrites only writable properties of each item that are strings, or variants holding a string.
void decodeItemStrings(plat::TCollection* collection)
{
    for (plat::TCollectionItem* item : collection->items()) {
        for (const plat::TPropInfo* prop : item->ClassType()->Properties()) {
            if (!prop->IsWritable())
                continue;
            const plat::TTypeKind kind = prop->Kind();
            if (kind == plat::tkString || kind == plat::tkLString || kind == plat::tkWString) {
                plat::SetStrProp(item, prop, decodeHighBytes(plat::GetStrProp(item, prop)));
            } else if (kind == plat::tkVariant) {
                const plat::Variant v = plat::GetVariantProp(item, prop);
                if (v.type() == plat::varString || v.type() == plat::varOleStr)
                    plat::SetVariantProp(item, prop, plat::Variant(decodeHighBytes(v.toString())));
            }
        }
    }
}

QByteArray readLongString(plat::TReader& reader)
{
    // A value that is not a long string is read as an ordinary string and returned as UTF-8 bytes.
    if (reader.NextValue() != plat::vaLString)
        return reader.ReadString().toUtf8();
    reader.ReadValue();
    quint32 length = 0;
    // The length is four bytes, little-endian, matching what zdWriteCollection writes.
    reader.Read(&length, 4);
    length = qFromLittleEndian(length);
    // A length beyond the data is a damaged record, not a reason to allocate gigabytes.
    plat::TStream& stream = reader.Stream();
    if (qint64(length) > stream.Size() - stream.Position())
        throw plat::EReadError(QStringLiteral("Stream read error"));
    QByteArray bytes(static_cast<qsizetype>(length), '\0');
    reader.Read(bytes.data(), bytes.size());
    return bytes;
}

} // namespace

// Appends one node named Name under ParentItem, with one "item" child per collection item whose
// Text holds the item's properties as attribute text.
void zdWriteCollectionXML(plat::TCollection* Collection, const QByteArray& Name, TzdXMLItem* ParentItem,
                          plat::TCollection* AncestorCollection, TzdComponent* Owner)
{
    if (!Collection || !ParentItem)
        return;
    SerializerFor serializer(Owner);
    TzdXMLItem* node = ParentItem->Add();
    node->Name = Name;
    auto* zdAncestors = dynamic_cast<TzdCollection*>(AncestorCollection);
    // Inherited names are written only when both collections are TzdCollection.
    const bool inheriting = dynamic_cast<TzdCollection*>(Collection) && zdAncestors;
    for (plat::TCollectionItem* item : Collection->items()) {
        TzdXMLItem* child = node->Add();
        child->Name = QByteArrayLiteral("item");
        QByteArray text;
        plat::TPersistent* ancestor = nullptr;
        if (inheriting) {
            if (auto* zdItem = dynamic_cast<TzdCollectionItem*>(item)) {
                const QString inheritedName = zdItem->GetInheritedName();
                // An ancestor item with the same name is passed to PropertiesToText as the
                // ancestor, and the name goes first in the text as an escaped UTF-8 attribute; its
                // leading space separates it from the attributes that follow.
                if (TzdCollectionItem* found = zdAncestors->FindByName(inheritedName)) {
                    ancestor = found;
                    text = " InheritedName=\"" + zdXMLEscape(plat::unicodeToUtf8(inheritedName)) + '"';
                }
            }
        }
        text += serializer->PropertiesToText(item, QByteArray(), ancestor);
        child->Text = text;
    }
}

// Items already in Collection are kept: children without a match are appended after them.
void zdReadCollectionXML(plat::TCollection* Collection, TzdXMLItem* Item, TzdComponent* Owner,
                         plat::TCollection* AncestorCollection)
{
    if (!Collection || !Item)
        return;
    SerializerFor serializer(Owner);
    auto* zdCollection = dynamic_cast<TzdCollection*>(Collection);
    // Merging happens only when the owner is an ancestor and both collections exist and are
    // TzdCollection.
    const bool merging = Owner && Owner->IsAncestor() && zdCollection && AncestorCollection;
    for (int i = 0; i < Item->Count(); ++i) {
        TzdXMLItem* child = Item->GetItem(i);
        if (merging) {
            const QString inheritedName = zd::decodeFileText(child->GetAttr(QByteArrayLiteral("InheritedName")));
            // A child whose name matches no existing item is skipped rather than added, so only
            // items the collection already holds are updated.
            if (!inheritedName.isEmpty()) {
                if (TzdCollectionItem* found = zdCollection->FindByName(inheritedName)) {
                    serializer->TextToProperties(child->Text, found);
                    found->IsInherited = true;
                }
                continue;
            }
        }
        serializer->TextToProperties(child->Text, Collection->Add());
    }
    if (serializer.ownsSerializer())
        serializer->ResolveFixups();
}

// Without an owner that is writing a stream, the platform's standard collection format is written
// instead.
void zdWriteCollection(plat::TCollection* Collection, plat::TWriter& Writer, TzdComponent* Owner)
{
    if (!Owner || !Owner->StreamWriting) {
        Writer.WriteCollection(Collection);
        return;
    }
    SerializerFor serializer(Owner);
    Writer.WriteListBegin();
    if (Collection) {
        for (plat::TCollectionItem* item : Collection->items()) {
            // Each item is a list that holds one long-string value: the marker, a four-byte
            // little-endian length and the item's property text.
            Writer.WriteListBegin();
            const QByteArray text = serializer->PropertiesToText(item, QByteArray(), nullptr);
            Writer.WriteValue(plat::vaLString);
            const quint32 length = qToLittleEndian(static_cast<quint32>(text.size()));
            Writer.Write(&length, 4);
            Writer.Write(text.constData(), text.size());
            Writer.WriteListEnd();
        }
    }
    Writer.WriteListEnd();
}

// A standard collection record is read by the platform and then has its marker bytes decoded; any
// other record is expected to be the list format written by zdWriteCollection.
void zdReadCollection(plat::TCollection* Collection, plat::TReader& Reader, TzdComponent* Owner)
{
    if (Reader.NextValue() == plat::vaCollection) {
        Reader.ReadCollection(Collection);
        decodeItemStrings(Collection);
        return;
    }
    SerializerFor serializer(Owner);
    // The collection is emptied first, so items that came in before this call are lost.
    Collection->Clear();
    Reader.ReadListBegin();
    while (!Reader.EndOfList()) {
        Reader.ReadListBegin();
        const QByteArray text = readLongString(Reader);
        plat::TCollectionItem* item = Collection->Add();
        // A serializer made here reads through ReadPersistent with its own Owner; a borrowed one
        // applies the text directly.
        if (serializer.ownsSerializer())
            serializer->ReadPersistent(serializer->Owner, item, text);
        else
            serializer->TextToProperties(text, item);
        Reader.ReadListEnd();
    }
    Reader.ReadListEnd();
}
