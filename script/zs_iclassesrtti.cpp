// The classes module: file-mode and seek constants, TObject, TPersistent,
// collections, lists, string lists, streams, TComponent and the script
// engine's XML classes.

#include "zs_iclassesrtti.h"
#include "zs_iformsrtti.h"

#include "CodePage.h"
#include "Collections.h"
#include "Files.h"
#include "RtlObjects.h"
#include "zs_iadapter.h"
#include "zs_limits.h"
#include "zs_xml.h"

#include <QFileInfo>

#include <algorithm>

using plat::Variant;
using L = QLatin1String;

namespace {

// File-open modes and seek origins, registered as Integer constants. fmCreate is 65535, so its
// high byte is 0xFF; the TFileStream constructor below detects that byte rather than comparing the
// whole value. The soFrom* values go to Seek's Origin argument, which seekOrigin checks.
const zs::IntConst kFileConsts[] = {
    {"fmCreate", 65535},       {"fmOpenRead", 0},         {"fmOpenWrite", 1},       {"fmOpenReadWrite", 2},
    {"fmShareExclusive", 16},  {"fmShareDenyWrite", 32},  {"fmShareDenyNone", 64},  {"soFromBeginning", 0},
    {"soFromCurrent", 1},      {"soFromEnd", 2},
};

// Latin-1 conversion for the literal class names, declarations and enum lists passed to the script
// registration calls.
QString S(const char* text)
{
    return QString::fromLatin1(text);
}

// The object a list slot holds: lists scripts see hold objects only.
Variant slotValue(void* item)
{
    // The slot's raw pointer is cast to TObject. Every slot written through listMethods holds an
    // object parameter or nil, so reading it back this way returns what a script stored.
    return plat::ObjectToVariant(static_cast<plat::TObject*>(item));
}

// Shared handler for TObject's Create, Free and ClassName. stringsMethods also sends Create here.
// Any other name returns 0.
Variant objectMethods(TzsScript* script, plat::TObject* instance, const plat::TClass* classType, const QString& name,
                      TzsMethodHelper*)
{
    // classType is the class the script called Create on, so a descendant that has no constructor
    // of its own is still built as itself through CreateInstance.
    if (name == L("CREATE")) {
        // The class named in the script: its own constructor runs. The
        // abstract string list makes a string list.
        if (classType == plat::obj::TStrings::StaticClass())
            classType = plat::obj::TStringList::StaticClass();
        // The new object is recorded as script-created. If the script never frees it, it is freed
        // when the script's modules go.
        return zs::adoptScriptObject(script, classType->CreateInstance());
    }
    // freeScriptObject frees only script-created objects and components. An object owned by
    // another, such as a list's item or an XML child, raises EInvalidOperation instead.
    if (name == L("FREE")) {
        zs::freeScriptObject(instance);
        return Variant(0);
    }
    // Called on an instance, this reports the instance's runtime class. Called on a class
    // reference, where instance is nil, it reports the class named. ScriptClassName turns either
    // into the name the script knows.
    if (name == L("CLASSNAME"))
        return Variant(script->ScriptClassName(instance ? instance->ClassType() : classType));
    return Variant(0);
}

// Handler for TList. Each item parameter goes through optionalObjectParam, so nil may be stored,
// but a non-object raises. Functions return early; procedures fall through to 0.
Variant listMethods(plat::TObject* instance, const QString& name, TzsMethodHelper* c)
{
    // Runs before any name check, so every call on a nil or non-TList instance raises, whatever
    // its name.
    auto* list = zs::instanceAs<plat::TList>(instance);
    if (name == L("ADD"))
        return Variant(list->Add(zs::optionalObjectParam<plat::TObject>(c, 0)));
    if (name == L("CLEAR"))
        list->Clear();
    else if (name == L("DELETE"))
        list->Delete(zs::param(c, 0).toInteger());
    else if (name == L("INDEXOF"))
        return Variant(list->IndexOf(zs::optionalObjectParam<plat::TObject>(c, 0)));
    else if (name == L("INSERT"))
        list->Insert(zs::param(c, 0).toInteger(), zs::optionalObjectParam<plat::TObject>(c, 1));
    else if (name == L("REMOVE"))
        return Variant(list->Remove(zs::optionalObjectParam<plat::TObject>(c, 0)));
    else if (name == L("ITEMS.GET"))
        return slotValue(list->Items(zs::param(c, 0).toInteger()));
    else if (name == L("ITEMS.SET"))
        list->SetItems(zs::param(c, 0).toInteger(), zs::optionalObjectParam<plat::TObject>(c, 1));
    // Result for the procedures and for any name not listed.
    return Variant(0);
}

// A string list a script fills is one of its values: its size is asked
// after each change (what a file or a stream brings, before it is read).
void checkListSize(const plat::TStrings* list)
{
    // Only a TStringList reports its byte size, so other TStrings descendants pass unchecked.
    if (const auto* strings = dynamic_cast<const plat::TStringList*>(list))
        zs::checkValueBytes(strings->ByteSize());
}

// A file or the rest of a stream, read as text (two bytes a character).
void checkTextToRead(qint64 bytes)
{
    // The bytes are counted at their in-memory width. For example, a 1000-byte file is checked as
    // 2000 bytes, because each byte becomes one QChar.
    zs::checkValueBytes(bytes * qint64(sizeof(QChar)));
}

qint64 fileSize(const QString& fileName)
{
    // The script's path is made native before it is measured. For a missing file, QFileInfo
    // reports 0, so the check passes and the load itself meets the error.
    return QFileInfo(plat::nativePath(fileName)).size();
}

// Performs the TStrings call itself, with no size checks; stringsMethods wraps it. FIND and SORT
// cast again to TStringList, so on another TStrings descendant they raise EInvalidCast.
Variant stringsCall(plat::TObject* instance, const QString& name, TzsMethodHelper* c)
{
    auto* list = zs::instanceAs<plat::TStrings>(instance);
    if (name == L("ADD"))
        return Variant(list->Add(zs::paramText(c, 0)));
    if (name == L("ADDOBJECT"))
        return Variant(list->AddObject(zs::paramText(c, 0), zs::optionalObjectParam<plat::TObject>(c, 1)));
    if (name == L("CLEAR"))
        list->Clear();
    else if (name == L("DELETE"))
        list->Delete(zs::param(c, 0).toInteger());
    else if (name == L("INDEXOF"))
        return Variant(list->IndexOf(zs::paramText(c, 0)));
    else if (name == L("INDEXOFNAME"))
        return Variant(list->IndexOfName(zs::paramText(c, 0)));
    else if (name == L("INDEXOFOBJECT"))
        return Variant(list->IndexOfObject(zs::optionalObjectParam<plat::TObject>(c, 0)));
    else if (name == L("INSERT"))
        list->Insert(zs::param(c, 0).toInteger(), zs::paramText(c, 1));
    else if (name == L("INSERTOBJECT"))
        list->InsertObject(zs::param(c, 0).toInteger(), zs::paramText(c, 1),
                           zs::optionalObjectParam<plat::TObject>(c, 2));
    else if (name == L("LOADFROMFILE"))
        list->LoadFromFile(zs::paramText(c, 0));
    else if (name == L("LOADFROMSTREAM"))
        list->LoadFromStream(*zs::objectParam<plat::TStream>(c, 0));
    else if (name == L("SAVETOFILE"))
        list->SaveToFile(zs::paramText(c, 0));
    else if (name == L("MOVE"))
        list->Move(zs::param(c, 0).toInteger(), zs::param(c, 1).toInteger());
    else if (name == L("SAVETOSTREAM"))
        list->SaveToStream(*zs::objectParam<plat::TStream>(c, 0));
    else if (name == L("NAMES.GET"))
        return Variant(list->Names(zs::param(c, 0).toInteger()));
    else if (name == L("OBJECTS.GET"))
        return slotValue(list->Objects(zs::param(c, 0).toInteger()));
    else if (name == L("OBJECTS.SET"))
        list->SetObjects(zs::param(c, 0).toInteger(), zs::optionalObjectParam<plat::TObject>(c, 1));
    else if (name == L("VALUES.GET"))
        return Variant(list->Values(zs::paramText(c, 0)));
    else if (name == L("VALUES.SET"))
        list->SetValues(zs::paramText(c, 0), zs::paramText(c, 1));
    else if (name == L("STRINGS.GET"))
        return Variant(list->Strings(zs::param(c, 0).toInteger()));
    else if (name == L("STRINGS.SET"))
        list->SetStrings(zs::param(c, 0).toInteger(), zs::paramText(c, 1));
    else if (name == L("FIND")) {
        // Find writes the position into index even when it returns false, so this value is only a
        // starting one.
        int index = 0;
        const bool found = zs::instanceAs<plat::TStringList>(instance)->Find(zs::paramText(c, 0), index);
        // Index is the var parameter of Find. Writing it back into slot 1 is what sets the
        // script's variable, found or not.
        c->SetParam(1, Variant(index));
        return Variant(found);
    } else if (name == L("SORT"))
        zs::instanceAs<plat::TStringList>(instance)->Sort();
    // Result for the procedures and for any name not listed.
    return Variant(0);
}

// Wraps stringsCall with the size limits. Create is handed off first because no instance exists
// yet. Loads are measured before anything is read, and the list is measured after every call.
Variant stringsMethods(TzsScript* script, plat::TObject* instance, const plat::TClass* classType, const QString& name,
                       TzsMethodHelper* c)
{
    if (name == L("CREATE"))
        return objectMethods(script, instance, classType, name, c);
    // A nil or wrong-class instance raises here, before a file is measured or a stream parameter
    // is read.
    auto* list = zs::instanceAs<plat::TStrings>(instance);
    // A 500-byte file is checked as 1000 bytes before LoadFromFile reads it, so an oversized file
    // fails without being loaded.
    if (name == L("LOADFROMFILE"))
        checkTextToRead(fileSize(zs::paramText(c, 0)));
    else if (name == L("LOADFROMSTREAM")) {
        plat::TStream* stream = zs::objectParam<plat::TStream>(c, 0);
        // Only what lies after the stream's position is counted. For example, Size 300 and
        // Position 100 are checked as 200 bytes, then doubled.
        checkTextToRead(stream->Size() - stream->Position());
    }
    Variant result = stringsCall(instance, name, c);
    // This runs after every call, including Add, Insert and the indexed setters, so growth by any
    // route is caught once it has happened.
    checkListSize(list);
    return result;
}

// Read handler for the plain properties. Duplicates and Sorted are registered only on TStringList,
// and their casts raise on any other TStrings.
Variant stringsProp(plat::TObject* instance, const QString& name)
{
    auto* list = zs::instanceAs<plat::TStrings>(instance);
    if (name == L("COMMATEXT"))
        return Variant(list->CommaText());
    if (name == L("COUNT"))
        return Variant(list->Count());
    if (name == L("TEXT"))
        return Variant(list->Text());
    if (name == L("DUPLICATES"))
        return Variant(int(zs::instanceAs<plat::TStringList>(instance)->Duplicates()));
    if (name == L("SORTED"))
        return Variant(zs::instanceAs<plat::TStringList>(instance)->Sorted());
    // Result for any property name not listed.
    return Variant(0);
}

void setStringsProp(plat::TObject* instance, const QString& name, const Variant& value)
{
    auto* list = zs::instanceAs<plat::TStrings>(instance);
    if (name == L("COMMATEXT")) {
        list->SetCommaText(plat::VarToStr(value));
        // Assigning CommaText or Text can add any number of lines, so the size is checked right
        // after.
        checkListSize(list);
    } else if (name == L("TEXT")) {
        list->SetText(plat::VarToStr(value));
        checkListSize(list);
    } else if (name == L("DUPLICATES")) {
        const int d = value.toInteger();
        // An out-of-range integer is refused before it is cast. For example, 3 raises ERangeError
        // and leaves the list's setting as it was.
        if (d < plat::dupIgnore || d > plat::dupError)
            throw plat::ERangeError(QStringLiteral("Value must be between 0 and 2"));
        zs::instanceAs<plat::TStringList>(instance)->SetDuplicates(plat::TDuplicates(d));
    } else if (name == L("SORTED")) {
        zs::instanceAs<plat::TStringList>(instance)->SetSorted(value.toBoolean());
    }
}

// Checks Seek's Origin argument. A value outside soBeginning..soEnd raises EStreamError before the
// cast; a value in range is cast directly.
plat::TSeekOrigin seekOrigin(int origin)
{
    if (origin < plat::soBeginning || origin > plat::soEnd)
        throw plat::EStreamError(QStringLiteral("Invalid stream operation"));
    return plat::TSeekOrigin(origin);
}

// Read: the count is clamped to what the stream holds after its position,
// so a wild count neither allocates nor reads beyond the end.
Variant streamRead(plat::TStream* stream, TzsMethodHelper* c)
{
    const qint64 wanted = c->GetParam(1).toInt64();
    // The floor of 0 covers a position past the end, where Size minus Position would be negative.
    const qint64 left = std::max<qint64>(0, stream->Size() - stream->Position());
    // For example, Size 100, Position 90 and a wanted count of 50 give left 10 and count 10. A
    // negative count becomes 0.
    const qint64 count = std::clamp<qint64>(wanted, 0, left);
    QByteArray bytes(count, '\0');
    // Read is not called at all for an empty request. A negative result from it is taken as 0
    // bytes.
    const qint64 read = count > 0 ? std::max<qint64>(0, stream->Read(bytes.data(), count)) : 0;
    // The buffer is cut to the bytes actually read, so a short read returns no trailing zero
    // characters.
    bytes.truncate(read);
    // Buffer is a var parameter, so the decoded text goes back through slot 0, one character per
    // byte, as code page 1250.
    c->SetParam(0, Variant(plat::cp1250ToUnicode(bytes)));
    return Variant(int(read));
}

// Write: never more than the text holds.
Variant streamWrite(plat::TStream* stream, TzsMethodHelper* c)
{
    // The text is encoded to code page 1250, one byte per character. The count is then clamped to
    // it: "abc" with Count 10 writes 3 bytes, and a negative Count writes none.
    const QByteArray bytes = plat::unicodeToCp1250(zs::paramText(c, 0));
    const qint64 count = std::clamp<qint64>(c->GetParam(1).toInt64(), 0, bytes.size());
    return Variant(int(stream->Write(bytes.constData(), count)));
}

// A memory stream a script fills is one of its values: the size it would
// have after a write, a copy or a load is asked before anything is moved
// (a position far past the end would make a write fill the gap).
void checkStreamGrowth(plat::TStream* stream, const QString& name, TzsMethodHelper* c)
{
    // File streams are not limited; only memory streams hold their data as a value.
    if (!dynamic_cast<plat::TMemoryStream*>(stream))
        return;
    // end is the size the stream would reach after the call.
    qint64 end = 0;
    if (name == L("WRITE")) {
        // The character count stands for the byte count, matching the one-byte-per-character
        // encoding that streamWrite uses.
        const qint64 text = zs::paramText(c, 0).size(); // one byte a character
        // For example, Position 100, text "abcd" and Count 10 give end 104.
        end = stream->Position() + std::clamp<qint64>(c->GetParam(1).toInt64(), 0, text);
    } else if (name == L("COPYFROM")) {
        plat::TStream* source = zs::objectParam<plat::TStream>(c, 0);
        const qint64 count = c->GetParam(1).toInt64();
        // A Count of zero or less is taken as the whole source; a larger Count is cut to the
        // source's size. For example, Position 0, Count 0 and a 50-byte source give 50.
        end = stream->Position() + (count <= 0 ? source->Size() : std::min(count, source->Size()));
    } else if (name == L("LOADFROMFILE")) {
        // A load replaces the contents, so the position plays no part; the file's size is the new
        // size.
        end = fileSize(zs::paramText(c, 0));
    } else if (name == L("LOADFROMSTREAM")) {
        end = zs::objectParam<plat::TStream>(c, 0)->Size();
    } else {
        // Other calls add nothing, so nothing is checked.
        return;
    }
    // A write inside existing data leaves the size as it is. For example, Size 200 and end 104 are
    // checked as 200.
    zs::checkValueBytes(std::max(end, stream->Size()));
}

Variant streamMethods(TzsScript* script, plat::TObject* instance, const plat::TClass* classType, const QString& name,
                      TzsMethodHelper* c)
{
    // Create is registered only on TFileStream, so parameter 0 is the file name and parameter 1 is
    // the mode.
    if (name == L("CREATE")) {
        // TFileStream.Create(FileName, Mode); fmCreate is any mode with
        // the high byte's bits all set.
        const int mode = c->GetParam(1).toInteger();
        // A mode whose high byte is 0xFF becomes fmCreate plus its share bits (0x00F0); the low
        // access bits are dropped. For example, 0xFF40 gives fmCreate | 0x40, while 2
        // (fmOpenReadWrite) passes unchanged.
        const quint16 hostMode = (mode & 0xFF00) == 0xFF00 ? quint16(plat::fmCreate | (mode & 0x00F0)) : quint16(mode);
        return zs::adoptScriptObject(script, new plat::obj::TFileStream(zs::paramText(c, 0), hostMode));
    }
    // Every call other than Create needs a live TStream.
    auto* stream = zs::instanceAs<plat::TStream>(instance);
    // This runs before dispatch, so an oversized write, copy or load is refused before any bytes
    // move.
    checkStreamGrowth(stream, name, c);
    if (name == L("READ"))
        return streamRead(stream, c);
    if (name == L("WRITE"))
        return streamWrite(stream, c);
    if (name == L("SEEK"))
        return Variant(int(stream->Seek(c->GetParam(0).toInteger(), seekOrigin(c->GetParam(1).toInteger()))));
    if (name == L("COPYFROM"))
        return Variant(stream->CopyFrom(*zs::objectParam<plat::TStream>(c, 0), c->GetParam(1).toInt64()));
    // The remaining names are registered only on TMemoryStream. On any other stream they do
    // nothing and return 0.
    auto* memory = dynamic_cast<plat::TMemoryStream*>(stream);
    if (!memory)
        return Variant(0);
    if (name == L("CLEAR"))
        memory->Clear();
    else if (name == L("LOADFROMSTREAM"))
        memory->LoadFromStream(*zs::objectParam<plat::TStream>(c, 0));
    else if (name == L("LOADFROMFILE"))
        memory->LoadFromFile(zs::paramText(c, 0));
    else if (name == L("SAVETOSTREAM"))
        memory->SaveToStream(*zs::objectParam<plat::TStream>(c, 0));
    else if (name == L("SAVETOFILE"))
        memory->SaveToFile(zs::paramText(c, 0));
    // Result for the memory-stream procedures and for any name not listed.
    return Variant(0);
}

// Handler for TzsXMLItem's constructor, methods and its Items and Prop index properties.
Variant xmlItemMethods(TzsScript* script, plat::TObject* instance, const QString& name, TzsMethodHelper* c)
{
    if (name == L("CREATE"))
        return zs::adoptScriptObject(script, new TzsXMLItem());
    auto* item = zs::instanceAs<TzsXMLItem>(instance);
    if (name == L("ADDITEM") || name == L("INSERTITEM")) {
        const bool insert = name == L("INSERTITEM");
        // AddItem takes the child as parameter 0. InsertItem takes the index first, so its child
        // is parameter 1.
        auto* child = zs::objectParam<TzsXMLItem>(c, insert ? 1 : 0);
        if (insert)
            item->InsertItem(c->GetParam(0).toInteger(), child);
        else
            item->AddItem(child);
        // The child belongs to its new parent now; the script no longer frees it.
        zs::releaseScriptObject(child);
        return Variant(0);
    }
    if (name == L("CLEAR"))
        item->Clear();
    else if (name == L("ADD"))
        return plat::ObjectToVariant(item->Add());
    else if (name == L("FIND"))
        return Variant(item->Find(zs::paramText(c, 0)));
    else if (name == L("FINDITEM"))
        return plat::ObjectToVariant(item->FindItem(zs::paramText(c, 0)));
    else if (name == L("ROOT"))
        return plat::ObjectToVariant(item->Root());
    else if (name == L("ITEMS.GET"))
        return plat::ObjectToVariant(item->Items(c->GetParam(0).toInteger()));
    else if (name == L("PROP.GET"))
        return Variant(item->Prop(zs::paramText(c, 0)));
    else if (name == L("PROP.SET"))
        item->SetProp(zs::paramText(c, 0), zs::paramText(c, 1));
    // Result for the procedures and for any name not listed.
    return Variant(0);
}

// Read handler for the plain properties. Count and Parent have no setter registered, so they are
// read-only to scripts.
Variant xmlItemProp(plat::TObject* instance, const QString& name)
{
    auto* item = zs::instanceAs<TzsXMLItem>(instance);
    if (name == L("DATA"))
        return Variant(item->Data);
    if (name == L("COUNT"))
        return Variant(item->Count());
    if (name == L("NAME"))
        return Variant(item->Name);
    if (name == L("PARENT"))
        return plat::ObjectToVariant(item->Parent());
    if (name == L("TEXT"))
        return Variant(item->Text);
    return Variant(0);
}

void setXmlItemProp(plat::TObject* instance, const QString& name, const Variant& value)
{
    auto* item = zs::instanceAs<TzsXMLItem>(instance);
    // Only Data, Name and Text are writable; any other name is ignored.
    if (name == L("DATA"))
        item->Data = value.toInteger();
    else if (name == L("NAME"))
        item->Name = plat::VarToStr(value);
    else if (name == L("TEXT"))
        item->Text = plat::VarToStr(value);
}

// Handler for TzsXMLDocument's constructor and its load and save methods. Stream parameters must
// be TStream objects.
Variant xmlDocumentMethods(TzsScript* script, plat::TObject* instance, const QString& name, TzsMethodHelper* c)
{
    if (name == L("CREATE"))
        return zs::adoptScriptObject(script, new TzsXMLDocument());
    auto* doc = zs::instanceAs<TzsXMLDocument>(instance);
    if (name == L("SAVETOSTREAM"))
        doc->SaveToStream(*zs::objectParam<plat::TStream>(c, 0));
    else if (name == L("LOADFROMSTREAM"))
        doc->LoadFromStream(*zs::objectParam<plat::TStream>(c, 0));
    else if (name == L("SAVETOFILE"))
        doc->SaveToFile(zs::paramText(c, 0));
    else if (name == L("LOADFROMFILE"))
        doc->LoadFromFile(zs::paramText(c, 0));
    return Variant(0);
}

// Registers the classes module in a script. The constructor adds the constants, the enums and then
// the classes, in the order of the helpers it calls. Each AddClass call names a parent class added
// before it.
class TzsClassesRTTI : public TzsRTTIModule {
public:
    explicit TzsClassesRTTI(TzsScript* AScript) : TzsRTTIModule(AScript)
    {
        // No type name is given, so each of these constants is registered as Integer.
        zs::addIntConsts(Script, std::begin(kFileConsts), std::end(kFileConsts));
        // These names are in ordinal order, which the range check in setStringsProp and the
        // getter's integer cast both depend on.
        Script->AddEnum(S("TDuplicates"), S("dupIgnore, dupAccept, dupError"));
        Script->AddEnum(S("TPrinterOrientation"), S("poPortrait, poLandscape"));
        addObjectClasses();
        addListClasses();
        addStreamClasses();
        addComponentAndXml();
    }

private:
    // Turns a handler that also takes the script into the engine's event signature. It does this
    // by capturing this module's Script pointer, so each event belongs to one script.
    TzsCallMethodEvent classEvent(Variant (*fn)(TzsScript*, plat::TObject*, const plat::TClass*, const QString&,
                                                TzsMethodHelper*))
    {
        return [script = Script, fn](plat::TObject* i, const plat::TClass* t, const QString& n, TzsMethodHelper* c) {
            return fn(script, i, t, n, c);
        };
    }

