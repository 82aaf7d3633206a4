/*
 * Defines the items of a script's name table and how each one reads and writes its value through
 * GetValue and SetValue. Plain variables convert values to their kind, procedure variables run a
 * local program, and helpers reach array elements, string characters, host properties, host
 * methods, components and events through ParentValue and ParentItem. Class variables own helpers
 * as members and find them by name along an ancestor chain. Event bridges tie a host object's
 * method property to a script procedure, live in the outermost script and unhook themselves when
 * destroyed. Nested calls share the call depth and the stack of running bodies kept by TzsScript.
 */
#include "zs_items.h"

#include "Exceptions.h"
#include "Handles.h"
#include "Objects.h"
#include "TypeInfo.h"
#include "zs_dsgn.h"
#include "zs_expr.h"
#include "zs_limits.h"
#include "zs_proto.h"
#include "zs_script.h"
#include "zs_stmts.h"

#include <algorithm>

using plat::Variant;

namespace zs {

Object::~Object() = default;

// ASCII names are upper-cased by hand and come back as they are when they hold no lowercase
// letter. Any character from 0x80 up sends the whole name to toUpper; "Foo" gives "FOO".
QString upperName(const QString& name)
{
    // Names are nearly always ASCII, where the Unicode tables are not needed.
    bool lower = false;
    for (const QChar c : name) {
        if (c.unicode() >= 0x80)
            return name.toUpper();
        lower = lower || (c >= u'a' && c <= u'z');
    }
    if (!lower)
        return name;
    QString upper = name;
    for (QChar& c : upper)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    return upper;
}

// The object a value refers to: nullptr for Null, Empty, 0 and class
// references; an integer that is no live object raises.
plat::TObject* objectOf(const Variant& value)
{
    if (value.isNull() || value.isEmpty())
        return nullptr;
    if (VarIsOrdinal(value)) {
        const qint64 raw = value.rawInteger();
        // A class handle is a reference to a class, not to an instance, so it gives no object.
        if (raw == 0 || plat::IsClassHandle(quint32(raw)))
            return nullptr;
    }
    return plat::VariantToObject(value);
}

} // namespace zs

namespace {

[[noreturn]] void raiseNilObject(const QString& member)
{
    throw plat::EAccessViolation(QStringLiteral("Access to '%1' of a nil object").arg(member));
}

// Which platform property kinds read and write as what.
bool isStringKind(plat::TTypeKind kind)
{
    return kind == plat::tkString || kind == plat::tkLString || kind == plat::tkWString;
}

bool isCharKind(plat::TTypeKind kind)
{
    return kind == plat::tkChar || kind == plat::tkWChar;
}

// A member reached through an object that is nil: the host would get no
// instance where it expects one.
bool nilParent(const TzsCustomHelper* helper)
{
    // A member with no parent item is reached directly, so only one reached through an item can
    // have a nil parent.
    if (!helper->ParentItem)
        return false;
    const Variant& v = helper->ParentValue;
    if (v.isNull() || v.isEmpty())
        return true;
    // An ordinal 0 is nil too, as in objectOf. Any other value counts as a parent here.
    return VarIsOrdinal(v) && v.rawInteger() == 0;
}

[[noreturn]] void raiseInvalidReference()
{
    throw plat::EAccessViolation(QStringLiteral("Invalid object reference"));
}

} // namespace

// ---------------------------------------------------------------- TzsItemList

TzsItemList::~TzsItemList()
{
    // The list owns its items, so destroying it deletes them.
    TzsItemList::Clear();
}

void TzsItemList::Clear()
{
    // The items are swapped out before any is deleted, so a destructor reaching back into this
    // list finds it already empty.
    std::vector<zs::Object*> items;
    items.swap(m_items);
    for (zs::Object* item : items)
        delete item;
}

void TzsItemList::Insert(int index, zs::Object* item)
{
    // Takes ownership of item. The index must lie within 0..count, since it is not checked.
    m_items.insert(m_items.begin() + index, item);
}

zs::Object* TzsItemList::Extract(int index)
{
    // Hands ownership back to the caller. The index must be valid.
    zs::Object* item = m_items[size_t(index)];
    m_items.erase(m_items.begin() + index);
    return item;
}

int TzsItemList::IndexOf(const zs::Object* item) const
{
    // Matches by pointer identity and gives -1 when the item is absent.
    const auto it = std::find(m_items.begin(), m_items.end(), item);
    return it == m_items.end() ? -1 : int(it - m_items.begin());
}

// ---------------------------------------------------------------- TzsCustomVariable

TzsCustomVariable::TzsCustomVariable(const QString& name, TzsVarType kind, const QString& typeName)
    : Kind(kind), DeclaredType(typeName)
{
    // Goes through SetName so that UpperName is filled as well.
    SetName(name);
}

void TzsCustomVariable::SetName(const QString& name)
{
    Name = name;
    // UpperName is kept in step with Name. The property and method hooks are called with
    // UpperName.
    UpperName = zs::upperName(name);
}

void TzsCustomVariable::SetValue(const Variant& value)
{
    // A write to a read-only item is ignored silently.
    if (!ReadOnly)
        Value = value;
}

Variant TzsCustomVariable::GetValue()
{
    return Value;
}

QString zsTypeText(TzsVarType kind, const QString& declaredType)
{
    // Class and enum kinds report their declared type name. Every kind not listed reports Variant.
    switch (kind) {
    case fvtInt: return QStringLiteral("Integer");
    case fvtBool: return QStringLiteral("Boolean");
    case fvtFloat: return QStringLiteral("Extended");
    case fvtChar: return QStringLiteral("Char");
    case fvtString: return QStringLiteral("String");
    case fvtArray: return QStringLiteral("Array");
    case fvtInt64: return QStringLiteral("Int64");
    case fvtClass:
    case fvtEnum: return declaredType;
    default: return QStringLiteral("Variant");
    }
}

