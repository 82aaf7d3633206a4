/*
 * Converts report components to XML and back. On writing, WriteRootComponent and writeObject build
 * one TzdXMLItem per component. PropertiesToText and appendProperty turn each stored property into
 * name="value" attribute text, leaving out values equal to the ancestor's or to the declared
 * default. DefineProperties data goes into a hex PropData attribute. On reading, ReadRootComponent
 * loads and size-checks the document, readObject finds or creates each component, and
 * TextToProperties splits the attribute text for setProperty. Component references are kept as
 * fixups until the whole tree is read, and most per-value failures go into the sorted m_errors
 * list instead of ending the read.
 */
#include "zdXMLSerializer.h"

#include "CodePage.h"
#include "Exceptions.h"
#include "FormatSettings.h"
#include "PropStream.h"
#include "SysUtils.h"
#include "TypeInfo.h"
#include "Variant.h"
#include "zdRes.h"
#include "zdUtils.h"
#include "zdXML.h"

#include <QStringDecoder>
#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace zd {

// Tries strict UTF-8 first. If the decoder reports any error, the whole byte string is decoded
// again by plat::cp1250ToUnicode, so one text never mixes the two decodings.
QString decodeFileText(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (!decoder.hasError())
        return text;
    return plat::cp1250ToUnicode(bytes);
}

QString floatText(long double value)
{
    // Whole numbers of up to 15 digits read the same in the general format
    // as in plain integer digits; most positions and sizes are whole.
    constexpr long double kWholeDigitsLimit = 1e15L;
    // Zero is excluded and goes through FloatToStr. For example, 12.0 gives "12" and -3.0 gives
    // "-3", while 1.5 takes the general route.
    if (value != 0 && std::fabs(value) < kWholeDigitsLimit && value == std::trunc(value))
        return QString::number(qint64(value));
    // The separator is forced to '.' on a copy of the global settings, so the text does not depend
    // on the user's locale. zdParseFloat reads it back on load.
    plat::TFormatSettings settings = plat::FormatSettings();
    settings.DecimalSeparator = u'.';
    return plat::FloatToStr(value, settings);
}

} // namespace zd

