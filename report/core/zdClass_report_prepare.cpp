// The working half of the report document: the script set-up, the value of
// names, expressions through their cache, preparation through the engine,
// and showing, designing and printing through the service bases.

#include "zdClass_report.h"

#include "Application.h"
#include "ErrorText.h"
#include "Exceptions.h"
#include "Graphics.h"
#include "Handles.h"
#include "Streams.h"
#include "SysUtils.h"
#include "zdClass_band.h"
#include "zdClass_page.h"
#include "zdClass_picture.h"
#include "zdClass_view.h"
#include "zdCollections.h"
#include "zdDataSets.h"
#include "zdPrinterLink.h"
#include "zdReportComponent.h"
#include "zdRes.h"
#include "zdUtils.h"
#include "zdVariables.h"
#include "zs_iinterpreter.h"
#include "zs_items.h"
#include "zs_script.h"
#include "zs_stmts.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <chrono>

namespace {

QString resText(const char* key)
{
    return zdGetResources()->GetText(QString::fromLatin1(key));
}

// The owner stamp of the report's own script items (host functions).
constexpr quintptr kUserFunctionStamp = 2;

struct WrapperText {
    const char* language;
    const char* head;
    const char* middle;
    const char* tail;
};

// "zd3f" N between head and middle, the expression between middle and tail.
// The expression goes into the wrapper's own result, which the cache script
// names apart from "Result": run inside a function of the report's script
// (an IIF's condition there), the bare name Result is that function's.
constexpr WrapperText kWrappers[] = {
    {"PascalScript", "function zd3f", ": Variant; begin zsWrapperResult := ", " end; begin end."},
    {"C++Script", "Variant zd3f", "() { zsWrapperResult = ", "; } {}"},
    {"BasicScript", "function zd3f", "\r\nzsWrapperResult = ", "\r\nend function"},
    {"JScript", "function zd3f", "() { zsWrapperResult = ", "; }"},
};

const WrapperText* wrapperOf(const QString& language)
{
    for (const WrapperText& w : kWrappers)
        if (language.compare(QLatin1String(w.language), Qt::CaseInsensitive) == 0)
            return &w;
    return nullptr;
}

// Puts the flag back also when the expression raises.
class MainProgramOff {
public:
    explicit MainProgramOff(TzsScript* script) : m_script(script)
    {
        if (m_script)
            m_script->IsMainProgram = false;
    }
    ~MainProgramOff()
    {
        if (m_script)
            m_script->IsMainProgram = true;
    }
    MainProgramOff(const MainProgramOff&) = delete;
    MainProgramOff& operator=(const MainProgramOff&) = delete;

private:
    TzsScript* m_script;
};

void processMessages()
{
    plat::Application().ProcessMessages();
}

plat::Variant paramAt(const plat::Variant& Params, int Index)
{
    if (!Params.isArray())
        return plat::Null();
    const int low = plat::VarArrayLowBound(Params, 1);
    if (low + Index > plat::VarArrayHighBound(Params, 1))
        return plat::Null();
    return plat::VarArrayGet(Params, {low + Index});
}

// A macro argument arrives as its source text; an argument left out arrives
// as its default value.
QString argumentText(const plat::Variant& Arg)
{
    if (Arg.isNull() || Arg.isEmpty())
        return {};
    return Arg.toString();
}

} // namespace

// ---------------------------------------------------------------------------
// The expression cache

TzdExpressionCache::TzdExpressionCache(TzsScript* OwnerScript)
    : m_ownerScript(OwnerScript)
    , m_cacheScript(std::make_unique<TzsScript>(nullptr))
{
    m_cacheScript->AllowExtendedChars = true;
    m_cacheScript->WrapsExpressions = true;
    // The wrapper functions are the report's own, not lines of the script
    // they run in: a run-line report of theirs ends here instead of going
    // up to a debugger that watches the report's script (it would stop at
    // a line and column of the wrapper's text). A function of the user's
    // script that an expression calls still reports its lines there.
    m_cacheScript->OnRunLine = [](TzsScript*, const QString&, const QString&) {};
}

TzdExpressionCache::~TzdExpressionCache() = default;

void TzdExpressionCache::Clear()
{
    m_compiled.clear();
    // Arguments still being evaluated (a compile while one runs) keep their
    // entries, which name no body any more.
    for (auto& run : m_codeRuns)
        run.first = nullptr;
    m_cacheScript->Parent = nullptr;
    m_cacheScript->Clear();
}

QString TzdExpressionCache::FunctionName(const QString& Expression) const
{
    // The one the report's script runs first, else one a procedure ran.
    if (const auto it = m_compiled.find({m_ownerScript, Expression}); it != m_compiled.end())
        return it->second->Name;
    for (const auto& [key, function] : m_compiled)
        if (key.second == Expression)
            return function->Name;
    return {};
}

TzsScript* TzdExpressionCache::CodePlace(TzsScript* Program) const
{
    TzsScript* place = Program;
    while (place && place->Parent && place->Parent->WrapsExpressions) {
        if (place->Parent == m_cacheScript.get()) {
            // A wrapper's body: the code's place when the code handed it
            // the text, else a report expression.
            for (auto run = m_codeRuns.rbegin(); run != m_codeRuns.rend(); ++run)
                if (run->first == place)
                    return run->second;
            return nullptr;
        }
        // An expression evaluated for the script (the debugger's): the
        // place where the script stands, which outlives the evaluation.
        place = place->Parent->Parent;
    }
    return place;
}