QString TzsCustomVariable::GetTypeText() const
{
    return zsTypeText(Kind, DeclaredType);
}

int TzsCustomVariable::GetRequiredCount() const
{
    // Counts the parameters that are not Optional.
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        if (!GetParam(i)->Optional)
            ++n;
    return n;
}

TzsParamItem* TzsCustomVariable::GetParam(int index) const
{
    // The static_cast relies on every item of a variable being a parameter item.
    return static_cast<TzsParamItem*>(Items(index));
}

// ---------------------------------------------------------------- variables

namespace {

// A value that a variable of the kind stores as it is, without conversion.
bool keepsKind(TzsVarType kind, plat::TVarType type)
{
    // An Integer variable keeps a varInteger as it is, while a Double assigned to it goes through
    // converted. A Float also keeps a date, and kinds not listed keep any value.
    switch (kind) {
    case fvtInt: return type == plat::varInteger;
    case fvtBool: return type == plat::varBoolean;
    case fvtFloat: return type == plat::varDouble || type == plat::varDate;
    case fvtString: return type == plat::varString;
    case fvtInt64: return type == plat::varInt64;
    default: return true;
    }
}

// Kept out of line, so that storing and reading a value of the variable's
// own kind stay small.
[[gnu::noinline]] Variant converted(TzsVarType kind, const Variant& value)
{
    switch (kind) {
    case fvtInt: return Variant(value.toInteger());
    case fvtBool: return Variant(value.toBoolean());
    case fvtFloat: return Variant(value.toDouble());
    case fvtString: return Variant(plat::VarToStr(value));
    // Int64 variables store a qint64, so a later read of the same kind needs no conversion.
    case fvtInt64: return Variant(qint64(value.toInt64()));
    default: return value;
    }
}

[[gnu::noinline]] void storeConverted(TzsVariable* variable, const Variant& value)
{
    variable->Value = converted(variable->Kind, value);
}

// A host hook's value for a variable; Null means the hook leaves it alone.
[[gnu::noinline]] Variant hookedValue(TzsVariable* item)
{
    // The hook gets the name, kind and stored value.
    Variant v = item->OnGetVarValue(item->Name, item->Kind, item->Value);
    // A hook that returns Null leaves the stored value as the result.
    return v.isNull() ? item->Value : v;
}

} // namespace

Variant TzsVariable::convertByKind(TzsVarType kind, const Variant& value)
{
    // Gives a value as SetValue would store it for that kind, without storing it.
    return keepsKind(kind, value.type()) ? value : converted(kind, value);
}

void TzsVariable::SetValue(const Variant& value)
{
    // A write to a read-only variable is ignored silently.
    if (ReadOnly)
        return;
    // The common case, a value already of the variable's kind, is stored
    // without a converted copy.
    if (keepsKind(Kind, value.type()))
        Value = value;
    else
        storeConverted(this, value);
}

Variant TzsVariable::GetValue()
{
    // With a hook set, every read goes through it.
    if (OnGetVarValue)
        return hookedValue(this);
    return Value;
}

void TzsStringVariable::SetValue(const Variant& value)
{
    // The text lives in Text, not in Value. A string variant is taken raw, and anything else goes
    // through VarToStr.
    if (!ReadOnly)
        Text = value.type() == plat::varString ? value.rawString() : plat::VarToStr(value);
}

Variant TzsStringVariable::GetValue()
{
    // The hook sees the current text, and a Null answer keeps it.
    if (OnGetVarValue) {
        Variant v = OnGetVarValue(Name, Kind, Variant(Text));
        if (!v.isNull())
            return v;
    }
    return Variant(Text);
}

TzsParamItem::TzsParamItem(const QString& name, TzsVarType kind, const QString& typeName, bool optional, bool isVar)
    : TzsCustomVariable(name, kind, typeName), Optional(optional), IsVar(isVar)
{
}

// ---------------------------------------------------------------- procedures

TzsProcVariable::TzsProcVariable(const QString& name, TzsVarType kind, const QString& typeName, TzsScript* parent,
                                 bool isFunction)
    : TzsCustomVariable(name, kind, typeName), IsFunction(isFunction)
{
    // The procedure item itself cannot be assigned; its value is what running it gives.
    ReadOnly = true;
    // Each procedure owns a local program chained to its parent through Parent, and it copies the
    // parent's parse settings.
    LocalProgram = new TzsScript(nullptr);
    LocalProgram->Parent = parent;
    if (parent) {
        LocalProgram->LateClassBinding = parent->LateClassBinding;
        LocalProgram->AllowExtendedChars = parent->AllowExtendedChars;
        LocalProgram->SyntaxType = parent->SyntaxType;
    }
    if (IsFunction) {
        // A wrapper's result has a name of its own: the expression it wraps
        // runs inside a function whose "Result" it must see.
        const QString resultName = parent && parent->WrapsExpressions ? TzsScript::WrapperResultName()
                                                                      : QStringLiteral("Result");
        // Char and String results use the string variable, so the result is kept as text.
        TzsVariable* result = (kind == fvtChar || kind == fvtString)
                                  ? new TzsStringVariable(resultName, kind, typeName)
                                  : new TzsVariable(resultName, kind, typeName);
        LocalProgram->Add(resultName, result);
        // Target is the result variable that GetValue clears before each run and reads after it.
        Target = result;
    }
}