    void addObjectClasses()
    {
        // A single event serves all three members; objectMethods dispatches on the upper-case
        // name.
        const TzsCallMethodEvent object = classEvent(&objectMethods);
        // An empty parent name makes TObject the root. Each class block is guarded, so if AddClass
        // returns null the class gets no members.
        if (TzsClassVariable* c = Script->AddClass(plat::TObject::StaticClass(), QString())) {
            c->AddConstructor(S("constructor Create"), object);
            c->AddMethod(S("procedure Free"), object);
            c->AddMethod(S("function ClassName: String"), object);
        }
        // Assign accepts nil as its Source; any other non-TPersistent argument raises
        // EInvalidCast.
        if (TzsClassVariable* c = Script->AddClass(plat::TPersistent::StaticClass(), S("TObject")))
            c->AddMethod(S("procedure Assign(Source: TPersistent)"),
                         [](plat::TObject* i, const plat::TClass*, const QString&, TzsMethodHelper* c) {
                             zs::instanceAs<plat::TPersistent>(i)->Assign(
                                 zs::optionalObjectParam<plat::TPersistent>(c, 0));
                             return Variant(0);
                         });
        // Added with no members, so that the Items property below can name TCollectionItem as its
        // type.
        Script->AddClass(plat::TCollectionItem::StaticClass(), S("TPersistent"));
        if (TzsClassVariable* c = Script->AddClass(plat::TCollection::StaticClass(), S("TPersistent"))) {
            // Serves both Clear and reads of the Items property; any other name returns 0.
            const auto call = [](plat::TObject* i, const plat::TClass*, const QString& n, TzsMethodHelper* c) {
                auto* collection = zs::instanceAs<plat::TCollection>(i);
                if (n == L("CLEAR"))
                    collection->Clear();
                else if (n == L("ITEMS.GET"))
                    return plat::ObjectToVariant(collection->Items(c->GetParam(0).toInteger()));
                return Variant(0);
            };
            c->AddMethod(S("procedure Clear"), call);
            c->AddProperty(S("Count"), S("Integer"), [](plat::TObject* i, const plat::TClass*, const QString&) {
                return Variant(zs::instanceAs<plat::TCollection>(i)->Count());
            });
            c->AddDefaultProperty(S("Items"), S("Integer"), S("TCollectionItem"), call, true);
        }
    }