plat::Variant TzdExpressionCache::Calc(const QString& Expression, QString& Error, TzsScript* Script, bool* AtRun,
                                       bool InCode)
{
    Error.clear();
    if (AtRun)
        *AtRun = false;
    m_cacheScript->Parent = Script;
    TzsCustomVariable* function = nullptr;
    const std::pair<const TzsScript*, QString> key(Script, Expression);
    const auto it = m_compiled.find(key);
    if (it != m_compiled.end()) {
        function = it->second;
    } else {
        const QString name = QStringLiteral("zd3f") + QString::number(Count());
        const WrapperText* wrapper = wrapperOf(ScriptLanguage);
        bool compiled = false;
        QString message;
        if (wrapper) {
            m_cacheScript->SyntaxType = ScriptLanguage;
            m_cacheScript->Lines.SetText(QString::fromLatin1(wrapper->head) + QString::number(Count()) +
                                         QString::fromLatin1(wrapper->middle) + Expression +
                                         QString::fromLatin1(wrapper->tail));
            compiled = m_cacheScript->Compile();
            message = m_cacheScript->ErrorMessage;
            function = m_cacheScript->FindLocal(name);
        } else {
            // A language without an expression form: an error, never a
            // function that is not there.
            message = zs::message(zs::Msg::SLangNotFound, ScriptLanguage);
        }
        if (!compiled || !function) {
            if (function) {
                m_cacheScript->Remove(function);
                delete function;
            }
            Error = resText("clExprError") + QStringLiteral(" '") + Expression + QStringLiteral("': ") + message;
            return plat::Null();
        }
        m_compiled.emplace(key, function);
    }
    plat::Variant value = plat::Null();
    MainProgramOff off(m_ownerScript);
    auto* proc = dynamic_cast<TzsProcVariable*>(function);
    const bool codeRun = InCode && proc;
    if (codeRun)
        m_codeRuns.emplace_back(proc->LocalProgram, Script);
    try {
        value = function->GetValue();
    } catch (const plat::Exception& e) {
        Error = e.message();
        if (AtRun)
            *AtRun = true;
    } catch (...) {
        if (codeRun)
            m_codeRuns.pop_back();
        throw;
    }
    if (codeRun)
        m_codeRuns.pop_back();
    return value;
}

// ---------------------------------------------------------------------------
// Script set-up

TzsScript* const TzdReport::ReportScriptCall = reinterpret_cast<TzsScript*>(quintptr(1));

zd::CustomDataHandler TzdReport::CustomDataReader() const
{
    if (!OnGetCustomData)
        return {};
    return [event = OnGetCustomData](TzdXMLItem* Item) { event(Item); };
}

zd::CustomDataHandler TzdReport::CustomDataWriter() const
{
    if (!OnSaveCustomData)
        return {};
    return [event = OnSaveCustomData](TzdXMLItem* Item) { event(Item); };
}

bool TzdReport::EngineRunning() const
{
    return m_engine && m_engine->BuildRunning;
}

void TzdReport::SetTerminated(bool Value)
{
    Terminated = Value;
    if (!Value)
        return;
    if (m_script)
        m_script->Terminate();
    // A dialog page that the stopped run shows ends as Cancel ends it, and
    // the run with it: the window of a stopped run must not wait for input.
    for (int i = 0; i < GetPageCount(); ++i)
        if (auto* dialog = dynamic_cast<TzdDialogPage*>(GetPageByIndex(i)))
            dialog->CancelModal();
}

void TzdReport::SetLocalValue(const plat::Variant& Value)
{
    if (m_valueVariable)
        m_valueVariable->Value = Value;
}

void TzdReport::SetSelfValue(TzdComponent* View)
{
    if (m_selfVariable)
        m_selfVariable->Value = plat::ObjectToVariant(View);
}

void TzdReport::registerScriptItems(TzdReport* ActiveReport)
{
    TzsScript* script = m_script.get();
    const bool itself = ActiveReport == this;
    for (TzdComponent* own : std::vector<TzdComponent*>(AllObjects())) {
        TzdComponent* obj = own;
        if (!itself)
            if (TzdComponent* same = ActiveReport->FindObject(own->Name()); same && same->Name() == own->Name())
                obj = same;
        obj->DesignMode = false;
        obj->PrepareForRun();
        if (auto* picture = dynamic_cast<TzdPictureView*>(obj))
            picture->PictureChanged = true;
        if (!own->IsAncestor() && !own->Name().isEmpty())
            script->AddObject(own->Name(), obj);
    }
    script->AddObject(QStringLiteral("Report"), ActiveReport);
    script->AddObject(QStringLiteral("Engine"), ActiveReport->m_engine.get());
    TzdCustomPreviewPages* pages = ActiveReport->m_activePreviewPages;
    script->AddObject(QStringLiteral("Outline"), pages ? pages->Outline() : nullptr);
    script->AddVariable(QStringLiteral("Value"), QStringLiteral("Variant"), plat::Null());
    script->AddVariable(QStringLiteral("Self"), QStringLiteral("TzdView"), plat::Null());
    // The report's names, Get and Set and the macro functions are those
    // of the report that runs: a parent template's script, compiled for
    // the report that inherits it, reads and sets that report's variables,
    // pages and rows, not those of the template's idle copy.
    script->AddParamsMethod(QStringLiteral("function Get(Name: String): Variant"),
                            [ActiveReport](plat::TObject*, const plat::TClass*, const QString&, plat::Variant& Params) {
                                return ActiveReport->scriptGet(paramAt(Params, 0).toString());
                            });
    script->AddParamsMethod(QStringLiteral("procedure Set(Name: String; Value: Variant)"),
                            [ActiveReport](plat::TObject*, const plat::TClass*, const QString&, plat::Variant& Params) {
                                ActiveReport->m_variables->SetVariables(paramAt(Params, 0).toString(),
                                                                        paramAt(Params, 1));
                                return plat::Null();
                            });
    for (const char* prototype :
         {"macrofunction IIF(Expr: Boolean; TrueValue, FalseValue: Variant): Variant",
          "macrofunction SUM(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant",
          "macrofunction AVG(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant",
          "macrofunction MIN(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant",
          "macrofunction MAX(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant",
          "macrofunction COUNT(Band: Variant = 0; Flags: Integer = 0): Variant"})
    {
        TzsMethodHelper* helper = script->AddParamsMethod(QString::fromLatin1(prototype), {});
        // The call's place is the script in which it stands, which the
        // helper is given before each call.
        helper->OnCallParams = [ActiveReport, helper](plat::TObject*, const plat::TClass*, const QString& MethodName,
                                                      plat::Variant& Params) {
            return ActiveReport->callMacroFunction(MethodName, Params, helper->Program);
        };
        // A macro receives its arguments as source text, whatever the
        // prototype's types say.
        for (int i = 0; i < helper->ParamCount(); ++i)
            helper->TzsCustomVariable::GetParam(i)->Kind = fvtVariant;
    }
    m_valueVariable = script->Find(QStringLiteral("Value"));
    m_selfVariable = script->Find(QStringLiteral("Self"));
}