TzsProcVariable::~TzsProcVariable()
{
    // Each item of this variable is taken out of the local program before the program is deleted.
    for (int i = 0; i < Count(); ++i)
        LocalProgram->Remove(Items(i));
    delete LocalProgram;
}

namespace {

struct CallDepthGuard {
    // Counts nested calls. Past zs::kMaxCallDepth the increment is undone before raising, because
    // no destructor runs for a constructor that throws.
    CallDepthGuard()
    {
        if (++TzsScript::callDepth() > zs::kMaxCallDepth) {
            --TzsScript::callDepth();
            throw plat::EStackOverflow(QStringLiteral("Stack overflow"));
        }
    }
    ~CallDepthGuard() { --TzsScript::callDepth(); }
};

// A procedure's body among the running ones while it runs.
struct RunningBody {
    explicit RunningBody(TzsScript* body) { TzsScript::runningBodies().push_back(body); }
    ~RunningBody() { TzsScript::runningBodies().pop_back(); }
    // Not copyable, so each push stays paired with exactly one pop.
    RunningBody(const RunningBody&) = delete;
    RunningBody& operator=(const RunningBody&) = delete;
};

void resetRunFlags(TzsScript* s)
{
    // Clears the flow-control requests that a previous run may have left set.
    s->ExitRequested = false;
    s->TerminateRequested = false;
    s->BreakRequested = false;
    s->ContinueRequested = false;
}

// A call from the host while nothing of the program runs: a termination
// asked for earlier is over.
void startAfresh(TzsScript* local)
{
    TzsScript* root = local;
    // Walks up to the outermost script, whose Running flag says whether any of the program runs.
    while (root->Parent)
        root = root->Parent;
    if (!root->Running) {
        root->TerminateRequested = false;
        root->ExitRequested = false;
        local->StartBusyClock();
    }
}

} // namespace

Variant TzsProcVariable::GetValue()
{
    CallDepthGuard depth;
    // Depth 1 means no script procedure is on the stack, so the host made this call.
    if (TzsScript::callDepth() == 1)
        startAfresh(LocalProgram);
    // Executing is restored rather than cleared, so when a recursive call ends the outer call
    // still counts as running. CallHandler reads this flag to detect re-entry.
    const bool wasExecuting = Executing;
    Executing = true;
    TzsScript* local = LocalProgram;
    const RunningBody running(local);
    auto leave = [&] {
        // While the program is being terminated the flag stays, so that
        // every caller up to the host stops too, a recursive one included.
        const bool terminating = local->Parent && local->Parent->Terminating();
        resetRunFlags(local);
        local->TerminateRequested = terminating;
        local->Running = false;
        Executing = wasExecuting;
    };
    // leave runs on normal and on exceptional exit alike, so Running, the run flags and Executing
    // are always put back.
    try {
        if (IsFunction)
            Target->SetValue(Variant());
        resetRunFlags(local);
        local->Running = true;
        local->MainBlock()->Execute();
    } catch (...) {
        leave();
        throw;
    }
    leave();
    // A procedure that is not a function yields Null.
    return IsFunction ? Target->GetValue() : plat::Null();
}

namespace {

// Reads the stored value without running any hook; a string variable keeps its value in Text.
Variant rawValue(TzsCustomVariable* item)
{
    if (auto* s = dynamic_cast<TzsStringVariable*>(item))
        return Variant(s->Text);
    return item->Value;
}

} // namespace

// Snapshots every variable and parameter of the local program, Result included, onto the
// SavedLocals stack. It returns the snapshot's index for RestoreLocals.
int TzsProcVariable::SaveLocals()
{
    std::vector<TzsLocalVariablesHelper> saved;
    for (int i = 0; i < LocalProgram->GetCount(); ++i) {
        zs::Object* o = LocalProgram->GetItem(i);
        if (dynamic_cast<TzsVariable*>(o) || dynamic_cast<TzsParamItem*>(o)) {
            auto* item = static_cast<TzsCustomVariable*>(o);
            saved.push_back({rawValue(item), item});
        }
    }
    SavedLocals.push_back(std::move(saved));
    return int(SavedLocals.size()) - 1;
}

void TzsProcVariable::RestoreLocals(int index, bool keepVarParams, TzsDesignatorItem* callItem)
{
    // An unknown index, -1 in particular, does nothing, so callers may pass -1 when nothing was
    // saved.
    if (index < 0 || index >= int(SavedLocals.size()))
        return;
    std::vector<Variant> varValues;
    // With a call item, the current var-parameter values are read before the restore overwrites
    // them.
    if (callItem) {
        varValues.resize(size_t(Count()));
        for (int i = 0; i < Count(); ++i)
            if (GetParam(i)->IsVar)
                varValues[size_t(i)] = GetParam(i)->GetValue();
    }
    std::vector<TzsLocalVariablesHelper> saved = std::move(SavedLocals[size_t(index)]);
    // Erasing the snapshot shifts later indices down by one.
    SavedLocals.erase(SavedLocals.begin() + index);
    for (TzsLocalVariablesHelper& h : saved) {
        // With keepVarParams, var parameters keep the values the call left.
        if (keepVarParams) {
            auto* p = dynamic_cast<TzsParamItem*>(h.Link);
            if (p && p->IsVar)
                continue;
        }
        // ReadOnly is lifted just for this write, so read-only locals get their saved value back
        // too.
        const bool wasReadOnly = h.Link->ReadOnly;
        h.Link->ReadOnly = false;
        h.Link->SetValue(h.SavedValue);
        h.Link->ReadOnly = wasReadOnly;
    }
    // The values read before the restore go to the call's arguments, so the caller sees what the
    // call left in its var parameters.
    if (callItem) {
        for (int i = 0; i < Count() && i < callItem->Count(); ++i)
            if (GetParam(i)->IsVar)
                callItem->GetArg(i)->SetValue(varValues[size_t(i)]);
    }
}