namespace {

const QByteArray kInherited = QByteArrayLiteral("inherited");
const QByteArray kCustomData = QByteArrayLiteral("ZdCustomData");
const QByteArray kPropData = QByteArrayLiteral("PropData");
const QString kUnreadData = QStringLiteral("Nelze načíst %1: %2");
// Float properties that differ from the ancestor's by less than this count as equal. For example,
// 10.0000005 against 10 is not written.
constexpr long double kFloatTolerance = 1e-6L;

// Marks a report object as being written for the duration of one
// PropertiesToText, on every path.
class WritingMark {
public:
    // dynamic_cast yields null for objects that are not TzdComponent, and then neither the
    // constructor nor the destructor does anything. Restoring the saved value instead of clearing
    // it keeps an outer mark in force when PropertiesToText recurses into nested objects.
    explicit WritingMark(plat::TPersistent* obj) : m_obj(dynamic_cast<TzdComponent*>(obj))
    {
        if (m_obj) {
            m_was = m_obj->StreamWriting;
            m_obj->StreamWriting = true;
        }
    }
    ~WritingMark()
    {
        if (m_obj)
            m_obj->StreamWriting = m_was;
    }
    WritingMark(const WritingMark&) = delete;
    WritingMark& operator=(const WritingMark&) = delete;

private:
    TzdComponent* m_obj;
    bool m_was = false;
};

QByteArray escaped(const QString& text)
{
    // Converts to UTF-8 first and escapes the bytes afterwards.
    return zdXMLEscape(plat::unicodeToUtf8(text));
}

// A property name in UTF-8; names are nearly always ASCII, copied as they are.
void appendName(QByteArray& out, const QString& name)
{
    for (QChar ch : name)
        if (ch.unicode() >= 0x80) {
            out += plat::unicodeToUtf8(name);
            return;
        }
    // Only reached when every character is below 0x80, so narrowing each one to a char loses
    // nothing.
    for (QChar ch : name)
        out += char(ch.unicode());
}

// The value must already be escaped. With prefix "Font.", name "Color" and value "0", this appends
// ` Font.Color="0"`, leading space included.
void appendPair(QByteArray& out, const QByteArray& prefix, const QString& name, const QByteArray& value)
{
    out += ' ';
    out += prefix;
    appendName(out, name);
    out += "=\"";
    out += value;
    out += '"';
}

// The same for a value given as text (numbers, enumeration names): ASCII
// text is copied as it is, without a UTF-8 copy first.
void appendTextPair(QByteArray& out, const QByteArray& prefix, const QString& name, const QString& value)
{
    out += ' ';
    out += prefix;
    appendName(out, name);
    out += "=\"";
    // The value passes through appendName, so a non-ASCII value is written as UTF-8 and an ASCII
    // one byte for byte.
    appendName(out, value);
    out += '"';
}

void appendNumberPair(QByteArray& out, const QByteArray& prefix, const QString& name, qint64 value)
{
    // 24 bytes hold any qint64 (at most 20 characters with the sign), so to_chars cannot run out
    // of room. For example, -5 appends the digits "-5".
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out += ' ';
    out += prefix;
    appendName(out, name);
    out += "=\"";
    out.append(digits, end - digits);
    out += '"';
}

// A string list's text: lines joined by CR LF, one final CR LF removed.
QString listText(const plat::TStrings& list)
{
    // For example, the lines A and B have the Text "A\r\nB\r\n", which is stored as "A\r\nB".
    QString text = list.Text();
    if (text.endsWith(QStringLiteral("\r\n")))
        text.chop(2);
    return text;
}

QString withoutFinalLineBreak(QString text)
{
    // Only one line break is removed: "A\r\n\r\n" becomes "A\r\n", and withFinalLineBreak restores
    // the original.
    if (text.endsWith(QStringLiteral("\r\n")))
        text.chop(2);
    return text;
}

// The inverse of the stored form: every line of a text ends with a line
// break, of which the file leaves out the last. Putting it back keeps empty
// last lines ("AB" and two line breaks) through any number of saves.
QString withFinalLineBreak(QString text)
{
    // An empty text stays empty, so it does not come back as a single empty line.
    if (!text.isEmpty())
        text += QStringLiteral("\r\n");
    return text;
}

bool isComponentClass(const plat::TPropInfo* prop)
{
    // A property whose type is not a class has no class type, and this then returns false.
    const plat::TClass* cls = prop->PropType()->ClassType();
    return cls && cls->InheritsFrom(plat::TComponent::StaticClass());
}

bool isOrdinalKind(plat::TTypeKind kind)
{
    // Sets count as ordinal here because they are read and written through GetOrdProp as numbers.
    return kind == plat::tkInteger || kind == plat::tkChar || kind == plat::tkEnumeration || kind == plat::tkSet
        || kind == plat::tkWChar;
}

bool isStringKind(plat::TTypeKind kind)
{
    return kind == plat::tkString || kind == plat::tkLString || kind == plat::tkWString;
}

bool isNumber(const QString& text)
{
    // Surrounding whitespace is allowed, so "12 " counts as a number while "fsBold" and an empty
    // text do not.
    bool ok = false;
    text.trimmed().toLongLong(&ok);
    return ok;
}

// An optional minus and 1 to 18 decimal digits, nothing around them.
bool plainDecimal(const QByteArray& text, qint64& value)
{
    const qsizetype n = text.size();
    const bool negative = n > 0 && text[0] == '-';
    const qsizetype first = negative ? 1 : 0;
    // The cap of 18 digits keeps v * 10 + digit below the qint64 limit. A lone "-", a "+5" or a "
    // 5" is rejected and goes through the general conversion in setProperty instead. For example,
    // "-42" gives -42.
    if (n - first < 1 || n - first > 18)
        return false;
    qint64 v = 0;
    for (qsizetype i = first; i < n; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    value = negative ? -v : v;
    return true;
}

QString propertyPath(plat::TPersistent* obj, const plat::TPropInfo* prop)
{
    // For example, an object path "Memo1" and a property "Font" give "Memo1.Font". An object with
    // an empty path gives just "Font".
    QString path = obj->GetNamePath();
    if (!path.isEmpty())
        path += u'.';
    return path + prop->Name();
}

} // namespace

TzdXMLSerializer::TzdXMLSerializer(plat::TStream* Stream)
    : m_stream(Stream), m_reader(std::make_unique<plat::TReader>(m_replay))
{
    // Sorted with duplicates ignored, so a message repeated for many objects is listed once.
    m_errors.SetSorted(true);
    m_errors.SetDuplicates(plat::dupIgnore);
}

TzdXMLSerializer::~TzdXMLSerializer()
{
    // Fixups still pending are dropped without being applied.
    ClearFixups();
}

// ---------------------------------------------------------------------------
// Writing attribute text

QByteArray TzdXMLSerializer::PropertiesToText(plat::TPersistent* Obj, const QByteArray& Prefix,
                                              plat::TPersistent* Ancestor)
{
    QByteArray out;
    if (!Obj)
        return out;
    WritingMark objMark(Obj);
    // When no ancestor is given, OnGetAncestor is asked for one by component name. Either object,
    // if it is a report component, is marked as being written until this call returns.
    if (!Ancestor && OnGetAncestor)
        if (auto* component = dynamic_cast<TzdComponent*>(Obj))
            Ancestor = OnGetAncestor(component->Name());
    WritingMark ancestorMark(Ancestor);
    // Resetting to the ancestor writes the ancestor's values in place of the
    // object's.
    plat::TPersistent* source = Obj;
    if (AncestorOnly && Ancestor)
        source = Ancestor;

    // IsStored is asked of the object whose values are written. Each value is still compared
    // against Ancestor, so with AncestorOnly a value read from the ancestor itself matches and is
    // left out unless SerializeDefaultValues is set.
    for (const plat::TPropInfo* prop : source->ClassType()->Properties())
        if (prop->IsStored(source))
            appendProperty(out, source, prop, Prefix, Ancestor);

    // The wide text goes into the attribute "Text" with no prefix, and its last line break is
    // dropped. With AncestorOnly the comparison is skipped, so the ancestor's text is written.
    // setProperty restores the line break.
    if (auto* text = dynamic_cast<zd::TextObject*>(source)) {
        const QString value = text->GetWideText();
        auto* ancestorText = dynamic_cast<zd::TextObject*>(Ancestor);
        if (!(ancestorText && !AncestorOnly && ancestorText->GetWideText() == value)) {
            out += " Text=\"";
            out += escaped(withoutFinalLineBreak(value));
            out += '"';
        }
    }

    auto* component = dynamic_cast<TzdComponent*>(source);
    // For components whose nested properties go out as child items through WriteNestedProperties,
    // no PropData attribute is written.
    const bool nestedByItems =
        component && HandleNestedProperties && component->ObjectStyle().contains(osNestedProperties);
    if (!nestedByItems) {
        // The DefineProperties bytes are compared byte for byte with the ancestor's. Equal bytes
        // are left out, and other bytes are written as Latin-1 hex text.
        const QByteArray data = customData(source);
        if (!data.isEmpty()) {
            bool same = false;
            if (Ancestor && !AncestorOnly)
                same = customData(Ancestor) == data;
            if (!same) {
                plat::TMemoryStream bytes(data);
                appendPair(out, Prefix, QString::fromLatin1(kPropData), zdStreamToHex(bytes).toLatin1());
            }
        }
    }
    return out;
}

void TzdXMLSerializer::appendProperty(QByteArray& out, plat::TPersistent* obj, const plat::TPropInfo* prop,
                                      const QByteArray& prefix, plat::TPersistent* ancestor)
{
    const plat::TTypeKind kind = prop->Kind();
    const plat::TTypeInfo* type = prop->PropType();
    // An ancestor of a class without this property is dropped, so the value is then compared
    // against the declared default instead, or always written for kinds that have no default
    // check.
    if (ancestor && !ancestor->ClassType()->FindProperty(prop->Name()))
        ancestor = nullptr;
    const plat::TPropInfo* ancestorProp = ancestor ? ancestor->ClassType()->FindProperty(prop->Name()) : nullptr;

    if (isOrdinalKind(kind)) {
        const qint64 value = plat::GetOrdProp(obj, prop);
        bool skip = false;
        if (ancestorProp)
            skip = plat::GetOrdProp(ancestor, ancestorProp) == value;
        else if (prop->HasDefault())
            skip = prop->Default() == value;
        if (skip && !SerializeDefaultValues)
            return;
        // Enumerations are written by name. A set is written as an unsigned 32-bit number, so a
        // value with bit 31 set, held as -2147483648, is written as 2147483648.
        if (kind == plat::tkEnumeration)
            appendTextPair(out, prefix, prop->Name(), type->EnumName(value));
        else
            appendNumberPair(out, prefix, prop->Name(), kind == plat::tkSet ? qint64(quint32(value)) : value);
        return;
    }
    if (kind == plat::tkFloat) {
        const long double value = plat::GetFloatProp(obj, prop);
        // Floats are compared only with an ancestor, never with a declared default, so without an
        // ancestor every stored float is written.
        if (ancestorProp && !SerializeDefaultValues
            && std::fabs(plat::GetFloatProp(ancestor, ancestorProp) - value) < kFloatTolerance)
            return;
        appendTextPair(out, prefix, prop->Name(), zd::floatText(value));
        return;
    }
    if (isStringKind(kind)) {
        const QString value = plat::GetStrProp(obj, prop);
        // Without an ancestor the reader starts from a new object, which
        // holds the declared default (empty for most strings): only that
        // value can be left out, so an empty text whose default is not
        // empty is written as "".
        const bool skip = ancestorProp ? plat::GetStrProp(ancestor, ancestorProp) == value
                                       : value == prop->DefaultText();
        if (skip && !SerializeDefaultValues)
            return;
        appendPair(out, prefix, prop->Name(), escaped(value));
        return;
    }
    if (kind == plat::tkVariant) {
        const plat::Variant value = plat::GetVariantProp(obj, prop);
        // The variant is written through VarToStr. setProperty reads it back as a string variant,
        // whatever type it held before.
        if (ancestorProp && !SerializeDefaultValues && plat::GetVariantProp(ancestor, ancestorProp) == value)
            return;
        appendPair(out, prefix, prop->Name(), escaped(plat::VarToStr(value)));
        return;
    }
    if (kind != plat::tkClass)
        return; // methods, 64-bit integers and the rest are never written

    plat::TObject* value = plat::GetObjectProp(obj, prop);
    plat::TObject* ancestorValue = ancestorProp ? plat::GetObjectProp(ancestor, ancestorProp) : nullptr;
    // A reference is written as its full name relative to Owner and left out when the ancestor
    // refers to a component of the same name. A null reference where the ancestor had one is
    // written as "nil", which ResolveFixups turns into null. When both are null, nothing is
    // written.
    if (isComponentClass(prop)) {
        auto* ref = dynamic_cast<plat::TComponent*>(value);
        auto* ancestorRef = dynamic_cast<plat::TComponent*>(ancestorValue);
        if (ref) {
            if (ancestorProp && ancestorRef && plat::sameName(ancestorRef->Name(), ref->Name()))
                return;
            appendPair(out, prefix, prop->Name(), escaped(zdGetFullName(Owner, ref)));
        } else if (ancestorRef) {
            appendPair(out, prefix, prop->Name(), QByteArrayLiteral("nil"));
        }
        return;
    }
    if (auto* list = dynamic_cast<plat::TStrings*>(value)) {
        const QString text = listText(*list);
        if (ancestorProp && !AncestorOnly)
            if (auto* ancestorList = dynamic_cast<plat::TStrings*>(ancestorValue); ancestorList && listText(*ancestorList) == text)
                return;
        // Written as "<name>.Text". setProperty walks the dot into the list and lands on its Text
        // branch.
        appendPair(out, prefix, prop->Name() + QStringLiteral(".Text"), escaped(text));
        return;
    }
    // Nested persistent objects recurse with the prefix extended, for example "Font.", against the
    // ancestor's matching object. Other objects write nothing.
    if (auto* nested = dynamic_cast<plat::TPersistent*>(value))
        out += PropertiesToText(nested, prefix + prop->Name().toUtf8() + '.',
                                dynamic_cast<plat::TPersistent*>(ancestorValue));
}

QByteArray TzdXMLSerializer::customData(plat::TPersistent* obj)
{
    if (!obj)
        return {};
    // The writer's scope ends before the stream's bytes are taken.
    plat::TMemoryStream stream;
    {
        plat::TWriter writer(stream);
        writer.SetRoot(Owner);
        obj->DefineProperties(writer);
    }
    return stream.bytes();
}

QByteArray TzdXMLSerializer::GetObjectText(plat::TPersistent* Obj)
{
    if (!Obj)
        return {};
    // The attribute text starts with a space, which is where ReadObjectFromText splits the class
    // name from the attributes.
    return Obj->ClassName().toUtf8() + PropertiesToText(Obj, QByteArray(), nullptr);
}

void TzdXMLSerializer::WriteObjectElement(plat::TPersistent* Obj)
{
    // Writes one self-closed element straight to the stream, with no XML header. Without a stream
    // it does nothing.
    if (!m_stream)
        return;
    const QByteArray element = '<' + GetObjectText(Obj) + "/>";
    m_stream->WriteBuffer(element.constData(), element.size());
}

// ---------------------------------------------------------------------------
// Writing the tree

void TzdXMLSerializer::WriteRootComponent(TzdComponent* Root, bool SaveChildren, TzdXMLItem* Item,
                                          bool IgnoreAncestry)
{
    if (!Root)
        return;
    // Owner is set only when empty, so it stays set for later calls on this serializer.
    if (!Owner)
        Owner = Root;
    std::unique_ptr<TzdXMLDocument> document;
    TzdXMLItem* rootItem = Item;
    // Without a caller's item, a document of its own is built, gets a ZdCustomData child after the
    // tree, and is saved to m_stream. With a caller's item, only that item is filled in.
    if (!rootItem) {
        document = std::make_unique<TzdXMLDocument>();
        document->AutoIndent = true;
        rootItem = document->Root();
    }
    writeObject(Root, rootItem, true, SaveChildren, IgnoreAncestry);
    if (document) {
        if (OnSaveCustomData) {
            TzdXMLItem* custom = document->Root()->Add();
            custom->Name = kCustomData;
            OnSaveCustomData(custom);
        }
        if (m_stream)
            document->SaveToStream(*m_stream);
    }
}

void TzdXMLSerializer::writeObject(TzdComponent* Obj, TzdXMLItem* Item, bool IsRoot, bool SaveChildren,
                                   bool IgnoreAncestry)
{
    // Components derived from an ancestor get the element name "inherited" unless IgnoreAncestry
    // is set. readObject looks these up by Name and never creates them. The root gets no Name
    // attribute because readObject maps the top element to Root directly.
    Item->Name = Obj->IsAncestor() && !IgnoreAncestry ? kInherited : Obj->ClassName().toUtf8();
    if (IsRoot)
        Item->Text = PropertiesToText(Obj, QByteArray(), nullptr);
    else
        Item->Text = "Name=\"" + Obj->Name().toUtf8() + '"' + PropertiesToText(Obj, QByteArray(), nullptr);
    if (HandleNestedProperties && Obj->ObjectStyle().contains(osNestedProperties))
        Obj->WriteNestedProperties(Item);
    // Recursion runs over a copy of Children(), not over the live list.
    if (SaveChildren)
        for (TzdComponent* child : std::vector<TzdComponent*>(Obj->Children()))
            writeObject(child, Item->Add(), false, true, IgnoreAncestry);
}

// ---------------------------------------------------------------------------
// Reading attribute text

void TzdXMLSerializer::TextToProperties(const QByteArray& Text, plat::TPersistent* Obj)
{
    if (!Obj)
        return;
    const qsizetype n = Text.size();
    qsizetype pos = 0;
    // Empty text never enters the loop. Each pass takes one name, then '=', then a quoted value. A
    // failure in one setProperty is recorded and parsing goes on with the next pair.
    while (pos < n - 1) {
        while (pos < n && static_cast<unsigned char>(Text[pos]) <= ' ')
            ++pos;
        const qsizetype eq = Text.indexOf('=', pos);
        if (eq < 0)
            break;
        // Name and value stay views into Text (no copies): setProperty keeps
        // neither, only what it converts them into.
        qsizetype nameEnd = eq;
        while (nameEnd > pos && static_cast<unsigned char>(Text[nameEnd - 1]) <= ' ')
            --nameEnd;
        // An empty name before '=' stops parsing for the rest of the text.
        if (nameEnd <= pos)
            break;
        const QByteArray name = QByteArray::fromRawData(Text.constData() + pos, nameEnd - pos);
        const qsizetype open = Text.indexOf('"', eq + 1);
        if (open < 0)
            break;
        const qsizetype close = Text.indexOf('"', open + 1);
        QByteArray value;
        if (close < 0) {
            // A missing closing quote: the value ends before the last character.
            value = QByteArray::fromRawData(Text.constData() + open + 1, std::max<qsizetype>(0, n - 1 - (open + 1)));
            pos = n;
        } else {
            value = QByteArray::fromRawData(Text.constData() + open + 1, close - open - 1);
            pos = close + 1;
        }
        try {
            setProperty(Obj, name, value);
        } catch (const plat::Exception& e) {
            m_errors.Add(e.message());
        }
    }
}

void TzdXMLSerializer::setProperty(plat::TPersistent* obj, const QByteArray& fullName, const QByteArray& value)
{
    // Dotted names walk into nested objects (never into referenced components).
    plat::TPersistent* current = obj;
    QString nameText;
    QStringView name;
    // A plain ASCII name (nearly all of them, each part of a dotted one
    // too) is widened on the stack.
    QVarLengthArray<char16_t, 64> ascii;
    const bool plainAscii = std::all_of(fullName.begin(), fullName.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x80;
    });
    if (plainAscii) {
        ascii.resize(fullName.size());
        std::copy(fullName.begin(), fullName.end(), ascii.begin());
        name = QStringView(ascii.constData(), ascii.size());
        // Each part before the last names an object-valued property; an
        // unknown part ends the walk, and the rest of the name from it on
        // is the property's name (which then matches nothing).
        for (qsizetype dot; (dot = name.indexOf(u'.')) >= 0;) {
            const plat::TPropInfo* prop = current->ClassType()->FindProperty(name.left(dot));
            plat::TObject* value = prop && prop->Kind() == plat::tkClass ? plat::GetObjectProp(current, prop) : nullptr;
            if (!value || !value->InheritsFrom(plat::TPersistent::StaticClass()) ||
                value->InheritsFrom(plat::TComponent::StaticClass()))
                break;
            current = static_cast<plat::TPersistent*>(value);
            name = name.mid(dot + 1);
        }
    } else if (fullName.contains('.')) {
        const QList<QByteArray> parts = fullName.split('.');
        qsizetype i = 0;
        for (; i + 1 < parts.size(); ++i) {
            const plat::TPropInfo* prop = current->ClassType()->FindProperty(QString::fromUtf8(parts[i]));
            plat::TPersistent* next = nullptr;
            if (prop && prop->Kind() == plat::tkClass)
                next = dynamic_cast<plat::TPersistent*>(plat::GetObjectProp(current, prop));
            if (!next || dynamic_cast<plat::TComponent*>(next))
                break;
            current = next;
        }
        if (i + 1 < parts.size()) {
            QByteArrayList rest(parts.begin() + i, parts.end());
            nameText = QString::fromUtf8(rest.join('.'));
        } else {
            nameText = QString::fromUtf8(parts.last());
        }
        name = nameText;
    } else {
        nameText = QString::fromUtf8(fullName);
        name = nameText;
    }