bool TzdReport::CompileScript(TzdReport* ActiveReport)
{
    const bool inherits = m_parentTemplate != nullptr;
    TzsScript* parentScript = inherits ? m_parentTemplate->m_script.get() : nullptr;
    // Above this report's script is either the template's script, put there
    // by the last compile, or the host's, which the template's script gets.
    if (!inherits || m_script->Parent != parentScript)
        m_savedParentScript = m_script->Parent;
    if (inherits)
        m_parentTemplate->m_script->Parent = m_savedParentScript;
    if (!ActiveReport)
        ActiveReport = this;

    if (inherits) {
        // The host's functions reach the parent template's script as well.
        const quintptr stamp = parentScript->OwnerStamp;
        parentScript->OwnerStamp = kUserFunctionStamp;
        for (int i = 0; i < m_script->GetCount(); ++i) {
            auto* helper = dynamic_cast<TzsMethodHelper*>(m_script->GetItem(i));
            if (!helper || helper->RegisteredBy != kUserFunctionStamp)
                continue;
            parentScript->AddParamsMethod(
                helper->Syntax,
                [this](plat::TObject*, const plat::TClass*, const QString& MethodName, plat::Variant& Params) {
                    return OnUserFunction(MethodName, Params);
                },
                helper->Category, helper->Description);
        }
        parentScript->OwnerStamp = stamp;
        if (!m_parentTemplate->CompileScript(ActiveReport)) {
            AddErrors({plat::Format(resText("clScrError"),
                                    {QStringLiteral("Parent report: ") + m_parentReport + QStringLiteral(" Line: ") +
                                         parentScript->ErrorPosition,
                                     parentScript->ErrorMessage})});
            return false;
        }
    }

    m_exprCache->Clear();
    m_exprCache->ScriptLanguage = m_scriptLanguage;
    if (m_engine)
        m_engine->NotifyList.clear();

    const auto stamp = reinterpret_cast<quintptr>(ActiveReport);
    m_script->ClearItems(stamp);
    m_valueVariable = nullptr;
    m_selfVariable = nullptr;
    m_script->OwnerStamp = stamp;
    m_script->IsMainProgram = true;
    m_script->Parent = inherits ? parentScript : m_savedParentScript;
    bool compiled = false;
    try {
        registerScriptItems(ActiveReport);
        m_script->Lines.Assign(*m_scriptText);
        m_script->SyntaxType = m_scriptLanguage;
        compiled = m_script->Compile();
        if (!compiled)
            AddErrors({plat::Format(resText("clScrError"), {m_script->ErrorPosition, m_script->ErrorMessage})});
    } catch (...) {
        m_script->OwnerStamp = 0;
        throw;
    }
    m_script->OwnerStamp = 0;
    return compiled;
}

// ---------------------------------------------------------------------------
// Names and expressions

TzdDataSet* TzdReport::GetDataset(const QString& Alias) const
{
    for (int i = 0; i < m_dataSets->Count(); ++i) {
        TzdDataSetItem* item = m_dataSets->GetItem(i);
        if (item->DataSet() && item->DataSet()->UserName().compare(Alias, Qt::CaseInsensitive) == 0)
            return item->DataSet();
    }
    return nullptr;
}

QString TzdReport::AliasOfDataset(TzdDataSet* DataSet) const
{
    if (!DataSet)
        return {};
    if (m_dataSets->FindByDataSet(DataSet))
        return DataSet->UserName();
    return resText("clDSNotIncl");
}

void TzdReport::SplitDatasetField(const QString& Text, TzdDataSet*& DataSet, QString& Field) const
{
    DataSet = nullptr;
    Field.clear();
    const qsizetype at = Text.indexOf(QStringLiteral(".\""));
    if (at < 0)
        return;
    DataSet = GetDataset(Text.left(at));
    Field = Text.mid(at + 2);
    Field.chop(1); // the closing quote
}

void TzdReport::ListReportDatasets(QStringList& Names, std::vector<TzdDataSet*>& Objects, bool OnlyDB) const
{
    for (int i = 0; i < m_dataSets->Count(); ++i) {
        TzdDataSet* ds = m_dataSets->GetItem(i)->DataSet();
        if (!ds || (OnlyDB && dynamic_cast<TzdUserDataSet*>(ds)))
            continue;
        Names << ds->UserName();
        Objects.push_back(ds);
    }
}

void TzdReport::ListAvailableDatasets(QStringList& Names, std::vector<TzdDataSet*>& Objects) const
{
    if (m_engineOptions->GlobalDataSetLookup) {
        TzdGlobalDataSetList* list = zdGlobalDataSets();
        list->Lock();
        for (TzdDataSet* ds : list->items()) {
            Names << ds->UserName();
            Objects.push_back(ds);
        }
        list->Unlock();
        return;
    }
    for (int i = 0; i < m_offeredDataSets->Count(); ++i)
        if (TzdDataSet* ds = m_offeredDataSets->GetItem(i)->DataSet()) {
            Names << ds->UserName();
            Objects.push_back(ds);
        }
}