// ---------------------------------------------------------------- helpers

TzsArrayHelper::TzsArrayHelper(const QString& name, TzsVarType kind, const QString& typeName, int dimCount,
                               int requiredCount)
    : TzsCustomHelper(name, kind, typeName)
{
    // A negative requiredCount makes every index required.
    if (requiredCount < 0)
        requiredCount = dimCount;
    // One Integer parameter per dimension, named p0, p1 and so on; those from requiredCount on are
    // optional.
    for (int i = 0; i < dimCount; ++i)
        Add(new TzsParamItem(QStringLiteral("p%1").arg(i), fvtInt, QStringLiteral("Integer"), i >= requiredCount,
                             false));
}

int TzsArrayHelper::indexes(int* out) const
{
    // The parent item's own value is used when it holds an array, so writes reach the variable
    // itself; otherwise ParentValue is used.
    const Variant& array = ParentItem && ParentItem->Value.isArray() ? ParentItem->Value : ParentValue;
    const int dims = plat::VarArrayDimCount(array);
    // Only arrays of 1 to 3 dimensions, with no more dimensions than this helper has parameters,
    // are served; 0 means none.
    if (dims < 1 || dims > 3 || dims > Count())
        return 0;
    for (int i = 0; i < dims; ++i)
        out[i] = GetParam(i)->Value.toInteger();
    return dims;
}

Variant TzsArrayHelper::GetValue()
{
    int idx[3];
    const int dims = indexes(idx);
    // An array the helper cannot index reads as Null.
    if (!dims)
        return plat::Null();
    const Variant& array = ParentItem && ParentItem->Value.isArray() ? ParentItem->Value : ParentValue;
    return plat::VarArrayGet(array, std::span<const int>(idx, size_t(dims)));
}

void TzsArrayHelper::SetValue(const Variant& value)
{
    // Only an array held in a parent item can be written; any other case is ignored.
    if (!ParentItem || !ParentItem->Value.isArray())
        return;
    int idx[3];
    const int dims = indexes(idx);
    if (dims)
        plat::VarArrayPut(ParentItem->Value, value, std::span<const int>(idx, size_t(dims)));
}

// One required Index parameter; the value read is a single Char.
TzsStringHelper::TzsStringHelper(const QString& name) : TzsCustomHelper(name, fvtChar, QStringLiteral("Char"))
{
    Add(new TzsParamItem(QStringLiteral("Index"), fvtInt, QStringLiteral("Integer"), false, false));
}

Variant TzsStringHelper::GetValue()
{
    const QString text = plat::VarToStr(ParentValue);
    // The index is 1-based, so 'abc'[2] gives 'b'. checkCharIndex deals with out-of-range indexes.
    const int index = GetParam(0)->Value.toInteger();
    zs::checkCharIndex(index, text.size());
    return Variant(QString(text.at(index - 1)));
}

void TzsStringHelper::SetValue(const Variant& value)
{
    if (!ParentItem || ParentItem->ReadOnly)
        throw plat::EInvalidOperation(zs::message(zs::Msg::SLeftCantAssigned));
    // The whole string is rebuilt with one character replaced and stored back through the parent,
    // so the parent's conversion applies.
    QString text = plat::VarToStr(ParentItem->GetValue());
    const int index = GetParam(0)->Value.toInteger();
    zs::checkCharIndex(index, text.size());
    const QString v = plat::VarToStr(value);
    // An empty value writes a NUL character at the index.
    text[index - 1] = v.isEmpty() ? QChar(u'\0') : v.at(0);
    ParentItem->SetValue(Variant(text));
}

Variant TzsPropertyHelper::GetValue()
{
    // Properties are read through platform RTTI by kind when published. Anything unpublished, not
    // found, or with no instance goes to OnGetValue with the upper-case name. A found property of
    // a kind not listed gives Null, without trying the hook.
    if (nilParent(this))
        raiseInvalidReference();
    Variant result = plat::Null();
    plat::TObject* instance = zs::objectOf(ParentValue);
    bool done = false;
    if (Published && instance) {
        if (const plat::TPropInfo* prop = instance->ClassType()->FindProperty(Name)) {
            done = true;
            const plat::TTypeKind k = prop->Kind();
            // A Char property reads as a one-character string.
            if (isCharKind(k))
                result = Variant(QString(QChar(char16_t(plat::GetOrdProp(instance, prop)))));
            else if (k == plat::tkFloat)
                result = Variant(double(plat::GetFloatProp(instance, prop)));
            else if (isStringKind(k))
                result = Variant(plat::GetStrProp(instance, prop));
            else if (k == plat::tkVariant)
                result = plat::GetVariantProp(instance, prop);
            else if (k == plat::tkInt64)
                result = Variant(qint64(plat::GetInt64Prop(instance, prop)));
            else if (k == plat::tkClass)
                result = plat::ObjectToVariant(plat::GetObjectProp(instance, prop));
            else if (k == plat::tkInteger || k == plat::tkEnumeration || k == plat::tkSet)
                result = Variant(int(plat::GetOrdProp(instance, prop)));
        }
    }
    if (!done && OnGetValue)
        result = OnGetValue(instance, ClassRef, UpperName);
    // Boolean properties become a Boolean variant, so an ordinal 1 reads as true.
    if (Kind == fvtBool && !result.isNull() && !result.isEmpty())
        result = Variant(result.toBoolean());
    return result;
}

