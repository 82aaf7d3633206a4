#pragma once
// The script object: source text and language, a table of named items, the
// compiled statement tree and the state of the last compile and run. A
// procedure's body is a script of its own whose Parent is the declaring
// script; a lookup that fails in a script goes on in its Parent.

#include "Objects.h"
#include "StringList.h"
#include "Variant.h"
#include "zs_iinterpreter.h"
#include "zs_items.h"

#include <QHash>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class TzsStatement;
class TzsClassVariable;

using TzsGetUnitEvent = std::function<void(TzsScript* Sender, const QString& UnitName, QString& UnitText)>;
using TzsRunLineEvent = std::function<void(TzsScript* Sender, const QString& UnitName, const QString& SourcePos)>;

class TzsScript : public plat::TComponent, public zs::CompileHost {
    PLAT_CLASS(TzsScript, plat::TComponent)
public:
    explicit TzsScript(plat::TComponent* AOwner = nullptr);
    ~TzsScript() override;

    // ---- items
    void Add(const QString& name, zs::Object* item);
    void Remove(zs::Object* item);
    int GetCount() const
    {
        settle();
        return int(m_table.size());
    }
    zs::Object* GetItem(int index) const
    {
        settle();
        return m_table[size_t(index)].object;
    }
    const QString& GetItemName(int index) const
    {
        settle();
        return m_table[size_t(index)].name;
    }
    TzsCustomVariable* FindLocal(const QString& name) const;
    TzsCustomVariable* Find(const QString& name) const;
    TzsClassVariable* FindClass(const QString& name) const;
    void Clear();
    void RemoveItems(quintptr owner);
    void ClearItems(quintptr owner);

    // ---- running
    bool Compile();
    void Execute();
    void Terminate();
    plat::Variant CallFunction(const QString& name, const plat::Variant& params, bool searchParents = false);
    plat::Variant CallFunctionVar(const QString& name, plat::Variant& params, bool searchParents = false);
    plat::Variant Evaluate(const QString& expression);
    void SetVariable(const QString& name, const plat::Variant& value);
    void RunLine(const QString& unitName, const QString& sourcePos);
    void AddCodeLine(const QString& unitName, const QString& sourcePos);
    bool IsExecutableLine(int line, const QString& unitName = {}) const;

    // ---- registration
    virtual TzsCustomVariable* AddType(const QString& typeName, TzsVarType kind);
    virtual TzsClassVariable* AddClass(const plat::TClass* aClass, const QString& ancestor);
    // Our own: a host class that scripts know by another name (TPNGObject
    // for the PNG picture class). Objects of the class, which name their
    // host class, find the item under either name.
    TzsClassVariable* AddClassNamed(const plat::TClass* aClass, const QString& scriptName, const QString& ancestor);
    // Our own: the name under which scripts know the host class.
    QString ScriptClassName(const plat::TClass* aClass) const;
    // Our own: the class item of the host class, or of its nearest ancestor
    // that scripts know (an object of a class no module registers is used
    // through what its ancestors offer); nullptr when none is known.
    TzsClassVariable* FindClassOf(const plat::TClass* aClass) const;
    virtual void AddConst(const QString& name, const QString& typeName, const plat::Variant& value);
    virtual void AddEnum(const QString& typeName, const QString& names);
    virtual void AddEnumSet(const QString& typeName, const QString& names);
    virtual void AddForm(plat::TComponent* form);
    virtual void AddContainer(plat::TComponent* component) { AddForm(component); }
    virtual TzsMethodHelper* AddMethod(const QString& syntax, const TzsCallMethodEvent& callEvent,
                                       const QString& category = {}, const QString& description = {});
    virtual TzsMethodHelper* AddParamsMethod(const QString& syntax, const TzsCallMethodParamsEvent& callEvent,
                                             const QString& category = {}, const QString& description = {});
    virtual void AddObject(const QString& name, plat::TObject* obj);
    virtual void AddVariable(const QString& name, const QString& typeName, const plat::Variant& value);
    virtual void AddRTTI();
    virtual void RemoveRTTI();

