/*
 * A script component keeps named items in a table sorted by folded name, with a pending batch
 * merged in lazily. It compiles its source into a statement tree, runs it, and lets the host call
 * its procedures or evaluate an expression through a child wrapper script. Every lookup that fails
 * here goes on up the Parent chain. Variables carry the OwnerStamp they were added under, so they
 * can be freed by owner, and stamp 1 marks module registrations that Clear keeps. While a program
 * runs, the host's OnBusy is called at most once per 50 ms.
 */
#include "zs_script.h"

#include "CodePage.h"
#include "Exceptions.h"
#include "Handles.h"
#include "TypeInfo.h"
#include "zs_builder.h"
#include "zs_iilparser.h"
#include "zs_proto.h"
#include "zs_stmts.h"

#include <algorithm>
#include <chrono>
#include <set>

using plat::Variant;

PLAT_DEFINE_CLASS(TzsScript, c)
{
    c.property("SyntaxType", &TzsScript::SyntaxType);
}

TzsScript::TzsScript(plat::TComponent* AOwner)
    : plat::TComponent(AOwner), m_mainBlock(std::make_unique<TzsStatement>(this, QString(), QString()))
{
}

TzsScript::~TzsScript()
{
    // Clear keeps modules and items stamped 1; RemoveRTTI frees those, but only when ModulesAdded
    // is set.
    Clear();
    RemoveRTTI();
    m_mainBlock.reset();
    // Whatever registration left (items stamped 1 without modules).
    settle();
    // Entries are freed from the end, so each erase moves nothing behind it.
    while (!m_table.empty())
        freeEntryAt(m_table.size() - 1);
}

int& TzsScript::callDepth()
{
    // There is one counter per thread, shared by every script that runs on it.
    thread_local int depth = 0;
    return depth;
}

std::vector<TzsScript*>& TzsScript::runningBodies()
{
    thread_local std::vector<TzsScript*> bodies;
    return bodies;
}