    void addListClasses()
    {
        // The method list and the Items default property both go through listMethods, which
        // answers Items through ITEMS.GET and ITEMS.SET.
        if (TzsClassVariable* c = Script->AddClass(plat::obj::TList::StaticClass(), S("TObject"))) {
            const auto call = [](plat::TObject* i, const plat::TClass*, const QString& n, TzsMethodHelper* c) {
                return listMethods(i, n, c);
            };
            for (const char* p : {"function Add(Item: TObject): Integer", "procedure Clear",
                                  "procedure Delete(Index: Integer)", "function IndexOf(Item: TObject): Integer",
                                  "procedure Insert(Index: Integer; Item: TObject)",
                                  "function Remove(Item: TObject): Integer"})
                c->AddMethod(S(p), call);
            c->AddProperty(S("Count"), S("Integer"), [](plat::TObject* i, const plat::TClass*, const QString&) {
                return Variant(zs::instanceAs<plat::TList>(i)->Count());
            });
            c->AddDefaultProperty(S("Items"), S("Integer"), S("TObject"), call);
        }
        // One event serves all TStrings and TStringList methods and the indexed properties. That
        // way loads are measured first and every change is followed by checkListSize.
        const TzsCallMethodEvent strings = classEvent(&stringsMethods);
        const auto get = [](plat::TObject* i, const plat::TClass*, const QString& n) { return stringsProp(i, n); };
        const auto set = [](plat::TObject* i, const plat::TClass*, const QString& n, const Variant& v) {
            setStringsProp(i, n, v);
        };
        if (TzsClassVariable* c = Script->AddClass(plat::obj::TStrings::StaticClass(), S("TPersistent"))) {
            // objectMethods turns Create on the abstract TStrings into a TStringList.
            c->AddConstructor(S("constructor Create"), strings);
            for (const char* p : {
                     "function Add(const S: string): Integer",
                     "function AddObject(const S: string; AObject: TObject): Integer",
                     "procedure Clear",
                     "procedure Delete(Index: Integer)",
                     "function IndexOf(const S: string): Integer",
                     "function IndexOfName(const Name: string): Integer",
                     "function IndexOfObject(AObject: TObject): Integer",
                     "procedure Insert(Index: Integer; const S: string)",
                     "procedure InsertObject(Index: Integer; const S: string; AObject: TObject)",
                     "procedure LoadFromFile(const FileName: string)",
                     "procedure LoadFromStream(Stream: TStream)",
                     "procedure SaveToFile(const FileName: string)",
                     "procedure Move(CurIndex, NewIndex: Integer)",
                     "procedure SaveToStream(Stream: TStream)",
                 })
                c->AddMethod(S(p), strings);
            c->AddProperty(S("CommaText"), S("string"), get, set);
            c->AddProperty(S("Count"), S("Integer"), get);
            // Indexed properties reach stringsMethods as NAMES.GET, VALUES.SET and the like, so
            // writing an indexed value is size-checked like a method call.
            c->AddIndexProperty(S("Names"), S("Integer"), S("string"), strings, true);
            c->AddIndexProperty(S("Objects"), S("Integer"), S("TObject"), strings);
            c->AddIndexProperty(S("Values"), S("String"), S("string"), strings);
            c->AddDefaultProperty(S("Strings"), S("Integer"), S("string"), strings);
            c->AddProperty(S("Text"), S("string"), get, set);
        }
        // Find and Sort need TStringList, which is why they are registered here and not on
        // TStrings.
        if (TzsClassVariable* c = Script->AddClass(plat::obj::TStringList::StaticClass(), S("TStrings"))) {
            c->AddMethod(S("function Find(s: String; var Index: Integer): Boolean"), strings);
            c->AddMethod(S("procedure Sort"), strings);
            c->AddProperty(S("Duplicates"), S("TDuplicates"), get, set);
            c->AddProperty(S("Sorted"), S("Boolean"), get, set);
        }
    }