bool TzdReport::resolveVariable(const QString& Name, plat::Variant& Value)
{
    const int index = m_variables->IndexOf(Name);
    if (index < 0)
        return false;
    const plat::Variant stored = m_variables->GetItem(index)->Value();
    if (!stored.isString() || stored.toString().contains(QStringLiteral("\r\n"))) {
        Value = stored;
        return true;
    }
    // A variable met again while its own expression is evaluated names
    // itself through a cycle: one error naming it, not a recursion down to
    // the script's call limit.
    for (const QString& open : m_variablesInCalc)
        if (open.compare(Name, Qt::CaseInsensitive) == 0)
            throw plat::Exception(resText("clExprError") + QStringLiteral(" '") + stored.toString() +
                                  QStringLiteral("': circular reference to variable \"") +
                                  m_variables->GetItem(index)->Name() + u'"');
    m_variablesInCalc << Name;
    try {
        Value = Calc(stored.toString(), nullptr);
    } catch (...) {
        m_variablesInCalc.removeLast();
        throw;
    }
    m_variablesInCalc.removeLast();
    return true;
}

bool TzdReport::ResolveName(const QString& Name, plat::Variant& Value)
{
    Value = plat::Null();
    TzdDataSet* ds = nullptr;
    QString field;
    SplitDatasetField(Name, ds, field);
    if (ds && !field.isEmpty()) {
        Value = ds->GetValue(field);
        if (m_engineOptions->ConvertNulls && Value.isNull()) {
            switch (int(ds->GetFieldType(field))) {
            case fftNumeric:
            case 3: // date and time
                Value = plat::Variant(0);
                break;
            case fftString:
                Value = plat::Variant(QString());
                break;
            case fftBoolean:
                Value = plat::Variant(false);
                break;
            default:
                break;
            }
        }
        return true;
    }

    for (const QString& system : m_systemVariableNames) {
        if (system.compare(Name, Qt::CaseInsensitive) != 0)
            continue;
        const QString key = system.toUpper();
        TzdCustomPreviewPages* pages = m_activePreviewPages;
        if (key == QLatin1String("DATE"))
            Value = plat::Variant::fromDate(m_engine ? double(m_engine->StartDate) : 0.0);
        else if (key == QLatin1String("TIME"))
            Value = plat::Variant::fromDate(m_engine ? double(m_engine->StartTime) : 0.0);
        else if (key == QLatin1String("PAGE"))
            Value = plat::Variant(pages ? pages->LogicalPageNumber() : 0);
        else if (key == QLatin1String("PAGE#"))
            Value = plat::Variant(pages ? pages->CurPageIndex + 1 : 0);
        else if (key == QLatin1String("TOTALPAGES"))
            Value = plat::Variant(pages ? pages->LogicalPageTotal() : 0);
        else if (key == QLatin1String("TOTALPAGES#"))
            Value = plat::Variant(m_engine ? m_engine->TotalPages : 0);
        else if (key == QLatin1String("LINE"))
            Value = plat::Variant(m_engine ? m_engine->CurLine : 0);
        else if (key == QLatin1String("LINE#"))
            Value = plat::Variant(m_engine ? m_engine->CurLineThrough : 0);
        else if (key == QLatin1String("COPYNAME#")) {
            TzdVariables* globals = zdGlobalVariables();
            const int index = globals->IndexOf(QStringLiteral("CopyName0"));
            Value = index < 0 ? plat::Null() : globals->GetItem(index)->Value();
        }
        return true;
    }

    plat::Variant host;
    OnGetValue(Name, host);
    OnNewGetValue(this, Name, host);
    if (!host.isEmpty()) {
        Value = host;
        return true;
    }

    if (resolveVariable(Name, Value))
        return true;

    TzdVariables* globals = zdGlobalVariables();
    if (const int index = globals->IndexOf(Name); index >= 0) {
        Value = globals->GetItem(index)->Value();
        return true;
    }

    // The script's items, then those of the parent template's script that
    // the script of a report that inherits runs with.
    for (const TzdReport* r = this; r; r = r->m_parentTemplate.get()) {
        if (TzsCustomVariable* item = r->m_script->FindLocal(Name)) {
            if (!dynamic_cast<TzsProcVariable*>(item) && !dynamic_cast<TzsMethodHelper*>(item)) {
                Value = item->GetValue();
                return true;
            }
            break;
        }
    }
    Value = plat::Null();
    return false;
}

bool TzdReport::functionDeclares(const TzsScript* Program, const QString& Name) const
{
    if (Program == ReportScriptCall)
        return false;
    for (const TzsScript* s = Program; s && s != m_script.get(); s = s->Parent)
        if (s->FindLocal(Name))
            return true;
    return false;
}

plat::Variant TzdReport::Calc(const QString& Expression, TzsScript* AScript)
{
    return calc(Expression, AScript, false);
}

plat::Variant TzdReport::calc(const QString& Expression, TzsScript* AScript, bool InCode)
{
    plat::Variant value = plat::Null();
    const bool fromScript = AScript == ReportScriptCall;
    QString error;
    bool atRun = false;
    // A name the running function declares (a parameter, a local) is the
    // function's own, as in its code: a report variable, a system variable
    // or a global of the same name lies outside it. In the script's own
    // code every name it sees there is its own: its globals and the
    // objects it was given as well.
    const QString name = Expression.trimmed();
    const bool functionsOwn = InCode ? !name.isEmpty() && AScript->Find(name)
                                     : !fromScript && functionDeclares(AScript, name);
    try {
        if (!functionsOwn && ResolveName(Expression, value))
            return value;
    } catch (const plat::Exception& e) {
        // A variable's expression failed (or named itself): reported below
        // by the outermost evaluation.
        if (!m_variablesInCalc.isEmpty())
            throw;
        error = e.message();
    }
    if (error.isEmpty()) {
        TzsScript* script = (!AScript || fromScript) ? m_script.get() : AScript;
        value = m_exprCache->Calc(Expression, error, script, &atRun, InCode);
        if (error.isEmpty())
            return value;
    }
    if (m_engineOptions->IgnoreDevByZero && error == QLatin1String("Floating point division by zero"))
        return value;
    if (fromScript)
        throw plat::Exception(resText("clErrorInExp") + error);
    // An expression inside another one (a variable's) raises its text as it
    // is: the outermost one names the object and enters it once.
    if (!m_variablesInCalc.isEmpty())
        throw plat::Exception(error);
    // A compile error names the expression already.
    if (atRun)
        RaiseExpressionError(Expression, error);
    if (!EvaluatedObjectName.isEmpty())
        error = EvaluatedObjectName + QStringLiteral(": ") + error;
    AddErrors({error});
    throw plat::Exception(error);
}