namespace {

// How often a running program lets its host look at its windows.
constexpr qint64 kBusyIntervalMs = 50;

qint64 monotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

TzsScript* TzsScript::busyHost()
{
    TzsScript* host = this;
    // The nearest script up the chain with an OnBusy handler gets the calls; nullptr means no one
    // is asked.
    while (host && !host->OnBusy)
        host = host->Parent;
    return host;
}

void TzsScript::StartBusyClock()
{
    // Resetting the host's clock at the start of a run delays the first OnBusy by a full interval.
    if (TzsScript* host = busyHost())
        host->m_lastBusy = monotonicMs();
}

void TzsScript::checkBusy()
{
    TzsScript* host = busyHost();
    if (!host)
        return;
    const qint64 now = monotonicMs();
    // With m_lastBusy at 1000, a check at 1030 returns, while one at 1060 stamps 1060 and calls
    // the handler.
    if (now - host->m_lastBusy < kBusyIntervalMs)
        return;
    // The stamp is taken before the call, so the next interval counts from when the handler was
    // entered.
    host->m_lastBusy = now;
    // A copy: the host may replace its handler while it runs.
    const auto busy = host->OnBusy;
    busy(this);
}

bool TzsScript::Terminating() const
{
    for (const TzsScript* s = this; s; s = s->Parent)
        if (s->TerminateRequested)
            return true;
    return false;
}

TzsScript* TzsScript::RunningProgram() const
{
    const std::vector<TzsScript*>& bodies = runningBodies();
    // Bodies are searched from the innermost outward. A body counts when its Parent chain shares
    // any script with this script's Parent chain: a procedure of the main script matches both the
    // main script and its sibling procedure bodies.
    for (auto body = bodies.rbegin(); body != bodies.rend(); ++body) {
        // Wrapper bodies are skipped, so an expression evaluated inside a procedure reports that
        // procedure.
        if ((*body)->Parent && (*body)->Parent->WrapsExpressions)
            continue;
        for (const TzsScript* s = *body; s; s = s->Parent)
            for (const TzsScript* own = this; own; own = own->Parent)
                if (s == own)
                    return *body;
    }
    return nullptr;
}

TzsScript* TzsScript::MainProgram()
{
    for (TzsScript* s = this; s; s = s->Parent)
        if (s->IsMainProgram)
            return s;
    return nullptr;
}

// ---------------------------------------------------------------- the item table

void TzsScript::insertEntry(const QString& name, zs::Object* object)
{
    // Keys are folded, so lookups ignore case; the name as given is kept for GetItemName.
    QString key = plat::foldCase(name);
    // A later add of the same name overwrites this slot, so the hash always points at the newest
    // pending entry.
    m_newest.insert(key, m_added.size());
    m_added.push_back(Entry{std::move(key), name, object});
}

void TzsScript::settle() const
{
    if (m_added.empty())
        return;
    // In front of the entries of the same name: the newest one is found.
    std::reverse(m_added.begin(), m_added.end());
    // Example: pending [x1, y, x2] reverses to [x2, y, x1] and sorts to [x2, x1, y], keeping the
    // newest x first.
    std::stable_sort(m_added.begin(), m_added.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    std::vector<Entry> merged;
    merged.reserve(m_table.size() + m_added.size());
    // On equal keys std::merge takes from the first range first, so pending entries land before
    // older table entries of the same name.
    std::merge(std::make_move_iterator(m_added.begin()), std::make_move_iterator(m_added.end()),
               std::make_move_iterator(m_table.begin()), std::make_move_iterator(m_table.end()),
               std::back_inserter(merged), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    m_table = std::move(merged);
    m_added.clear();
    // The hash indexes into m_added, so it must be emptied together with it.
    m_newest.clear();
}

void TzsScript::Add(const QString& name, zs::Object* item)
{
    // Only variables are stamped; RemoveItems finds items by this stamp. Duplicate names are all
    // kept, and the newest shadows the rest.
    if (auto* v = dynamic_cast<TzsCustomVariable*>(item))
        v->RegisteredBy = OwnerStamp;
    insertEntry(name, item);
}

void TzsScript::Remove(zs::Object* item)
{
    // Settling first lets an item that is still pending be found too. Only the first matching
    // entry goes, and its object is not deleted.
    settle();
    for (size_t i = 0; i < m_table.size(); ++i) {
        if (m_table[i].object == item) {
            m_table.erase(m_table.begin() + qsizetype(i));
            return;
        }
    }
}

void TzsScript::freeEntryAt(size_t index)
{
    zs::Object* object = m_table[index].object;
    // The entry leaves the table before the object is deleted, so nothing run by its destructor
    // finds it there.
    m_table.erase(m_table.begin() + qsizetype(index));
    delete object;
}

TzsCustomVariable* TzsScript::FindLocal(const QString& name) const
{
    const QString key = plat::foldCase(name);
    // Anything added since the table was put in order is newer than all of it.
    if (const auto added = m_newest.constFind(key); added != m_newest.cend())
        return dynamic_cast<TzsCustomVariable*>(m_added[*added].object);
    // lower_bound finds the first entry of the key, which settle has made the newest one.
    auto it = std::lower_bound(m_table.begin(), m_table.end(), key,
                               [](const Entry& e, const QString& k) { return e.key < k; });
    if (it == m_table.end() || it->key != key)
        return nullptr;
    // If the newest item of the name is not a variable (a module, say), the result is nullptr even
    // when an older one is.
    return dynamic_cast<TzsCustomVariable*>(it->object);
}

TzsCustomVariable* TzsScript::Find(const QString& name) const
{
    // The nearest script wins, so a procedure's local shadows a global of the same name.
    for (const TzsScript* s = this; s; s = s->Parent)
        if (TzsCustomVariable* item = s->FindLocal(name))
            return item;
    return nullptr;
}

TzsClassVariable* TzsScript::FindClass(const QString& name) const
{
    if (auto* cls = dynamic_cast<TzsClassVariable*>(Find(name)))
        return cls;
    // With no aliases here and no Parent to search, the alias walk would find nothing.
    if (m_classAliases.empty() && !Parent)
        return nullptr;
    // Alias keys are stored with upperName in AddClassNamed, so they are compared the same way
    // here.
    const QString key = zs::upperName(name);
    for (const TzsScript* s = this; s; s = s->Parent)
        for (const auto& [host, scriptName] : s->m_classAliases)
            if (host == key)
                return dynamic_cast<TzsClassVariable*>(s->Find(scriptName));
    return nullptr;
}

void TzsScript::Clear()
{
    m_mainBlock->Clear();
    m_currentPos = nullptr;
    // Bridges first: they unhook their objects before their handlers go.
    settle();
    // The first pass frees event bridges and the second frees everything else except modules and
    // variables stamped 1.
    for (size_t i = m_table.size(); i-- > 0;)
        if (dynamic_cast<TzsCustomEvent*>(m_table[i].object))
            freeEntryAt(i);
    for (size_t i = m_table.size(); i-- > 0;) {
        zs::Object* o = m_table[i].object;
        if (dynamic_cast<TzsRTTIModule*>(o))
            continue;
        // Non-variable objects that are not modules are freed even when added during AddRTTI.
        if (auto* v = dynamic_cast<TzsCustomVariable*>(o); v && v->RegisteredBy == 1)
            continue;
        freeEntryAt(i);
    }
    UnitLineLists.clear();
    ErrorMessage.clear();
    ErrorPosition.clear();
    ErrorUnitName.clear();
}

void TzsScript::RemoveItems(quintptr owner)
{
    settle();
    // Bridges whose handlers go are unhooked first, wherever they live (in
    // the outermost script): an object that outlives the program that bound
    // its events (a form a script made) runs nothing of it afterwards.
    std::set<const zs::Object*> going;
    // Only this script's own variables are collected, but bridges pointing at them are removed up
    // the whole Parent chain.
    for (const Entry& e : m_table)
        if (auto* v = dynamic_cast<TzsCustomVariable*>(e.object); v && v->RegisteredBy == owner)
            going.insert(v);
    // The walk stops early once there is nothing left to unhook.
    for (TzsScript* s = this; s && !going.empty(); s = s->Parent) {
        s->settle();
        for (size_t i = s->m_table.size(); i-- > 0;)
            if (auto* bridge = dynamic_cast<TzsCustomEvent*>(s->m_table[i].object);
                bridge && going.count(bridge->Handler))
                s->freeEntryAt(i);
    }
    for (size_t i = m_table.size(); i-- > 0;) {
        auto* v = dynamic_cast<TzsCustomVariable*>(m_table[i].object);
        if (v && v->RegisteredBy == owner)
            freeEntryAt(i);
    }
}

void TzsScript::ClearItems(quintptr owner)
{
    RemoveItems(owner);
    // Unlike Clear, this keeps other owners' items and the error fields.
    m_mainBlock->Clear();
    m_currentPos = nullptr;
    UnitLineLists.clear();
}

// ---------------------------------------------------------------- running

bool TzsScript::Compile()
{
    // The parser and builder report errors by setting ErrorMessage, so success means it is still
    // empty after them.
    ErrorMessage.clear();
    {
        TzsILParser parser(this);
        parser.LoadLanguage(SyntaxType);
        // The tree is built only when the intermediate form was made.
        if (parser.BuildIntermediate(Lines.Text()))
            zs::BuildProgram(parser, *this);
    }
    const bool ok = ErrorMessage.isEmpty();
    // ErrorPosition is kept on failure, so the host can show where compiling stopped.
    if (ok)
        ErrorPosition.clear();
    return ok;
}

namespace {

void clearRunFlags(TzsScript* s)
{
    s->ExitRequested = false;
    s->TerminateRequested = false;
    s->BreakRequested = false;
    s->ContinueRequested = false;
    s->Running = false;
}

} // namespace

void TzsScript::Execute()
{
    // Flags are cleared before the run, after it and on any exception, so a Terminate or Break
    // never leaks into the next run.
    clearRunFlags(this);
    StartBusyClock();
    Running = true;
    // IsMainProgram is not cleared again, so this script stays marked as a main program after the
    // run.
    IsMainProgram = true;
    try {
        m_mainBlock->Execute();
    } catch (...) {
        clearRunFlags(this);
        throw;
    }
    clearRunFlags(this);
}

void TzsScript::Terminate()
{
    ExitRequested = true;
    TerminateRequested = true;
    // Pending items are settled first, so procedures added since the last walk are terminated too.
    settle();
    for (const Entry& e : m_table)
        if (auto* proc = dynamic_cast<TzsProcVariable*>(e.object))
            proc->LocalProgram->Terminate();
}

Variant TzsScript::CallFunction(const QString& name, const Variant& params, bool searchParents)
{
    // The copy takes written-back parameters, so the caller's value stays unchanged.
    Variant copy = params;
    return CallFunctionVar(name, copy, searchParents);
}

Variant TzsScript::CallFunctionVar(const QString& name, Variant& params, bool searchParents)
{
    // A missing name or an item that is not a procedure gives Null rather than an error.
    auto* proc = dynamic_cast<TzsProcVariable*>(searchParents ? Find(name) : FindLocal(name));
    if (!proc)
        return plat::Null();
    int count = 0;
    int low = 0;
    // Only an array passes parameters. For bounds 1..3, low is 1 and count is 3, and parameter i
    // reads element 1 + i. Fewer values than the procedure declares are allowed.
    if (params.isArray()) {
        low = plat::VarArrayLowBound(params, 1);
        count = plat::VarArrayHighBound(params, 1) - low + 1;
        if (count > proc->ParamCount())
            throw plat::Exception(zs::message(zs::Msg::STooManyParams));
    }
    if (!Parent)
        IsMainProgram = true;
    // A procedure that is already running (re-entered through the host) has its locals saved
    // first; -1 means nothing was saved.
    const int saved = proc->Executing ? proc->SaveLocals() : -1;
    TzsScript* local = proc->LocalProgram;
    ErrorPosition.clear();
    local->ErrorPosition.clear();
    Variant result;
    try {
        for (int i = 0; i < count; ++i)
            proc->GetParam(i)->SetValue(plat::VarArrayGet(params, {low + i}));
        result = proc->GetValue();
        // Parameter values are written back into the array so that var parameters reach the
        // caller.
        for (int i = 0; i < count; ++i)
            plat::VarArrayPut(params, proc->GetParam(i)->Value, {low + i});
    } catch (...) {
        // A host's call has no statement of this script to name: the error
        // is where it happened in the procedure.
        ErrorPosition = local->ErrorPosition;
        // Locals are restored on both paths, so a failed call leaves a re-entered procedure as it
        // was.
        proc->RestoreLocals(saved, false, nullptr);
        throw;
    }
    proc->RestoreLocals(saved, false, nullptr);
    return result;
}

namespace {

// The expression goes between head and tail to form a one-function program in the named language.
struct EvaluateText {
    const char* language;
    const char* head;
    const char* tail;
};

// The expression is assigned to the wrapper's own result (named apart from
// "Result"), so that the bare name Result means the result of the function
// that runs.
constexpr EvaluateText kEvaluateTexts[] = {
    {"PascalScript", "function zsEvaluateFUNC: Variant; begin zsWrapperResult := ", " end; begin end."},
    {"C++Script", "Variant zsEvaluateFUNC() { zsWrapperResult = ", "; } {}"},
    {"BasicScript", "function zsEvaluateFUNC\r\nzsWrapperResult = ", "\r\nend function"},
    {"JScript", "function zsEvaluateFUNC() { zsWrapperResult = (", "); }"},
};

bool anyModules(const TzsScript* s)
{
    for (; s; s = s->Parent)
        if (s->ModulesAdded)
            return true;
    return false;
}

} // namespace

Variant TzsScript::Evaluate(const QString& expression)
{
    EvaluateFailed = false;
    Variant result = plat::Null();
    // Compiling against the running procedure's body lets the expression see that procedure's
    // locals.
    TzsScript* program = RunningProgram();
    if (!program)
        program = this;
    const EvaluateText* text = nullptr;
    // The language match ignores case, and a language without an entry raises below.
    for (const EvaluateText& t : kEvaluateTexts)
        if (SyntaxType.compare(QLatin1String(t.language), Qt::CaseInsensitive) == 0)
            text = &t;
    if (!text)
        throw plat::Exception(zs::message(zs::Msg::SLangNotFound, SyntaxType));

    // The child has no owner and is freed when this method returns.
    auto child = std::make_unique<TzsScript>(nullptr);
    child->Parent = program;
    child->WrapsExpressions = true;
    child->OnGetVarValue = program->OnGetVarValue;
    child->AllowExtendedChars = AllowExtendedChars;
    child->LateClassBinding = LateClassBinding;
    // Modules found through a Parent need not be added again to the child.
    if (!anyModules(program))
        child->AddRTTI();

    // While the wrapper compiles and runs, this script's line handler is set aside; Restore puts
    // it back even when an exception leaves.
    TzsRunLineEvent savedRunLine = std::move(OnRunLine);
    OnRunLine = {};
    struct Restore {
        TzsScript* self;
        TzsRunLineEvent& saved;
        ~Restore() { self->OnRunLine = std::move(saved); }
    } restore{this, savedRunLine};

    child->SyntaxType = SyntaxType;
    // For PascalScript and "1+2" this gives "function zsEvaluateFUNC: Variant; begin
    // zsWrapperResult := 1+2 end; begin end.".
    child->Lines.SetText(QString::fromLatin1(text->head) + expression + QString::fromLatin1(text->tail));
    if (child->Compile()) {
        // Getting the function item's value runs the wrapper.
        if (TzsCustomVariable* f = child->FindLocal(QStringLiteral("zsEvaluateFUNC")))
            result = f->GetValue();
    } else {
        // A compile error comes back as the result text with EvaluateFailed set; errors while
        // running propagate.
        result = Variant(child->ErrorMessage);
        EvaluateFailed = true;
    }
    return result;
}

void TzsScript::SetVariable(const QString& name, const Variant& value)
{
    if (TzsCustomVariable* item = Find(name))
        item->SetValue(value);
    else
        AddVariable(name, QStringLiteral("Variant"), value);
}

void TzsScript::RunLine(const QString& unitName, const QString& sourcePos)
{
    for (TzsScript* s = this; s; s = s->Parent) {
        if (s->OnRunLine) {
            // The first handler up the chain is told, with this script as Sender rather than the
            // script that holds the handler.
            s->OnRunLine(this, unitName, sourcePos);
            return;
        }
    }
}

void TzsScript::AddCodeLine(const QString& unitName, const QString& sourcePos)
{
    bool ok = false;
    const int line = sourcePos.section(u':', 0, 0).toInt(&ok);
    if (ok)
        UnitLineLists[unitName].insert(line);
}

bool TzsScript::IsExecutableLine(int line, const QString& unitName) const
{
    const auto it = UnitLineLists.find(unitName);
    return it != UnitLineLists.end() && it->second.count(line) > 0;
}

// ---------------------------------------------------------------- registration

TzsCustomVariable* TzsScript::AddType(const QString& typeName, TzsVarType kind)
{
    // Any item of that name is returned, even one that is not a type.
    if (TzsCustomVariable* item = Find(typeName))
        return item;
    auto* t = new TzsTypeVariable(typeName, kind, typeName);
    Add(typeName, t);
    return t;
}

TzsClassVariable* TzsScript::AddClass(const plat::TClass* aClass, const QString& ancestor)
{
    // Null is returned when the class is null or its name is already known anywhere up the chain.
    if (!aClass || Find(aClass->ClassName()))
        return nullptr;
    auto* cls = new TzsClassVariable(aClass, ancestor, this);
    // A subclass takes over its ancestor's default property when the ancestor is registered.
    if (TzsClassVariable* anc = FindClass(ancestor))
        cls->DefaultProperty = anc->DefaultProperty;
    Add(cls->Name, cls);
    return cls;
}

TzsClassVariable* TzsScript::AddClassNamed(const plat::TClass* aClass, const QString& scriptName,
                                           const QString& ancestor)
{
    // Both the script name and the host name must be free.
    if (!aClass || Find(scriptName) || Find(aClass->ClassName()))
        return nullptr;
    auto* cls = new TzsClassVariable(aClass, ancestor, this);
    cls->SetName(scriptName);
    cls->DeclaredType = scriptName;
    if (TzsClassVariable* anc = FindClass(ancestor))
        cls->DefaultProperty = anc->DefaultProperty;
    Add(scriptName, cls);
    m_classAliases.emplace_back(zs::upperName(aClass->ClassName()), scriptName);
    return cls;
}

QString TzsScript::ScriptClassName(const plat::TClass* aClass) const
{
    // Only the exact class is matched, not its ancestors; without an alias the host's own name is
    // used.
    const QString host = aClass->ClassName();
    const QString key = zs::upperName(host);
    for (const TzsScript* s = this; s; s = s->Parent)
        for (const auto& [alias, scriptName] : s->m_classAliases)
            if (alias == key)
                return scriptName;
    return host;
}

TzsClassVariable* TzsScript::FindClassOf(const plat::TClass* aClass) const
{
    // The class's ancestry is walked from the class itself up to the root, stopping at the first
    // class scripts know.
    for (const plat::TClass* c = aClass; c; c = c->ClassParent())
        if (TzsClassVariable* cls = FindClass(c->ClassName()))
            return cls;
    return nullptr;
}

void TzsScript::AddConst(const QString& name, const QString& typeName, const Variant& value)
{
    // An existing name anywhere up the chain makes this do nothing.
    if (Find(name))
        return;
    auto v = std::make_unique<TzsVariable>(name, zsTypeOfName(typeName, this), typeName);
    // The value as given: a whole number declared Extended stays an integer.
    v->Value = value;
    v->ReadOnly = true;
    Add(name, v.release());
}

void TzsScript::addEnumValues(const QString& typeName, const QString& names, bool asSet)
{
    // The type name itself is registered as an enum item too.
    Add(typeName, new TzsVariable(typeName, fvtEnum, typeName));
    int i = 0;
    // For "a, b,,c" this gives a=0, b=1 and c=2, since an empty name uses no number. As a set it
    // gives 1, 2 and 4, and masking with 31 makes the 33rd name wrap back to 1.
    for (const QString& raw : names.split(u',')) {
        const QString n = raw.trimmed();
        if (n.isEmpty())
            continue;
        auto* c = new TzsVariable(n, fvtEnum, typeName);
        c->Value = Variant(asSet ? int(1u << (i & 31)) : i);
        c->ReadOnly = true;
        Add(n, c);
        ++i;
    }
}

void TzsScript::AddEnum(const QString& typeName, const QString& names)
{
    addEnumValues(typeName, names, false);
}

void TzsScript::AddEnumSet(const QString& typeName, const QString& names)
{
    addEnumValues(typeName, names, true);
}

void TzsScript::AddForm(plat::TComponent* form)
{
    const plat::TClass* cls = form->ClassType();
    if (!FindClass(cls->ClassName())) {
        QString ancestor;
        // When a form inherits several of these, the last match wins.
        for (const char* base : {"TForm", "TDataModule", "TFrame"})
            if (form->InheritsFrom(QString::fromLatin1(base)))
                ancestor = QLatin1String(base);
        // A component that inherits none of them is not registered at all, not even as an object.
        if (ancestor.isEmpty())
            return;
        TzsClassVariable* item = AddClass(cls, ancestor);
        if (item)
            for (plat::TComponent* c : form->components())
                item->AddComponent(c);
    }
    // This runs on every call, but AddVariable skips a name that is already known.
    AddObject(form->Name(), form);
}

TzsMethodHelper* TzsScript::AddMethod(const QString& syntax, const TzsCallMethodEvent& callEvent,
                                      const QString& category, const QString& description)
{
    auto* m = new TzsMethodHelper(syntax, this);
    m->OnCall = callEvent;
    m->Category = category;
    // An empty description leaves the helper's own in place.
    if (!description.isEmpty())
        m->Description = description;
    Add(m->Name, m);
    return m;
}

TzsMethodHelper* TzsScript::AddParamsMethod(const QString& syntax, const TzsCallMethodParamsEvent& callEvent,
                                            const QString& category, const QString& description)
{
    auto* m = new TzsMethodHelper(syntax, this);
    m->OnCallParams = callEvent;
    m->Category = category;
    if (!description.isEmpty())
        m->Description = description;
    Add(m->Name, m);
    return m;
}

void TzsScript::AddObject(const QString& name, plat::TObject* obj)
{
    // A null object is registered under the type TObject.
    AddVariable(name, obj ? obj->ClassName() : QStringLiteral("TObject"), plat::ObjectToVariant(obj));
}

void TzsScript::AddVariable(const QString& name, const QString& typeName, const Variant& value)
{
    if (Find(name))
        return;
    const TzsVarType kind = zsTypeOfName(typeName, this);
    std::unique_ptr<TzsVariable> v;
    // Text and char types get a string variable; every other type gets a plain variable.
    if (kind == fvtString || kind == fvtChar)
        v = std::make_unique<TzsStringVariable>(name, kind, typeName);
    else
        v = std::make_unique<TzsVariable>(name, kind, typeName);
    // A Null value is stored as it is instead of going through SetValue.
    if (value.isNull())
        v->Value = value;
    else
        v->SetValue(value);
    // The handler is copied now, so a later change to OnGetVarValue does not reach this variable.
    v->OnGetVarValue = OnGetVarValue;
    Add(name, v.release());
}

void TzsScript::AddRTTI()
{
    if (ModulesAdded)
        return;
    const quintptr savedStamp = OwnerStamp;
    // Every variable the modules add while the stamp is 1 is marked to survive Clear; the previous
    // stamp comes back even when a module throws.
    OwnerStamp = 1;
    try {
        for (TzsRTTIModuleClass moduleClass : zsRTTIModules())
            Add(QString(), moduleClass(this));
    } catch (...) {
        OwnerStamp = savedStamp;
        throw;
    }
    OwnerStamp = savedStamp;
    ModulesAdded = true;
}

void TzsScript::RemoveRTTI()
{
    if (!ModulesAdded)
        return;
    settle();
    for (size_t i = m_table.size(); i-- > 0;) {
        zs::Object* o = m_table[i].object;
        auto* v = dynamic_cast<TzsCustomVariable*>(o);
        // These are exactly the items Clear kept: modules and variables stamped 1.
        if (dynamic_cast<TzsRTTIModule*>(o) || (v && v->RegisteredBy == 1))
            freeEntryAt(i);
    }
    ModulesAdded = false;
}