    // One-letter names are short forms. l, t, w and h set the geometry of a report component from
    // a float. u sets a text object's text from UTF-8 and x from cp1250. l, t, w and h on other
    // objects fall through to the ordinary lookup, while u and x on other objects are dropped.
    if (name.size() == 1) {
        auto* component = dynamic_cast<TzdComponent*>(current);
        const QChar letter = name[0];
        if (component && (letter == u'l' || letter == u't' || letter == u'w' || letter == u'h')) {
            const long double v = zdParseFloat(QString::fromUtf8(value));
            if (letter == u'l')
                component->SetLeft(v);
            else if (letter == u't')
                component->SetTop(v);
            else if (letter == u'w')
                component->SetWidth(v);
            else
                component->SetHeight(v);
            return;
        }
        if (letter == u'u' || letter == u'x') {
            if (auto* text = dynamic_cast<zd::TextObject*>(current)) {
                const QByteArray bytes = zdXMLUnescape(value);
                text->SetWideText(withFinalLineBreak(letter == u'u' ? QString::fromUtf8(bytes)
                                                                     : plat::cp1250ToUnicode(bytes)));
            }
            return; // not applied to objects that hold no text
        }
    }
    // "Text" on a string list decodes UTF-8 or cp1250 and restores the final line break. On a text
    // object it always decodes UTF-8.
    if (name == u"Text") {
        if (auto* list = dynamic_cast<plat::TStrings*>(current)) {
            list->SetText(withFinalLineBreak(zd::decodeFileText(zdXMLUnescape(value))));
            return;
        }
        if (auto* text = dynamic_cast<zd::TextObject*>(current)) {
            text->SetWideText(withFinalLineBreak(QString::fromUtf8(zdXMLUnescape(value))));
            return;
        }
    }
    if (name == QLatin1String(kPropData)) {
        // The object and the property whose data it is ("Picture1.Picture").
        QString owner = obj->GetNamePath();
        // For example, fullName "Picture.PropData" (16 bytes) keeps its first 16 - 8 - 1 = 7
        // bytes, "Picture". With the object path "Picture1", the owner becomes "Picture1.Picture".
        if (fullName.size() > kPropData.size()) {
            const QString property = QString::fromUtf8(fullName.left(fullName.size() - kPropData.size() - 1));
            owner = owner.isEmpty() ? property : owner + u'.' + property;
        }
        replayPropData(current, value, owner);
        return;
    }
    // A Name attribute is ignored on report documents.
    if (name == u"Name" && zd::isReportDocument(current))
        return;