void TzdReport::RaiseExpressionError(const QString& Expression, const QString& Message)
{
    QString error = resText("clExprError") + QStringLiteral(" '") + Expression + QStringLiteral("': ") + Message;
    if (!EvaluatedObjectName.isEmpty())
        error = EvaluatedObjectName + QStringLiteral(": ") + error;
    AddErrors({error});
    throw plat::Exception(error);
}

plat::Variant TzdReport::scriptGet(const QString& Name)
{
    plat::Variant value;
    if (ResolveName(Name, value))
        return value;
    const QString head = Name.section(u'(', 0, 0).trimmed().toUpper();
    if (head == QLatin1String("SUM") || head == QLatin1String("MIN") || head == QLatin1String("MAX") ||
        head == QLatin1String("AVG") || head == QLatin1String("COUNT"))
        return Calc(Name, nullptr);
    AddErrors({resText("clUnknownVar") + u' ' + Name});
    return plat::Null();
}

plat::Variant TzdReport::callMacroFunction(const QString& MethodName, plat::Variant& Params, TzsScript* Place)
{
    // A call in the script's own code (its main block, a function) reads
    // its arguments as that code reads its names there; a call in a report
    // expression reads them as the expression does, the report's names
    // first, in the function that runs.
    TzsScript* code = m_exprCache->CodePlace(Place);
    TzsScript* running = m_script->RunningProgram();
    const auto evaluate = [&](const QString& Text) { return code ? calc(Text, code, true) : Calc(Text, running); };
    // Every argument text is taken before any is evaluated: an argument
    // that calls the same function again (an IIF in an IIF's condition,
    // or in a function that the condition calls) is handed its own texts
    // in the parameters this call was handed.
    const QString texts[3] = {argumentText(paramAt(Params, 0)), argumentText(paramAt(Params, 1)),
                              argumentText(paramAt(Params, 2))};
    const QString name = MethodName.toUpper();
    plat::Variant result = plat::Null();
    if (name == QLatin1String("IIF")) {
        try {
            const plat::Variant condition = evaluate(texts[0]);
            const bool yes = condition.isString() ? false : (!condition.isNull() && !condition.isEmpty() &&
                                                              condition.toBoolean());
            result = evaluate(texts[yes ? 1 : 2]);
        } catch (const plat::Exception&) {
        }
        return result;
    }
    // Band and Flags: evaluated when given, 0 when left out; Band is an
    // object reference (a band's name gives the band).
    const auto argument = [&](const QString& Text) -> plat::Variant {
        const QString text = Text.trimmed();
        if (text.isEmpty())
            return plat::Variant(0);
        const plat::Variant v = evaluate(text);
        return v.isNull() || v.isEmpty() ? plat::Variant(0) : v;
    };
    const bool count = name == QLatin1String("COUNT");
    const int first = count ? 0 : 1;
    const plat::Variant band = argument(texts[first]);
    const int flags = argument(texts[first + 1]).toInteger();
    if (!m_engine)
        return result;
    TzdBand* bandObject = nullptr;
    if (plat::VarIsOrdinal(band) && plat::IsLiveObjectHandle(quint32(band.toInt64())))
        bandObject = dynamic_cast<TzdBand*>(plat::VariantToObject(band));
    return m_engine->EvaluateAggregate(name, count ? QString() : texts[0], bandObject, flags);
}

// ---------------------------------------------------------------------------
// Script events

// A preparation the user has stopped runs no more of the engine's handlers:
// a stop that came between two of them (Escape while the engine built a
// page) would otherwise be lost as the next handler began, and one that
// never ends would run on.
bool TzdReport::engineHandlerMayRun(bool Force) const
{
    return Force || (EngineRunning() && !Terminated);
}

void TzdReport::RunScriptEvent(TzdComponent* Sender, const QString& HandlerName, bool Force)
{
    if (!engineHandlerMayRun(Force) || HandlerName.isEmpty())
        return;
    m_script->CallFunction(HandlerName, plat::VarArrayOf({plat::ObjectToVariant(Sender)}), true);
}

void TzdReport::RunScriptEventWithParams(const QString& HandlerName, plat::Variant& Params, bool Force)
{
    if (!engineHandlerMayRun(Force) || HandlerName.isEmpty())
        return;
    m_script->CallFunctionVar(HandlerName, Params, true);
}

void TzdReport::FireBeforePrint(TzdReportComponent* Sender)
{
    OnBeforePrint(Sender);
    RunScriptEvent(Sender, Sender->OnBeforePrint);
}

void TzdReport::FireAfterPrint(TzdReportComponent* Sender)
{
    OnAfterPrint(Sender);
    RunScriptEvent(Sender, Sender->OnAfterPrint);
}

void TzdReport::FirePreviewClick(TzdView* Sender, plat::TMouseButton Button, plat::TShiftState Shift, bool& Modified,
                                 bool DblClick, bool EndedDrag)
{
    plat::Variant params = plat::VarArrayOf({plat::ObjectToVariant(Sender), plat::Variant(int(Button)),
                                             plat::Variant(int(Shift.mask())), plat::Variant(Modified)});
    if (DblClick)
        RunScriptEventWithParams(Sender->OnPreviewDblClick, params, true);
    else if (!EndedDrag)
        RunScriptEventWithParams(Sender->OnPreviewClick, params, true);
    Modified = plat::VarArrayGet(params, {3}).toBoolean();
    if (DblClick)
        OnDblClickObject(Sender, Button, Shift, Modified);
    else if (!EndedDrag)
        OnClickObject(Sender, Button, Shift, Modified);
}