void TzsPropertyHelper::SetValue(const Variant& value)
{
    // A write to a read-only property is ignored silently.
    if (ReadOnly)
        return;
    if (nilParent(this))
        raiseInvalidReference();
    plat::TObject* instance = zs::objectOf(ParentValue);
    // A published property needs an instance, and a missing one raises with the member's name.
    // Once the property is found it is written by kind and the hook is skipped, even for kinds not
    // listed.
    if (Published) {
        if (!instance)
            raiseNilObject(Name);
        if (const plat::TPropInfo* prop = instance->ClassType()->FindProperty(Name)) {
            const plat::TTypeKind k = prop->Kind();
            if (isCharKind(k)) {
                const QString t = plat::VarToStr(value);
                plat::SetOrdProp(instance, prop, t.isEmpty() ? 0 : t.at(0).unicode());
            } else if (k == plat::tkFloat) {
                plat::SetFloatProp(instance, prop, value.toDouble());
            } else if (isStringKind(k)) {
                plat::SetStrProp(instance, prop, plat::VarToStr(value));
            } else if (k == plat::tkVariant) {
                plat::SetVariantProp(instance, prop, value);
            } else if (k == plat::tkClass) {
                plat::SetObjectProp(instance, prop, zs::objectOf(value));
            } else if (k == plat::tkInt64) {
                plat::SetInt64Prop(instance, prop, value.toInt64());
            } else if (k == plat::tkInteger || k == plat::tkEnumeration || k == plat::tkSet) {
                // A Boolean writes 0 or 1 to the ordinal property.
                const qint64 v = Kind == fvtBool ? (value.toBoolean() ? 1 : 0) : qint64(value.toInteger());
                plat::SetOrdProp(instance, prop, v);
            }
            return;
        }
    }
    // Unpublished properties, and published ones the class does not have, go to the host hook.
    if (OnSetValue)
        OnSetValue(instance, ClassRef, UpperName, value);
}

TzsMethodHelper::TzsMethodHelper(const QString& syntax, TzsScript* script) : Syntax(syntax)
{
    // Parses the prototype text and takes over its name, kind, type, macro and parameters.
    std::unique_ptr<TzsCustomVariable> proto = zsParsePrototype(syntax, script);
    SetName(proto->Name);
    Kind = proto->Kind;
    DeclaredType = proto->DeclaredType;
    Macro = proto->Macro;
    // Extract moves each parameter out of the parsed prototype, so it is not freed with the
    // prototype.
    while (proto->Count())
        Add(proto->Extract(0));
    Description = Name;
}

// Made when first called: a script registers hundreds of methods and calls
// a few of them.
const QString& TzsMethodHelper::accessorName(QString& name, QLatin1String suffix)
{
    // An indexed property named ITEMS gets ITEMS.GET and ITEMS.SET. The name is cached in the
    // given member and reused by later calls.
    if (name.isEmpty())
        name = UpperName + suffix;
    return name;
}

// Splits ParentValue into an instance and a class. A class handle gives no instance and that
// class, and an empty parent gives no instance and ClassRef.
plat::TObject* TzsMethodHelper::instance(const plat::TClass** classType) const
{
    *classType = ClassRef;
    if (ParentValue.isNull() || ParentValue.isEmpty())
        return nullptr;
    if (VarIsOrdinal(ParentValue) && plat::IsClassHandle(quint32(ParentValue.rawInteger()))) {
        *classType = plat::VariantToClass(ParentValue);
        return nullptr;
    }
    return zs::objectOf(ParentValue);
}

Variant TzsMethodHelper::GetValue()
{
    if (nilParent(this)) {
        // Freeing nil does nothing, as on the platform.
        if (UpperName == QLatin1String("FREE"))
            return plat::Null();
        // Every other member reached through nil raises.
        raiseInvalidReference();
    }
    const plat::TClass* classType = nullptr;
    plat::TObject* inst = instance(&classType);
    // An indexed property's read calls the host with the .GET name.
    const QString& name = IndexMethod ? accessorName(m_getName, QLatin1String(".GET")) : UpperName;
    // What a host call gives back, or leaves in a var parameter, is a value
    // the script made.
    if (OnCallParams) {
        // ParamArray is created once, sized to the parameter count, and reused. Var parameters are
        // copied back and every slot is reset to Null, so the array keeps no values between calls.
        if (ParamArray.isEmpty() && Count())
            ParamArray = plat::VarArrayCreate({0, Count() - 1}, plat::varVariant);
        for (int i = 0; i < Count(); ++i)
            plat::VarArrayPut(ParamArray, TzsCustomVariable::GetParam(i)->Value, {i});
        Variant result = OnCallParams(inst, classType, name, ParamArray);
        for (int i = 0; i < Count(); ++i) {
            if (TzsCustomVariable::GetParam(i)->IsVar)
                TzsCustomVariable::GetParam(i)->Value = plat::VarArrayGet(ParamArray, {i});
            plat::VarArrayPut(ParamArray, plat::Null(), {i});
        }
        for (int i = 0; i < Count(); ++i)
            if (TzsCustomVariable::GetParam(i)->IsVar)
                zs::checkValue(TzsCustomVariable::GetParam(i)->Value);
        zs::checkValue(result);
        return result;
    }
    // OnCallParams takes precedence over OnCall; with neither set the call gives 0.
    if (OnCall) {
        Variant result = OnCall(inst, classType, name, this);
        zs::checkValue(result);
        return result;
    }
    return Variant(0);
}