    // Unknown and read-only properties are skipped without a message.
    const plat::TPropInfo* prop = current->ClassType()->FindProperty(name);
    if (!prop || !prop->IsWritable())
        return;
    const plat::TTypeKind kind = prop->Kind();
    if (qint64 number = 0; (isOrdinalKind(kind)) && plainDecimal(value, number)) {
        // Most ordinal values are written as plain decimal numbers: read
        // without going through text (what the general route does with them).
        plat::SetOrdProp(current, prop, number);
        return;
    }
    // Values that are not plain decimals: a set given by name goes through SetSetProp, and other
    // values through StrToInt64 on the trimmed text. Any plat::Exception raised is recorded by
    // TextToProperties.
    if (kind == plat::tkInteger || kind == plat::tkChar || kind == plat::tkWChar || kind == plat::tkSet) {
        const QString text = QString::fromUtf8(value);
        if (kind == plat::tkSet && !isNumber(text)) {
            plat::SetSetProp(current, prop, text);
            return;
        }
        plat::SetOrdProp(current, prop, plat::StrToInt64(text.trimmed()));
    } else if (kind == plat::tkEnumeration) {
        const QString text = QString::fromUtf8(value);
        if (isNumber(text))
            plat::SetOrdProp(current, prop, plat::StrToInt64(text.trimmed()));
        else
            plat::SetEnumProp(current, prop, text);
    } else if (kind == plat::tkFloat) {
        plat::SetFloatProp(current, prop, zdParseFloat(QString::fromUtf8(value)));
    } else if (isStringKind(kind)) {
        plat::SetStrProp(current, prop, zd::decodeFileText(zdXMLUnescape(value)));
    } else if (kind == plat::tkVariant) {
        plat::SetVariantProp(current, prop, plat::Variant(zd::decodeFileText(zdXMLUnescape(value))));
    } else if (kind == plat::tkClass && isComponentClass(prop)) {
        AddFixup(current, prop, zd::decodeFileText(zdXMLUnescape(value)));
    }
}