void TzdReport::FireMouseEnter(TzdView* Sender, bool& Refresh)
{
    Sender->MouseEnter(Sender, Refresh);
    OnMouseEnter(Sender);
    if (Sender->OnMouseEnter.isEmpty())
        return;
    plat::Variant params = plat::VarArrayOf({plat::ObjectToVariant(Sender), plat::Variant(Refresh)});
    RunScriptEventWithParams(Sender->OnMouseEnter, params, true);
    Refresh = plat::VarArrayGet(params, {1}).toBoolean();
}

void TzdReport::FireMouseLeave(TzdView* Sender, bool& Refresh)
{
    Sender->MouseLeave(Sender, Refresh);
    OnMouseLeave(Sender);
    if (Sender->OnMouseLeave.isEmpty())
        return;
    plat::Variant params = plat::VarArrayOf({plat::ObjectToVariant(Sender), plat::Variant(Refresh)});
    RunScriptEventWithParams(Sender->OnMouseLeave, params, true);
    Refresh = plat::VarArrayGet(params, {1}).toBoolean();
}

void TzdReport::FireMouseUp(TzdView* Sender, int X, int Y, plat::TMouseButton Button, plat::TShiftState Shift,
                            bool& Modified)
{
    if (Sender->OnMouseUp.isEmpty())
        return;
    plat::Variant params = plat::VarArrayOf({plat::ObjectToVariant(Sender), plat::Variant(X), plat::Variant(Y),
                                             plat::Variant(int(Button)), plat::Variant(int(Shift.mask())),
                                             plat::Variant(this->Modified)});
    RunScriptEventWithParams(Sender->OnMouseUp, params, true);
    Modified = plat::VarArrayGet(params, {5}).toBoolean();
}

// ---------------------------------------------------------------------------
// Progress

bool TzdReport::progressWindowUsed(TzdProgressType ProgressType) const
{
    return ShowProgress && (OldStyleProgress || ProgressType != ptRunning) && zdReportWindows();
}

void TzdReport::BeginProgress(TzdProgressType ProgressType)
{
    if (m_engineOptions->ThreadSafeMode)
        return;
    OnProgressStart(this, ProgressType, 0);
    if (progressWindowUsed(ProgressType)) {
        if (m_progressWindowOpen)
            zdReportWindows()->CloseProgress();
        zdReportWindows()->OpenProgress(this);
        m_progressWindowOpen = true;
    }
    if (m_preview && ProgressType == ptRunning)
        m_preview->PrepareStarted(this, ProgressType, 0);
    processMessages();
}

void TzdReport::StepProgress(TzdProgressType ProgressType, int Progress)
{
    if (m_engineOptions->ThreadSafeMode)
        return;
    OnProgress(this, ProgressType, Progress);
    if (m_progressWindowOpen && zdReportWindows()) {
        if (progressWindowUsed(ProgressType)) {
            const char* key = ProgressType == ptExporting  ? "prExporting"
                              : ProgressType == ptPrinting ? "prPrinting"
                              : (m_engine && m_engine->FinalPass) ? "prRunning"
                                                                   : "prRunningFirst";
            zdReportWindows()->SetProgressMessage(plat::Format(resText(key), {Progress}));
        }
        // Also the window a long script opened (scriptBusy) cancels.
        if (zdReportWindows()->ProgressCancelled())
            SetTerminated(true);
    }
    if (m_preview && ProgressType == ptRunning)
        m_preview->PageAdded(this, ProgressType, Progress - 1);
    processMessages();
}

void TzdReport::EndProgress(TzdProgressType ProgressType)
{
    if (m_engineOptions->ThreadSafeMode)
        return;
    OnProgressStop(this, ProgressType, 0);
    if (m_progressWindowOpen && zdReportWindows()) {
        zdReportWindows()->CloseProgress();
        m_progressWindowOpen = false;
    }
    if (m_preview && ProgressType == ptRunning) {
        m_previewToldByScript = false;
        m_preview->PrepareFinished(this, ProgressType, 0);
    }
    processMessages();
}

// Scripts run on the window's thread: one that runs long is asked now and
// then (TzsScript::OnBusy) to let the windows answer, so that Escape in the
// preview and the progress window's Cancel terminate it as they stop the
// engine. Only while preparing or with the progress window open, where the
// windows expect the report to be busy and guard their commands.
void TzdReport::scriptBusy()
{
    if (m_engineOptions->ThreadSafeMode || !(m_preparing || m_progressWindowOpen) || !zdReportWindows())
        return;
    constexpr qint64 kQuietScriptMs = 1000; // a script this long gets a way out
    const qint64 now = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
    if (m_scriptBusySince < 0)
        m_scriptBusySince = now;
    if (m_preview && !EngineRunning() && !m_previewToldByScript) {
        // The main block runs before the engine tells the preview: until it
        // knows, Escape would close the window instead of cancelling.
        m_previewToldByScript = true;
        m_preview->PrepareStarted(this, ptRunning, 0);
    } else if (!m_preview && !m_progressWindowOpen && now - m_scriptBusySince >= kQuietScriptMs) {
        // Nothing on screen could cancel (printing from the report list).
        zdReportWindows()->OpenProgress(this);
        zdReportWindows()->SetProgressMessage(plat::Format(resText("prRunningFirst"), {0}));
        m_progressWindowOpen = true;
    }
    processMessages();
    if (m_progressWindowOpen && zdReportWindows()->ProgressCancelled())
        SetTerminated(true);
}

// What scriptBusy opened for a preparation that the engine did not finish.
void TzdReport::endScriptProgress()
{
    if (m_previewToldByScript && m_preview)
        m_preview->PrepareFinished(this, ptRunning, 0);
    m_previewToldByScript = false;
    if (m_progressWindowOpen && zdReportWindows()) {
        zdReportWindows()->CloseProgress();
        m_progressWindowOpen = false;
    }
    m_scriptBusySince = -1;
}