void TzsMethodHelper::SetValue(const Variant& value)
{
    // Only an indexed property that is not read-only can be assigned.
    if (!IndexMethod || ReadOnly)
        return;
    if (nilParent(this))
        raiseInvalidReference();
    const plat::TClass* classType = nullptr;
    plat::TObject* inst = instance(&classType);
    const QString& name = accessorName(m_setName, QLatin1String(".SET"));
    if (OnCallParams) {
        // The array has one slot after the indexes for the assigned value: with two indexes it
        // spans 0..2, and the value sits at 2.
        Variant args = plat::VarArrayCreate({0, Count()}, plat::varVariant);
        for (int i = 0; i < Count(); ++i)
            plat::VarArrayPut(args, TzsCustomVariable::GetParam(i)->Value, {i});
        plat::VarArrayPut(args, value, {Count()});
        OnCallParams(inst, classType, name, args);
    } else if (OnCall) {
        // OnCall reads the assigned value through GetParam(Count()). It is reset to Null
        // afterwards, even when the host throws.
        AssignedValue = value;
        try {
            OnCall(inst, classType, name, this);
        } catch (...) {
            AssignedValue = plat::Null();
            throw;
        }
        AssignedValue = plat::Null();
    }
}

Variant TzsMethodHelper::GetParam(int index) const
{
    // Index Count() stands for the value being assigned, which is Null outside a setter call.
    if (index == Count())
        return AssignedValue;
    if (index < 0 || index > Count())
        throw plat::EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return TzsCustomVariable::GetParam(index)->Value;
}

void TzsMethodHelper::SetParam(int index, const Variant& value)
{
    // The assigned value's slot at Count() cannot be written here.
    if (index < 0 || index >= Count())
        throw plat::EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    // The value is checked before it replaces the parameter's value.
    zs::checkValue(value);
    TzsCustomVariable::GetParam(index)->Value = value;
}

TzsComponentHelper::TzsComponentHelper(plat::TComponent* component)
    : TzsCustomHelper(component->Name(), fvtClass, component->ClassName()),
      m_handle(plat::ObjectToHandle(component))
{
}

// The component is looked up again through its handle on each access.
plat::TComponent* TzsComponentHelper::Component() const
{
    return plat::HandleToObjectAs<plat::TComponent>(m_handle);
}

Variant TzsComponentHelper::GetValue()
{
    return plat::ObjectToVariant(Component());
}

TzsEventHelper::TzsEventHelper(const QString& name, TzsEventClass eventClass)
    : TzsCustomHelper(name, fvtString, QString()), EventClass(eventClass)
{
}

Variant TzsEventHelper::GetValue()
{
    // Reading an event always gives an empty string; only assignment has an effect.
    return Variant(QString());
}

namespace {

// Bridges live in the outermost script, so that a new assignment finds and
// replaces the bridge of an earlier one wherever that was made.
TzsScript* bridgeOwner(TzsScript* program)
{
    while (program->Parent)
        program = program->Parent;
    return program;
}

void dropBridge(TzsScript* owner, quint32 instance, const QString& propName)
{
    // Walks backwards because removing an item shifts later ones. Every bridge for the same
    // instance and the same property, in any case, is deleted.
    for (int i = owner->GetCount() - 1; i >= 0; --i) {
        auto* bridge = dynamic_cast<TzsCustomEvent*>(owner->GetItem(i));
        if (bridge && bridge->InstanceHandle == instance && bridge->PropName.compare(propName, Qt::CaseInsensitive) == 0) {
            owner->Remove(bridge);
            delete bridge;
        }
    }
}

} // namespace

void TzsEventHelper::SetValue(const Variant& value)
{
    // An event needs an instance and a method-kind property of that name.
    plat::TObject* inst = zs::objectOf(ParentValue);
    if (!inst)
        raiseNilObject(Name);
    const plat::TPropInfo* prop = inst->ClassType()->FindProperty(Name);
    if (!prop || prop->Kind() != plat::tkMethod)
        throw plat::EPropertyError(QStringLiteral("Unknown event: %1").arg(Name));
    TzsScript* owner = bridgeOwner(Program);
    const quint32 handle = plat::ObjectToHandle(inst);
    const QString text = plat::VarToStr(value);
    // 0, Null, Empty or an empty text clears the property and drops its bridge.
    if (text == QLatin1String("0") || value.isNull() || value.isEmpty() || text.isEmpty()) {
        plat::SetMethodProp(inst, prop, plat::TMethod());
        dropBridge(owner, handle, Name);
        return;
    }
    // Otherwise the text must name a procedure of Program.
    auto* handler = dynamic_cast<TzsProcVariable*>(Program->Find(text));
    if (!handler || !EventClass)
        throw plat::Exception(zs::message(zs::Msg::SEventError));
    // If a check below throws, the unique_ptr frees the new bridge and the old hook stays in
    // place.
    std::unique_ptr<TzsCustomEvent> bridge(EventClass(inst, handler));
    bridge->PropName = Name;
    // A negative ParamCount from the bridge skips the parameter count check.
    if (bridge->ParamCount() >= 0 && handler->ParamCount() != bridge->ParamCount())
        throw plat::Exception(QStringLiteral("Event handler '%1' must have %2 parameters")
                                  .arg(handler->Name)
                                  .arg(bridge->ParamCount()));
    // The old bridge goes only after every check has passed, and the new one is hooked and handed
    // to the owner script.
    dropBridge(owner, handle, Name);
    plat::SetMethodProp(inst, prop, bridge->GetMethod());
    owner->Add(QString(), bridge.release());
}

// ---------------------------------------------------------------- class items