void TzdXMLSerializer::replayPropData(plat::TPersistent* obj, const QByteArray& hex, const QString& owner)
{
    // Every record starts from an empty stream: a shorter record must not
    // see the tail of a longer one before it.
    m_replay.Clear();
    try {
        // Every record in the hex data is replayed through m_reader's ReadProperty until the
        // stream is used up.
        zdHexToStream(QString::fromLatin1(hex), m_replay);
        m_replay.SetPosition(0);
        while (m_replay.Position() < m_replay.Size())
            m_reader->ReadProperty(obj);
    } catch (const plat::Exception& e) {
        // A damaged record (a damaged picture) ends its own replay and the
        // rest of the element reads on; what it held is lost, so it is told.
        m_errors.Add(kUnreadData.arg(owner, e.message()));
    }
}

// ---------------------------------------------------------------------------
// Reading the tree

namespace {

struct DocumentSize {
    qint64 elements = 0;
    qint64 textBytes = 0;
};

void measure(const TzdXMLItem* Item, DocumentSize& Size)
{
    // The root item counts as an element, so a root with two children gives 3.
    ++Size.elements;
    Size.textBytes += Item->TextAttrBytes();
    for (int i = 0; i < Item->Count(); ++i)
        measure(Item->GetItem(i), Size);
}

// Megabytes for a message, rounded up: a text just past the limit must not
// read as equal to it.
qint64 megabytes(qint64 bytes)
{
    constexpr qint64 kMB = 1024 * 1024;
    // For example, 1 byte gives 1, 1048576 bytes give 1, and 1048577 give 2.
    return (bytes + kMB - 1) / kMB;
}

} // namespace