void TzdReport::ShowProgressText(const QString& Text, bool SecondPanel)
{
    if (m_engineOptions->ThreadSafeMode)
        return;
    if (OldStyleProgress && EngineRunning() && ShowProgress && m_progressWindowOpen && zdReportWindows())
        zdReportWindows()->SetProgressMessage(Text);
    if (PreviewWindow && zdReportWindows())
        zdReportWindows()->SetPreviewMessage(PreviewWindow, Text, SecondPanel);
    processMessages();
}

void TzdReport::ApplyPrinterOption()
{
    TzdPrinterLink* link = zdPrinterLink();
    if (!link)
        return;
    const int index = link->IndexOf(m_printOptions->Printer);
    if (index >= 0)
        link->SetPrinterIndex(index);
}

// ---------------------------------------------------------------------------
// Preparation

bool TzdReport::checkDatasets()
{
    for (int i = 0; i < m_dataSets->Count(); ++i) {
        TzdDataSetItem* item = m_dataSets->GetItem(i);
        if (!item->DataSet())
            AddErrors({plat::Format(resText("clDSNotExist"), {item->DataSetName()})});
    }
    return m_errorList.isEmpty();
}

bool TzdReport::runPreparation()
{
    bool result = false;
    // A long picture decoding (a picture of a record, one a script loads)
    // lets the windows answer as a long script does, so that Cancel stops
    // it; not from inside an event those windows are handling.
    const plat::ScopedDecodingHook decoding([this] {
        if (!plat::Application().InProcessMessages())
            scriptBusy();
        return !Terminated;
    });
    try {
        OnBeginDoc(this);
        if (CompileScript(nullptr)) {
            OnAfterScriptCompile(this);
            TzsStatement* main = m_script->MainBlock();
            if (main && main->Count() > 0 && !Terminated)
                m_script->Execute();
            if (!Terminated && m_engine) {
                // Whatever a run leaves in the engine starts afresh.
                m_engine->SecondScriptCall = false;
                m_engine->FinalPass = false;
                EvaluatedObjectName.clear();
                result = m_engine->Run(true, false, nullptr);
            }
            if (result)
                OnEndDoc(this);
            else if (PreviewWindow && zdReportWindows()) {
                endScriptProgress(); // the preview would refuse to close while preparing
                zdReportWindows()->ClosePreviewWindow(PreviewWindow);
                PreviewWindow = nullptr;
            }
        }
    } catch (const plat::Exception& e) {
        QString message = plat::ErrorText(e);
        if (!m_script->ErrorPosition.isEmpty())
            message += u' ' + m_script->ErrorPosition;
        AddErrors({message});
        result = false;
    }
    return result;
}

bool TzdReport::Prepare(bool ClearLastReport)
{
    // Progress steps and long scripts let events run: a second preparation
    // must not start inside the first.
    if (EngineRunning() || m_preparing)
        return false;
    m_preparing = true;
    m_scriptBusySince = -1;
    struct PreparingScope {
        TzdReport& report;
        ~PreparingScope()
        {
            report.endScriptProgress();
            report.m_preparing = false;
        }
    } preparing{*this};
    if (ClearLastReport && m_activePreviewPages)
        m_activePreviewPages->Clear();
    if (m_preview)
        m_preview->AttachReport(this, m_activePreviewPages);
    m_errorList.clear();
    Terminated = false;
    m_variablesInCalc.clear();
    bool result = false;
    if (checkDatasets()) {
        // The script and the engine may change the template: a copy taken
        // here puts it back afterwards.
        std::unique_ptr<plat::TStream> copy;
        QString copyFile;
        QString password;
        int splicing = 0;
        if (m_engineOptions->DestroyForms) {
            password = m_reportOptions->Password;
            m_reportOptions->Password.clear();
            if (m_engineOptions->UseFileCache) {
                copyFile = zdCreateTempFileIn(m_engineOptions->TempDir);
                copy = std::make_unique<plat::TFileStream>(copyFile, plat::fmOpenReadWrite);
            } else {
                copy = std::make_unique<plat::TMemoryStream>();
            }
            splicing = m_printOptions->SplicingLine;
            try {
                SaveToStream(*copy, true, false);
            } catch (...) {
                m_reportOptions->Password = password;
                copy.reset();
                if (!copyFile.isEmpty())
                    QFile::remove(copyFile);
                throw;
            }
        }
        result = runPreparation();
        if (copy) {
            const QStringList errors = m_errorList;
            copy->SetPosition(0);
            const TzdDuplexMode duplex = m_printOptions->Duplex;
            ReloadingTemplate = true;
            try {
                LoadFromStream(*copy);
            } catch (const plat::Exception& e) {
                m_errorList = errors;
                AddErrors({plat::ErrorText(e)});
            }
            ReloadingTemplate = false;
            m_reportOptions->Password = password;
            m_printOptions->SplicingLine = splicing;
            m_printOptions->Duplex = duplex;
            copy.reset();
            if (!copyFile.isEmpty())
                QFile::remove(copyFile);
            const QStringList afterReload = m_errorList;
            m_errorList = errors;
            for (const QString& e : afterReload)
                if (!errors.contains(e))
                    AddErrors({e});
        }
    }
    if (!m_errorList.isEmpty()) {
        result = false;
        reportErrors();
    }
    return result;
}

bool TzdReport::PrepareSinglePage(TzdPage* Page)
{
    if (!m_engine || EngineRunning())
        return false;
    return m_engine->Run(false, false, Page);
}

void TzdReport::AttachPreviewPages(TzdCustomPreviewPages* PreviewPages)
{
    m_activePreviewPages = PreviewPages;
    if (m_engine)
        m_engine->ActivePreviewPages = PreviewPages;
    if (PreviewPages)
        PreviewPages->Engine = m_engine.get();
}

bool TzdReport::PrintPrepared()
{
    return m_activePreviewPages ? m_activePreviewPages->Print() : false;
}

// ---------------------------------------------------------------------------
// Showing and designing