    // ---- state
    plat::TStringList Lines;
    QString SyntaxType = QStringLiteral("PascalScript");
    TzsScript* Parent = nullptr;
    TzsStatement* MainBlock() const { return m_mainBlock.get(); }
    QString CurrentPosition() const { return m_currentPos ? *m_currentPos : QString(); }
    void setCurrentPosition(const QString* pos) { m_currentPos = pos; }
    // Per unit name ("" for the main text): the lines on which statements begin.
    std::map<QString, std::set<int>> UnitLineLists;
    quintptr OwnerStamp = 0;

    bool Running = false;
    bool TerminateRequested = false;
    bool ExitRequested = false;
    bool BreakRequested = false;
    bool ContinueRequested = false;
    bool IsMainProgram = false;
    // The body (local program) of the innermost procedure now running that
    // belongs to this script's program: declared in this script, in one of
    // its procedures, or in a script it lies in. Whoever called it: the
    // main block, the host (an event handler, a dialog control's handler)
    // or a host's expression. Bodies of expression wrappers never count.
    // nullptr when none runs.
    TzsScript* RunningProgram() const;
    // Our own: this script holds a host's wrapper functions around
    // expressions (the report's expression cache, Evaluate's script): they
    // run inside the program's procedures without being one of them.
    bool WrapsExpressions = false;
    // The name under which a wrapper function of such a script keeps its
    // result; the wrapper's text assigns the expression to it.
    static QString WrapperResultName() { return QStringLiteral("zsWrapperResult"); }

    bool LateClassBinding = false;
    bool ModulesAdded = false;
    bool EvaluateFailed = false;

    TzsGetUnitEvent OnGetILUnit;
    TzsRunLineEvent OnRunLine;
    TzsGetVariableValueEvent OnGetVarValue;

    // Our own: called now and then while a program runs (from between its
    // blocks, about every 50 ms), so that the host can keep its windows
    // answering and stop a program that never ends with Terminate. The
    // first script up the Parent chain that has one is asked.
    std::function<void(TzsScript* Sender)> OnBusy;
    // Our own: counted at every block run; the clock is read only now and then.
    void CountBlock()
    {
        if ((++m_blocksRun & kBlocksPerBusyCheck) == 0)
            checkBusy();
    }
    // Our own: a call from the host starts a run; OnBusy comes only once a
    // run has gone on for a while.
    void StartBusyClock();
    // Our own: true when this script or one it lies in is being terminated.
    bool Terminating() const;

    // Our own: the first script up the Parent chain that runs as the main
    // program; nullptr when none does.
    TzsScript* MainProgram();
    // Our own: depth of nested procedure calls now running in this process.
    static int& callDepth();
    // Our own: the bodies (local programs) of the procedures now running in
    // this process, the innermost last, whoever called them: a main block,
    // the host, or another script's function (a report's expression, which
    // runs while the report's script is no main program).
    static std::vector<TzsScript*>& runningBodies();

private:
    struct Entry {
        QString key; // folded name
        QString name;
        zs::Object* object;
    };
    void insertEntry(const QString& name, zs::Object* object);
    // Puts the entries added since into the table, in order.
    void settle() const;
    void freeEntryAt(size_t index);
    void addEnumValues(const QString& typeName, const QString& names, bool asSet);
    void checkBusy();
    TzsScript* busyHost();

    static constexpr quint32 kBlocksPerBusyCheck = 63; // a mask: every 64th block

    // The items in the order of their folded names, the newest of a name
    // first. Items are added in runs (a report adds every object it has):
    // they wait in m_added, found through m_newest, and join the table in
    // one merge when it is next walked.
    mutable std::vector<Entry> m_table;
    mutable std::vector<Entry> m_added;
    mutable QHash<QString, size_t> m_newest; // folded name -> the newest in m_added
    // Host class names of classes registered under another name, folded,
    // with the script's name of each.
    std::vector<std::pair<QString, QString>> m_classAliases;
    std::unique_ptr<TzsStatement> m_mainBlock;
    const QString* m_currentPos = nullptr;
    quint32 m_blocksRun = 0;
    qint64 m_lastBusy = 0; // on the script that has OnBusy: when it was last called, in ms
};