void TzdXMLSerializer::ReadRootComponent(TzdComponent* Root, TzdXMLItem* Item)
{
    if (!Root)
        return;
    if (!Owner)
        Owner = Root;
    std::unique_ptr<TzdXMLDocument> document;
    TzdXMLItem* rootItem = Item;
    // Only a document loaded here from m_stream is measured against MaxElements and MaxTextBytes,
    // before any object is changed. A limit of zero or less disables its check, and a caller's
    // item is never checked.
    if (!rootItem) {
        if (!m_stream)
            return;
        document = std::make_unique<TzdXMLDocument>();
        document->LoadFromStream(*m_stream);
        OldFormat = document->OldVersion;
        rootItem = document->Root();
        if (MaxElements > 0 || MaxTextBytes > 0) {
            DocumentSize size;
            measure(rootItem, size);
            if (MaxElements > 0 && size.elements > MaxElements)
                throw plat::EReadError(plat::Format(zdGetResources()->GetText(QStringLiteral("xrTooManyObjects")),
                                                    {size.elements, qint64(MaxElements)}));
            if (MaxTextBytes > 0 && size.textBytes > MaxTextBytes)
                throw plat::EReadError(plat::Format(zdGetResources()->GetText(QStringLiteral("xrTooMuchText")),
                                                    {megabytes(size.textBytes), megabytes(MaxTextBytes)}));
        }
    }
    // BeginReferences here is closed by ResolveFixups.
    m_reader->SetRoot(Owner);
    m_reader->BeginReferences();
    std::vector<TzdComponent*> read;
    // On any exception, StreamLoading is cleared on every object read so far, pending fixups are
    // dropped, and the exception goes on to the caller.
    auto unmark = [&read] {
        for (TzdComponent* obj : read)
            obj->StreamLoading = false;
    };
    try {
        readObject(rootItem, Root, nullptr, read);
        ResolveFixups();
    } catch (...) {
        unmark();
        ClearFixups();
        throw;
    }
    // Objects are finished in reading order, parents before their children. Report documents are
    // excluded from Loaded().
    for (TzdComponent* obj : read) {
        obj->StreamLoading = false;
        if (!dynamic_cast<zd::ReportDocument*>(obj))
            obj->Loaded();
    }
}