TzsClassVariable::TzsClassVariable(const plat::TClass* classRef, const QString& ancestor, TzsScript* program)
    : TzsCustomVariable(classRef->ClassName(), fvtClass, classRef->ClassName()), Ancestor(ancestor),
      ClassRef(classRef), Program(program)
{
    // One optional parameter carries a value that GetValue hands back once.
    Add(new TzsParamItem(QString(), fvtVariant, QStringLiteral("Variant"), true, false));
    AddPublishedProperties();
}

TzsClassVariable::~TzsClassVariable() = default;

void TzsClassVariable::AddPublishedProperties()
{
    for (const plat::TPropInfo* prop : ClassRef->SortedProperties()) {
        const plat::TTypeKind k = prop->Kind();
        // Method properties do not become property members.
        if (k == plat::tkMethod)
            continue;
        // Kinds not listed below, integers and Int64 among them, map to fvtInt.
        TzsVarType kind = fvtInt;
        QString typeName;
        if (isCharKind(k)) {
            kind = fvtChar;
        } else if (k == plat::tkEnumeration) {
            typeName = prop->PropType()->Name();
            // An enumeration whose type is named Boolean or bool, in any case, becomes fvtBool;
            // other enumerations keep their type name as fvtEnum.
            kind = (typeName.compare(QLatin1String("Boolean"), Qt::CaseInsensitive) == 0 ||
                    typeName.compare(QLatin1String("bool"), Qt::CaseInsensitive) == 0)
                       ? fvtBool
                       : fvtEnum;
        } else if (k == plat::tkFloat) {
            kind = fvtFloat;
        } else if (isStringKind(k)) {
            kind = fvtString;
        } else if (k == plat::tkSet) {
            kind = fvtEnum;
            typeName = prop->PropType()->Name();
        } else if (k == plat::tkClass) {
            kind = fvtClass;
            const plat::TClass* cls = prop->PropType()->ClassType();
            typeName = cls ? cls->ClassName() : QString();
        } else if (k == plat::tkVariant) {
            kind = fvtVariant;
        }
        auto* helper = new TzsPropertyHelper(prop->Name(), kind, typeName);
        helper->ClassRef = ClassRef;
        helper->Published = true;
        // A property without a setter becomes a read-only member.
        helper->ReadOnly = !prop->IsWritable();
        addMember(helper);
    }
}

void TzsClassVariable::addMember(TzsCustomHelper* member)
{
    // m_members owns each member; Find returns raw pointers into it.
    m_members.emplace_back(member);
}

Variant TzsClassVariable::GetValue()
{
    TzsParamItem* param = GetParam(0);
    // A value left in the parameter is returned and cleared, so a second read gives the class
    // reference.
    if (!param->Value.isNull()) {
        Variant v = std::move(param->Value);
        param->Value = plat::Null();
        return v;
    }
    // The class itself: its constructor member creates the object.
    return plat::ClassToVariant(ClassRef);
}

void TzsClassVariable::AddConstructor(const QString& syntax, const TzsCallMethodEvent& callEvent)
{
    const int blank = syntax.indexOf(u' ');
    // Keeps everything from the first blank on, so "constructor Create(AOwner: TComponent)"
    // becomes "function Create(AOwner: TComponent): Constructor". Text with no blank is prefixed
    // as a whole.
    QString proto = QStringLiteral("function") + (blank < 0 ? QString(u' ') + syntax : syntax.mid(blank));
    proto += QLatin1String(": Constructor");
    TzsMethodHelper* m = AddMethod(proto, callEvent);
    // The kind is set after parsing, so the parsed result type is overridden.
    m->Kind = fvtConstructor;
    m->DeclaredType = QStringLiteral("Constructor");
}

TzsMethodHelper* TzsClassVariable::AddMethod(const QString& syntax, const TzsCallMethodEvent& callEvent)
{
    // Each method parses its prototype against Program and is owned by this class.
    auto* m = new TzsMethodHelper(syntax, Program);
    m->ClassRef = ClassRef;
    m->OnCall = callEvent;
    addMember(m);
    return m;
}

TzsMethodHelper* TzsClassVariable::AddParamsMethod(const QString& syntax, const TzsCallMethodParamsEvent& callEvent)
{
    auto* m = new TzsMethodHelper(syntax, Program);
    m->ClassRef = ClassRef;
    m->OnCallParams = callEvent;
    addMember(m);
    return m;
}

void TzsClassVariable::AddEvent(const QString& name, TzsEventClass eventClass)
{
    auto* e = new TzsEventHelper(name, eventClass);
    e->ClassRef = ClassRef;
    addMember(e);
}

void TzsClassVariable::AddProperty(const QString& name, const QString& typeName, const TzsGetValueEvent& getEvent,
                                   const TzsSetValueEvent& setEvent)
{
    auto* p = new TzsPropertyHelper(name, zsTypeOfName(typeName, Program), typeName);
    p->ClassRef = ClassRef;
    p->OnGetValue = getEvent;
    p->OnSetValue = setEvent;
    // A property without a setter hook becomes read-only.
    p->ReadOnly = !setEvent;
    addMember(p);
}

TzsMethodHelper* TzsClassVariable::AddIndexProperty(const QString& name, const QString& indexTypes,
                                                    const QString& typeName, const TzsCallMethodEvent& callEvent,
                                                    bool isReadOnly)
{
    QStringList params;
    // Items, with index types "Integer, String" and type Variant, becomes "function Items(p0:
    // Integer; p1: String): Variant".
    const QStringList types = indexTypes.split(u',');
    for (int i = 0; i < types.size(); ++i)
        params << QStringLiteral("p%1: %2").arg(i).arg(types[i].trimmed());
    TzsMethodHelper* m = AddMethod(
        QStringLiteral("function %1(%2): %3").arg(name, params.join(QLatin1String("; ")), typeName), callEvent);
    m->IndexMethod = true;
    m->ReadOnly = isReadOnly;
    return m;
}