void TzdReport::ShowReport(bool ClearLastReport)
{
    if (EngineRunning() || m_preparing)
        return;
    if (ClearLastReport && m_activePreviewPages)
        m_activePreviewPages->Clear();
    if (!m_prepareTimer) {
        m_prepareTimer = std::make_unique<QTimer>();
        m_prepareTimer->setSingleShot(true);
        m_prepareTimer->setInterval(50);
        QObject::connect(m_prepareTimer.get(), &QTimer::timeout, [this] { PrepareOnTimer(); });
    }
    if (OldStyleProgress && TzsScript::callDepth() > 0 && QCoreApplication::instance()) {
        // Asked from a script procedure (a click handler): preparing would
        // compile the script anew under it, so the timer prepares and shows
        // once the procedure is done.
        m_showOnTimer = true;
        m_prepareTimer->start();
    } else if (!OldStyleProgress) {
        // The preview shows at once; the timer's first tick prepares inside
        // its message loop, and pages appear as the engine adds them.
        m_prepareTimer->start();
        ShowPrepared();
        // Without an event loop no tick would come: prepare now.
        if (!QCoreApplication::instance() && PrepareTimerEnabled())
            PrepareOnTimer();
    } else if (Prepare(false)) {
        ShowPrepared();
    }
}

bool TzdReport::PrepareTimerEnabled() const
{
    return m_prepareTimer && m_prepareTimer->isActive();
}

void TzdReport::PrepareOnTimer()
{
    // A script procedure that asked for the report (Report.ShowReport) and
    // then waits in a loop of its own (a modal form, a message) is still
    // running: preparing now would compile the script anew under it. The
    // timer ticks again until the procedure is done.
    if (TzsScript::callDepth() > 0) {
        if (m_prepareTimer)
            m_prepareTimer->start();
        return;
    }
    if (m_prepareTimer)
        m_prepareTimer->stop();
    if (std::exchange(m_showOnTimer, false)) {
        if (Prepare(false))
            ShowPrepared();
        return;
    }
    Prepare(false);
}

void TzdReport::ShowPrepared()
{
    PreviewWindow = nullptr;
    if (m_preview) {
        m_preview->AttachReport(this, m_activePreviewPages);
        return;
    }
    TzdReportWindows* windows = zdReportWindows();
    if (!windows)
        return;
    TzdCustomPreview* control = nullptr;
    plat::TComponent* window = windows->CreatePreviewWindow(this, m_activePreviewPages, control);
    if (!window)
        return;
    m_preview = control;
    if (control) {
        control->Report = this;
        control->ActivePreviewPages = m_activePreviewPages;
    }
    PreviewWindow = window;
    OnPreview(this);
    const bool modal = m_previewOptions->Modal;
    // A modal window runs the preparation of the timer inside its loop.
    windows->ShowPreviewWindow(window, modal, m_previewOptions->Maximized, m_previewOptions->MDIChild);
    if (modal) {
        PreviewWindow = nullptr;
        m_preview = nullptr;
        dropPendingPreparation();
    }
}

// A preview closed before the timer's preparation began takes that
// preparation with it: nothing would show its pages, and a script that never
// ends would run with no window left to stop it.
void TzdReport::dropPendingPreparation()
{
    if (m_prepareTimer && !m_showOnTimer)
        m_prepareTimer->stop();
}

void TzdReport::SetPreview(TzdCustomPreview* Value)
{
    if (m_preview && m_preview != Value) {
        TzdCustomPreview* const old = std::exchange(m_preview, nullptr);
        old->Report = nullptr;
        old->ActivePreviewPages = nullptr;
        const bool ownWindowGone = std::exchange(PreviewWindow, nullptr) && !Value;
        // Another control shows the report from now on: the old one lets go
        // of its pages (it would show them stale while they are rebuilt, and
        // keep them past the report). Without one, it keeps showing them
        // (a detail page is built away from the preview that shows it).
        if (Value)
            old->CloseTabsOf(m_ownPreviewPages.get());
        // A control of the host's may go while its report goes on (a
        // script frees it); the report's own window takes its preparation.
        if (ownWindowGone)
            dropPendingPreparation();
    }
    m_preview = Value;
    if (Value) {
        Value->AttachReport(this, m_activePreviewPages);
        Value->Report = this;
        Value->ActivePreviewPages = m_activePreviewPages;
        PreviewWindow = Value->PreviewForm;
    }
}

void TzdReport::Design(bool Modal, bool MDIChild)
{
    // The designer changes the template the engine is reading.
    if (OpenDesigner || !zdDesignerClass || EngineRunning() || m_preparing)
        return;
    m_script->ClearItems(reinterpret_cast<quintptr>(this));
    m_valueVariable = nullptr;
    m_selfVariable = nullptr;
    for (int i = 0; i < m_dataSets->Count(); ++i)
        if (auto* db = dynamic_cast<TzdCustomDBDataSet*>(m_dataSets->GetItem(i)->DataSet())) {
            db->SetDesigning(true);
            db->PrepareForRun();
        }
    Modified = false;
    OpenDesigner = zdDesignerClass(nullptr, this, false);
    TzdReportWindows* windows = zdReportWindows();
    if (Modal) {
        std::unique_ptr<TzdCustomDesigner> designer(OpenDesigner);
        if (windows)
            windows->ShowDesigner(designer.get(), true, MDIChild);
        OpenDesigner = nullptr;
        designer.reset();
        processMessages();
    } else if (windows) {
        windows->ShowDesigner(OpenDesigner, false, MDIChild);
    }
}

bool TzdReport::EditPreparedPage()
{
    if (OpenDesigner || !zdDesignerClass)
        return false;
    std::unique_ptr<TzdCustomDesigner> designer(zdDesignerClass(nullptr, this, true));
    OpenDesigner = designer.get();
    if (TzdReportWindows* windows = zdReportWindows())
        windows->ShowDesigner(designer.get(), true, false);
    OpenDesigner = nullptr;
    return Modified;
}