void TzdXMLSerializer::readObject(TzdXMLItem* Item, TzdComponent* Root, TzdComponent* ParentObj,
                                  std::vector<TzdComponent*>& ReadList)
{
    // The ZdCustomData element, matched without regard to case, goes to OnGetCustomData and never
    // becomes an object. Its children are not read.
    if (Item->Name.compare(kCustomData, Qt::CaseInsensitive) == 0) {
        if (OnGetCustomData)
            OnGetCustomData(Item);
        return;
    }
    const bool inherited = Item->Name == kInherited;
    const QString className = QString::fromUtf8(Item->Name);
    const plat::TClass* cls = inherited ? nullptr : plat::GetClass(className);
    auto unknownClass = [&] {
        m_errors.Add(zdGetResources()->GetText(QStringLiteral("xrCantFindClass")) + u' ' + className);
    };
    // An unknown class is recorded and its element is skipped with all of its children. This check
    // applies to the top element too, even though that element always maps to Root.
    if (!inherited && !cls) {
        unknownClass();
        return;
    }

    TzdComponent* obj = nullptr;
    if (!ParentObj) {
        obj = Root;
    } else {
        // An existing component of the same name under Owner is reused. Otherwise an "inherited"
        // element is skipped, and any other element creates a new component of its class with
        // ParentObj.
        const QString name = zd::decodeFileText(Item->GetAttr(QByteArrayLiteral("Name")));
        if (!name.isEmpty())
            obj = dynamic_cast<TzdComponent*>(Owner->FindComponent(name));
        if (!obj) {
            if (inherited)
                return;
            if (!cls->InheritsFrom(TzdComponent::StaticClass())) {
                unknownClass();
                return;
            }
            try {
                obj = static_cast<TzdComponent*>(cls->CreateComponent(ParentObj));
            } catch (const plat::Exception& e) {
                m_errors.Add(e.message());
                return;
            }
        }
    }

    obj->StreamLoading = true;
    ReadList.push_back(obj);
    TextToProperties(Item->Text, obj);
    const bool nested = HandleNestedProperties && obj->ObjectStyle().contains(osNestedProperties);
    // With nested properties, ReadNestedProperty gets each child first. A child it does not take
    // is read as a child component.
    for (int i = 0; i < Item->Count(); ++i) {
        TzdXMLItem* child = Item->GetItem(i);
        if (nested && obj->ReadNestedProperty(child))
            continue;
        readObject(child, Root, obj, ReadList);
    }
}