void TzsClassVariable::AddDefaultProperty(const QString& name, const QString& indexTypes, const QString& typeName,
                                          const TzsCallMethodEvent& callEvent, bool isReadOnly)
{
    // A second call replaces DefaultProperty, and the earlier property remains a member.
    DefaultProperty = AddIndexProperty(name, indexTypes, typeName, callEvent, isReadOnly);
}

void TzsClassVariable::AddComponent(plat::TComponent* component)
{
    auto* helper = new TzsComponentHelper(component);
    // Typed by the nearest class scripts know, so that its members resolve.
    if (const TzsClassVariable* known = Program ? Program->FindClassOf(component->ClassType()) : nullptr)
        helper->DeclaredType = known->Name;
    // When no known class is found, the helper keeps the component's own class name as its type.
    addMember(helper);
}

TzsCustomHelper* TzsClassVariable::Find(const QString& name) const
{
    const TzsClassVariable* cls = this;
    // The depth bound guards against an ancestor chain that loops.
    for (int depth = 0; cls && depth < 64; ++depth) {
        // Own members are searched first, so a member redeclared in a descendant hides the
        // ancestor's.
        for (const auto& m : cls->m_members)
            if (m->Name.compare(name, Qt::CaseInsensitive) == 0)
                return m.get();
        if (cls->Ancestor.isEmpty() || !cls->Program)
            return nullptr;
        // The ancestor is looked up by name through Program.
        cls = cls->Program->FindClass(cls->Ancestor);
    }
    return nullptr;
}

// ---------------------------------------------------------------- event bridges

TzsCustomEvent::TzsCustomEvent(plat::TObject* instance, TzsProcVariable* handler)
    : InstanceHandle(plat::ObjectToHandle(instance)), Handler(handler),
      m_live(std::make_shared<TzsCustomEvent*>(this))
{
}

// m_live is shared, so every holder of a copy sees nullptr once the bridge is gone.
TzsCustomEvent::~TzsCustomEvent()
{
    *m_live = nullptr;
    // The event is unhooked only while the object is live, its property exists and it still points
    // at this bridge. An assignment made directly on the object is left alone, and exceptions are
    // kept inside this destructor.
    if (PropName.isEmpty() || !plat::IsLiveObjectHandle(InstanceHandle))
        return;
    try {
        plat::TObject* obj = plat::HandleToObject(InstanceHandle);
        const plat::TPropInfo* prop = obj->ClassType()->FindProperty(PropName);
        if (prop && prop->Kind() == plat::tkMethod && plat::GetMethodProp(obj, prop).Data() == this)
            plat::SetMethodProp(obj, prop, plat::TMethod());
    } catch (...) {
        // The object is going away on its own; nothing is left to unhook.
    }
}

plat::TObject* TzsCustomEvent::Instance() const
{
    return plat::HandleToObject(InstanceHandle);
}

std::vector<Variant> TzsCustomEvent::CallHandler(const std::vector<Variant>& values)
{
    // The procedure may free this bridge (by assigning the event again), so
    // nothing below reads the bridge once the procedure has started.
    TzsProcVariable* const handler = Handler;
    // Extra values beyond the handler's parameter count are ignored.
    const int n = handler->ParamCount();
    if (int(values.size()) < n)
        throw plat::Exception(QStringLiteral("Event handler '%1' expects %2 parameters, the event passes %3")
                                  .arg(handler->Name)
                                  .arg(n)
                                  .arg(values.size()));
    // A handler that runs while an earlier call of it waits (a key handler
    // that opens a modal form whose keys it handles too) gives the earlier
    // call back all of its parameters, its var parameters among them: this
    // call's values are read before that.
    const int saved = handler->Executing ? handler->SaveLocals() : -1;
    std::vector<Variant> result;
    try {
        // Values are stored through SetValue, so each parameter converts to its own kind.
        for (int i = 0; i < n; ++i)
            handler->GetParam(i)->SetValue(values[size_t(i)]);
        handler->GetValue();
        result.reserve(size_t(n));
        // The parameter values after the call are returned, so var parameters carry changes back
        // to the event.
        for (int i = 0; i < n; ++i)
            result.push_back(handler->GetParam(i)->Value);
    } catch (...) {
        // RestoreLocals with -1 does nothing, so a call that saved nothing needs no separate
        // branch.
        handler->RestoreLocals(saved, false, nullptr);
        throw;
    }
    handler->RestoreLocals(saved, false, nullptr);
    return result;
}

// ---------------------------------------------------------------- modules

std::vector<TzsRTTIModuleClass>& zsRTTIModules()
{
    // A function-local static, built on first use, so registration works from any static
    // initializer.
    static std::vector<TzsRTTIModuleClass> modules;
    return modules;
}

void zsAddRTTIModule(TzsRTTIModuleClass moduleClass)
{
    auto& list = zsRTTIModules();
    // A module class already registered is not added again.
    if (std::find(list.begin(), list.end(), moduleClass) == list.end())
        list.push_back(moduleClass);
}

void zsRemoveRTTIModule(TzsRTTIModuleClass moduleClass)
{
    auto& list = zsRTTIModules();
    // Removes every occurrence; a class not in the list changes nothing.
    list.erase(std::remove(list.begin(), list.end(), moduleClass), list.end());
}