    void addStreamClasses()
    {
        const TzsCallMethodEvent stream = classEvent(&streamMethods);
        if (TzsClassVariable* c = Script->AddClass(plat::obj::TStream::StaticClass(), S("TObject"))) {
            for (const char* p : {"function Read(var Buffer: string; Count: Longint): Longint",
                                  "function Write(Buffer: string; Count: Longint): Longint",
                                  "function Seek(Offset: Longint; Origin: Word): Longint",
                                  "function CopyFrom(Source: TStream; Count: Longint): Longint"})
                c->AddMethod(S(p), stream);
            // Setting Position is not checked. A position far past the end is caught instead at
            // the next Write, whose growth check counts from the position.
            c->AddProperty(
                S("Position"), S("Longint"),
                [](plat::TObject* i, const plat::TClass*, const QString&) {
                    return Variant(zs::instanceAs<plat::TStream>(i)->Position());
                },
                [](plat::TObject* i, const plat::TClass*, const QString&, const Variant& v) {
                    zs::instanceAs<plat::TStream>(i)->SetPosition(v.toInt64());
                });
            c->AddProperty(S("Size"), S("Longint"), [](plat::TObject* i, const plat::TClass*, const QString&) {
                return Variant(zs::instanceAs<plat::TStream>(i)->Size());
            });
        }
        // The only constructor registered among the stream classes; it opens or creates the named
        // file through streamMethods.
        if (TzsClassVariable* c = Script->AddClass(plat::obj::TFileStream::StaticClass(), S("TStream")))
            c->AddConstructor(S("constructor Create(Filename: String; Mode: Word)"), stream);
        // No constructor is registered in this block; the one registered on TObject builds the
        // named class through CreateInstance.
        if (TzsClassVariable* c = Script->AddClass(plat::obj::TMemoryStream::StaticClass(), S("TStream")))
            for (const char* p : {"procedure Clear", "procedure LoadFromStream(Stream: TStream)",
                                  "procedure LoadFromFile(Filename: String)", "procedure SaveToStream(Stream: TStream)",
                                  "procedure SaveToFile(Filename: String)"})
                c->AddMethod(S(p), stream);
    }