TzdComponent* TzdXMLSerializer::ReadObjectFromText(TzdComponent* AOwner, const QByteArray& Text, bool DontFixup)
{
    // Owner is set even when the text turns out empty and nothing is created.
    Owner = AOwner;
    const QByteArray trimmed = Text.trimmed();
    if (trimmed.isEmpty())
        return nullptr;
    const qsizetype blank = trimmed.indexOf(' ');
    const QString className = QString::fromUtf8(blank < 0 ? trimmed : trimmed.left(blank));
    const QByteArray attributes = blank < 0 ? QByteArray() : trimmed.mid(blank + 1);
    const plat::TClass* cls = plat::FindClass(className);
    // The class name is the text before the first space, and the rest is the attribute text. For
    // example, "ClassName Left=\"10\"" gives ClassName and Left="10".
    if (!cls->InheritsFrom(TzdComponent::StaticClass()))
        throw plat::EClassNotFound(QStringLiteral("Class %1 not found").arg(className));
    auto* obj = static_cast<TzdComponent*>(cls->CreateComponent(AOwner));
    m_reader->SetRoot(AOwner);
    m_reader->BeginReferences();
    obj->StreamLoading = true;
    // Runs on success and on failure alike. With DontFixup, component references read from the
    // text are never applied: the pending fixups are dropped after EndReferences. Otherwise they
    // are resolved against AOwner.
    auto finish = [&] {
        if (DontFixup) {
            m_reader->EndReferences();
            ClearFixups();
        } else {
            ResolveFixups();
        }
        obj->StreamLoading = false;
        if (!dynamic_cast<zd::ReportDocument*>(obj))
            obj->Loaded();
    };
    try {
        TextToProperties(attributes, obj);
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return obj;
}

void TzdXMLSerializer::ReadPersistent(TzdComponent* Root, plat::TPersistent* Obj, const QByteArray& Text)
{
    // Only sets properties: it neither marks StreamLoading nor calls Loaded(). References are
    // resolved against Root at the end.
    Owner = Root;
    m_reader->SetRoot(Root);
    m_reader->BeginReferences();
    TextToProperties(Text, Obj);
    ResolveFixups();
}

// ---------------------------------------------------------------------------
// References

namespace {
const QString kUnresolvedReference = QStringLiteral("Nelze nalézt objekt %1 (%2)");
} // namespace

bool IsUnresolvedReferenceError(const QString& Error)
{
    // The fixed start of the message is the part before its first placeholder. It matches the
    // texts that ResolveFixups adds for references it could not resolve.
    const QString head = kUnresolvedReference.section(u'%', 0, 0);
    return Error.startsWith(head) && Error.endsWith(u')');
}

void TzdXMLSerializer::AddFixup(plat::TPersistent* Obj, const plat::TPropInfo* Property, const QString& Name)
{
    m_fixups.push_back(TzdFixupItem{Obj, Property, Name});
}

void TzdXMLSerializer::ResolveFixups()
{
    std::vector<TzdFixupItem> pending;
    // The queue is emptied before it is processed, so any fixup added while resolving waits for
    // the next call.
    pending.swap(m_fixups);
    for (const TzdFixupItem& fixup : pending) {
        // "nil" clears a reference that the ancestor had.
        if (fixup.Value.isEmpty() || fixup.Value.compare(u"nil", Qt::CaseInsensitive) == 0) {
            plat::SetObjectProp(fixup.Obj, fixup.Property, nullptr);
            continue;
        }
        // Owner's FindObject is tried first and zdFindComponent second, and exceptions from the
        // second count as not found.
        plat::TComponent* found = Owner ? Owner->FindObject(fixup.Value) : nullptr;
        if (!found) {
            try {
                found = zdFindComponent(Owner, fixup.Value);
            } catch (const plat::Exception&) {
                found = nullptr;
            }
        }
        if (!found) {
            // Unresolved references are reported, not dropped in silence.
            m_errors.Add(kUnresolvedReference.arg(fixup.Value, propertyPath(fixup.Obj, fixup.Property)));
            continue;
        }
        try {
            plat::SetObjectProp(fixup.Obj, fixup.Property, found);
        } catch (const plat::Exception& e) {
            m_errors.Add(e.message());
        }
    }
    // m_reader, which here only replays PropData, then resolves its own references and closes the
    // BeginReferences of the read.
    m_reader->FixupReferences();
    m_reader->EndReferences();
}

void TzdXMLSerializer::ClearFixups()
{
    m_fixups.clear();
}

void TzdXMLSerializer::CopyFixups(std::vector<TzdFixupItem>& List) const
{
    // Appends the pending fixups without removing them from this serializer.
    List.insert(List.end(), m_fixups.begin(), m_fixups.end());
}