    void addComponentAndXml()
    {
        // The owner may be nil. The new component is recorded as script-created even when it has
        // an owner, and a script may free components in any case.
        if (TzsClassVariable* c = Script->AddClass(plat::TComponent::StaticClass(), S("TPersistent"))) {
            c->AddConstructor(S("constructor Create(AOwner: TComponent)"),
                              [script = Script](plat::TObject*, const plat::TClass* t, const QString&,
                                                TzsMethodHelper* c) {
                                  auto* owner = zs::optionalObjectParam<plat::TComponent>(c, 0);
                                  // t is the class the script named, so Create(AOwner) on a
                                  // descendant builds that descendant.
                                  return zs::adoptScriptObject(script, t->CreateComponent(owner));
                              });
            c->AddProperty(S("Owner"), S("TComponent"), [](plat::TObject* i, const plat::TClass*, const QString&) {
                return plat::ObjectToVariant(zs::instanceAs<plat::TComponent>(i)->Owner());
            });
        }
        // Like classEvent, this captures the module's Script pointer, because Create needs the
        // script in order to record the new item.
        const TzsCallMethodEvent item = [script = Script](plat::TObject* i, const plat::TClass*, const QString& n,
                                                          TzsMethodHelper* c) { return xmlItemMethods(script, i, n, c); };
        if (TzsClassVariable* c = Script->AddClass(TzsXMLItem::StaticClass(), S("TObject"))) {
            c->AddConstructor(S("constructor Create"), item);
            for (const char* p : {"procedure AddItem(Item: TzsXMLItem)", "procedure Clear",
                                  "procedure InsertItem(Index: Integer; Item: TzsXMLItem)", "function Add: TzsXMLItem",
                                  "function Find(const Name: String): Integer",
                                  "function FindItem(const Name: String): TzsXMLItem", "function Root: TzsXMLItem"})
                c->AddMethod(S(p), item);
            const auto get = [](plat::TObject* i, const plat::TClass*, const QString& n) { return xmlItemProp(i, n); };
            const auto set = [](plat::TObject* i, const plat::TClass*, const QString& n, const Variant& v) {
                setXmlItemProp(i, n, v);
            };
            c->AddProperty(S("Data"), S("Integer"), get, set);
            c->AddProperty(S("Count"), S("Integer"), get);
            c->AddDefaultProperty(S("Items"), S("Integer"), S("TzsXMLItem"), item, true);
            c->AddIndexProperty(S("Prop"), S("String"), S("String"), item);
            c->AddProperty(S("Name"), S("String"), get, set);
            c->AddProperty(S("Parent"), S("TzsXMLItem"), get);
            c->AddProperty(S("Text"), S("String"), get, set);
        }
        const TzsCallMethodEvent doc = [script = Script](plat::TObject* i, const plat::TClass*, const QString& n,
                                                         TzsMethodHelper* c) {
            return xmlDocumentMethods(script, i, n, c);
        };
        // Root is registered read-only, so a script can reach the document's tree but not replace
        // it.
        if (TzsClassVariable* c = Script->AddClass(TzsXMLDocument::StaticClass(), S("TObject"))) {
            c->AddConstructor(S("constructor Create"), doc);
            for (const char* p : {"procedure SaveToStream(Stream: TStream)", "procedure LoadFromStream(Stream: TStream)",
                                  "procedure SaveToFile(const FileName: String)",
                                  "procedure LoadFromFile(const FileName: String)"})
                c->AddMethod(S(p), doc);
            c->AddProperty(S("Root"), S("TzsXMLItem"), [](plat::TObject* i, const plat::TClass*, const QString&) {
                return plat::ObjectToVariant(zs::instanceAs<TzsXMLDocument>(i)->Root());
            });
        }
    }
};

} // namespace

// Puts the classes module on the module list, so that this module's constructor registers its
// classes in a script.
void zsStartClassesRTTI()
{
    zsAddRTTIModule(zsModuleClass<TzsClassesRTTI>());
}

void zsEndClassesRTTI()
{
    // Takes the classes module off the module list; zsStartClassesRTTI put it on.
    zsRemoveRTTIModule(zsModuleClass<TzsClassesRTTI>());
}
