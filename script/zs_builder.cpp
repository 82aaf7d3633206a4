/*
 * Turns the parser's intermediate XML program into the script's executable statements, variables,
 * expressions and designators. buildProgram calls buildItems, which first declares every procedure
 * and function of a scope and then builds each element into that scope's main block, so a call may
 * come before its body. Statements, expressions and designators are built recursively, and every
 * element entered moves ElementPosition, which is the position reported when a plat::Exception
 * stops the build. BuildProgram catches that exception and stores its message, the position and
 * the current unit on the script. buildLateDesignator rebuilds a designator that was put off until
 * run time, once its values are known.
 */
#include "zs_builder.h"

#include "Exceptions.h"
#include "Handles.h"
#include "Objects.h"
#include "zs_automation.h"
#include "zs_dsgn.h"
#include "zs_expr.h"
#include "zs_iilparser.h"
#include "zs_iinterpreter.h"
#include "zs_limits.h"
#include "zs_proto.h"
#include "zs_script.h"
#include "zs_stmts.h"
#include "zs_xml.h"

#include <atomic>
#include <memory>
#include <vector>

using plat::Variant;
using zs::Msg;

namespace zs {
namespace {

// New appends the class's Create member after the class name; Delete appends TObject's Free after
// the chain and needs the last item to be an object, a Variant or a constructor.
enum class DesignatorKind { Plain, New, Delete };

// Element names are compared in lower case, so the case of a tag in the intermediate program does
// not matter.
QString lower(const QString& s)
{
    return s.toLower();
}

// The message carries no position; BuildProgram reads the position from Builder::ElementPosition
// when it catches the exception.
[[noreturn]] void fail(Msg id)
{
    throw plat::Exception(zs::message(id));
}

// Messages that end in a blank take the name in single quotes.
[[noreturn]] void failNamed(Msg id, const QString& name)
{
    throw plat::Exception(zs::message(id) + u'\'' + name + u'\'');
}

// Holds the state of one build. The main script owns classes, implicit variables and code lines;
// parser is null for a late designator, and runtime turns an object reference that cannot be
// resolved into a thrown access violation instead of a deferred designator.
class Builder {
public:
    Builder(TzsScript& main, TzsILParser* parser, bool runtime)
        : m_main(main), m_parser(parser), m_runtime(runtime)
    {
        // Without a parser, DeclarationsRequired keeps its default of true and case statements do
        // not consume break.
        if (parser) {
            DeclarationsRequired = parser->DeclarationsRequired;
            const QString lang = parser->LanguageName;
            // Only these two language names, compared case-insensitively, make a case statement
            // consume break; any other name leaves it false.
            m_switchConsumesBreak = lang.compare(QLatin1String("C++Script"), Qt::CaseInsensitive) == 0 ||
                                    lang.compare(QLatin1String("JScript"), Qt::CaseInsensitive) == 0;
        }
    }

    void buildProgram(TzsXMLItem* root)
    {
        // The with stack is emptied so subjects left by an earlier build on this builder are not
        // searched.
        ActiveWiths.clear();
        m_rootTypes = nullptr;
        // If the root has several types elements, the loop keeps the last one; resolveAlias
        // searches it after the types of the element being built.
        for (int i = 0; i < root->Count(); ++i)
            if (lower(root->Items(i)->Name) == QLatin1String("types"))
                m_rootTypes = root->Items(i);
        buildItems(root, &m_main);
    }

    TzsDesignator* createDesignator(const TzsXMLItem* d, TzsScript* s, DesignatorKind kind);

    // The last non-empty pos seen; it becomes the script's error position when the build fails.
    QString ElementPosition;
    // Empty for the main program; inside a unit sourceBetween returns nothing, and each appended
    // statement records its code line under this name.
    QString CurrentUnit;
    // When false, an unknown name creates an implicit Variant in the main script instead of
    // failing.
    bool DeclarationsRequired = true;

private:
    // ---- helpers
    static QString text(const TzsXMLItem* e) { return e->Prop(QStringLiteral("text")); }
    // Lower-cased, so findChild and the dispatch in buildStatement must compare with lower-case
    // literals.
    static QString name(const TzsXMLItem* e) { return lower(e->Name); }
    void enter(const TzsXMLItem* e)
    {
        // An element without pos keeps the previous position, so an error points at the nearest
        // enclosing element that has one.
        const QString pos = e->Prop(QStringLiteral("pos"));
        if (!pos.isEmpty())
            ElementPosition = pos;
    }
    static TzsXMLItem* child(const TzsXMLItem* e, int i)
    {
        // Also catches the -1 that findChild returns for a missing part, so a malformed program
        // throws a message naming the element rather than reading outside its children.
        if (i < 0 || i >= e->Count())
            throw plat::Exception(QStringLiteral("Invalid intermediate program: '%1' lacks a part").arg(e->Name));
        return e->Items(i);
    }
    static int findChild(const TzsXMLItem* e, const char* n)
    {
        // Returns the first match; n must be lower case because it is compared with the lowered
        // name.
        for (int i = 0; i < e->Count(); ++i)
            if (name(e->Items(i)) == QLatin1String(n))
                return i;
        return -1;
    }

    void checkRedeclared(TzsScript* s, const QString& n)
    {
        // FindLocal looks only in s, so a name may still shadow one declared in an enclosing
        // scope.
        if (s->FindLocal(n))
            failNamed(Msg::SIdRedeclared, n);
    }
    TzsClassVariable* classLookup(const QString& n)
    {
        TzsClassVariable* c = m_main.FindClass(n);
        if (!c)
            failNamed(Msg::SUnknownType, n);
        return c;
    }
    void typeCheck(TzsCustomVariable* variable, TzsCustomVariable* expression)
    {
        // The message ends with both type texts in quotes, the target's first, as in ": 'Integer',
        // 'String'".
        if (!zsAssignCompatible(variable, expression, &m_main))
            throw plat::Exception(zs::message(Msg::SIncompatibleTypes) + QStringLiteral(": '") +
                                  variable->GetTypeText() + QStringLiteral("', '") + expression->GetTypeText() +
                                  u'\'');
    }
    TzsCustomVariable* lookupVariable(const QString& n, TzsScript* s)
    {
        // Found names win; only an unknown name reaches the implicit-variable path.
        if (TzsCustomVariable* item = s->Find(n))
            return item;
        if (DeclarationsRequired)
            failNamed(Msg::SIdUndeclared, n);
        // The implicit variable goes into the main script rather than s, so a later lookup from
        // any scope finds the same variable.
        auto* v = new TzsVariable(n, fvtVariant, QStringLiteral("Variant"));
        v->Value = plat::Null();
        m_main.Add(n, v);
        return v;
    }
    QString resolveAlias(const QString& typeName) const
    {
        // Searches the types of the element being built first, then the program's root types; the
        // first case-insensitive name match gives its type property, and a name with no alias
        // comes back unchanged.
        for (const TzsXMLItem* types : {findTypes(CurrentProgramElement), m_rootTypes}) {
            if (!types)
                continue;
            for (int i = 0; i < types->Count(); ++i)
                if (types->Items(i)->Name.compare(typeName, Qt::CaseInsensitive) == 0)
                    return types->Items(i)->Prop(QStringLiteral("type"));
        }
        return typeName;
    }
    static const TzsXMLItem* findTypes(const TzsXMLItem* e)
    {
        if (!e)
            return nullptr;
        const int i = findChild(e, "types");
        return i < 0 ? nullptr : e->Items(i);
    }
    // The kind of a type name written in the program; typeName becomes the
    // name after aliases.
    TzsVarType typeOf(QString& typeName)
    {
        // The order is: alias, then a name the main script already holds, then a built-in type,
        // and otherwise a class, where classLookup throws SUnknownType for an unknown name.
        typeName = resolveAlias(typeName);
        if (TzsCustomVariable* item = m_main.Find(typeName))
            return item->Kind;
        TzsVarType kind = fvtClass;
        if (builtinTypeKind(typeName, &kind))
            return kind;
        classLookup(typeName);
        return fvtClass;
    }

    // ---- declarations
    void buildItems(TzsXMLItem* e, TzsScript* s);
    // Declares each procedure and function of a scope before its statements are built.
    void declareProcedures(TzsXMLItem* e, TzsScript* s);
    void buildParameters(TzsXMLItem* e, TzsProcVariable* proc);
    TzsCustomVariable* createVariable(TzsXMLItem* v, TzsScript* s, bool byRef, bool asParam, TzsStatement* list,
                                      const QString& varName);

    // ---- statements
    void buildStatement(TzsXMLItem* e, TzsScript* s, TzsStatement* list);
    // Builds the children in [from, to); a negative to means up to the last child.
    void buildChildren(const TzsXMLItem* e, TzsScript* s, TzsStatement* list, int from = 0, int to = -1)
    {
        if (to < 0)
            to = e->Count();
        for (int i = from; i < to; ++i)
            buildStatement(e->Items(i), s, list);
    }
    void buildAssign(TzsXMLItem* e, TzsScript* s, TzsStatement* list);
    void buildWith(TzsXMLItem* e, TzsScript* s, TzsStatement* list);
    void buildUses(TzsXMLItem* e, TzsScript* s);
    TzsCustomVariable* loopVariable(const TzsXMLItem* e, TzsScript* s);
    void append(TzsStatement* list, std::unique_ptr<TzsStatement> stmt, const QString& pos)
    {
        // The list takes ownership of the statement, and the main script records a code line for
        // the unit and position.
        list->Add(stmt.release());
        m_main.AddCodeLine(CurrentUnit, pos);
    }

    // ---- expressions
    TzsExpression* createExpression(const TzsXMLItem* x, TzsScript* s);
    // Feeds a nested expr's children into the same expression, so nesting becomes one flat stream
    // of tokens.
    void feed(TzsExpression* e, const TzsXMLItem* x, TzsScript* s);
    TzsSetExpression* createSet(const TzsXMLItem* x, TzsScript* s);
    QString sourceBetween(const QString& from, const QString& to) const;

    // ---- designators
    enum class WithResult { NotFound, Found, LateBound };
    WithResult withLookup(const QString& n, const TzsXMLItem* d, TzsScript* s, TzsDesignator* dsgn,
                          const QString& pos);
    Variant valueNow(TzsDesignator* dsgn) const;
    TzsCustomVariable* helperItem(const char* n, TzsScript* s);
    void checkArguments(TzsDesignator* dsgn);
    TzsDesignator* deferred(std::unique_ptr<TzsDesignator> dsgn, const TzsXMLItem* source);

    // The script being built; classes, implicit variables, code lines and fallback helpers are
    // looked up or added here.
    TzsScript& m_main;
    TzsILParser* m_parser;
    // True only for a late designator, where a missing object reference throws instead of being
    // deferred.
    bool m_runtime;
    bool m_switchConsumesBreak = false;
    // The element whose types are searched first by resolveAlias; buildItems saves and restores it
    // around each body.
    TzsXMLItem* CurrentProgramElement = nullptr;
    const TzsXMLItem* m_rootTypes = nullptr;
    // The with subjects in force, innermost last, each paired with the name of the hidden variable
    // holding its value.
    std::vector<std::pair<QString, TzsWithStmt*>> ActiveWiths;
};

// Numbers each hidden with variable, giving _WithList_1, _WithList_2 and so on, so names stay
// distinct across withs, builders and threads.
std::atomic<int> g_withCounter{0};

// ---------------------------------------------------------------- declarations

void Builder::buildItems(TzsXMLItem* e, TzsScript* s)
{
    TzsXMLItem* saved = CurrentProgramElement;
    CurrentProgramElement = e;
    // Declaring before building lets a statement call a procedure whose body comes later in the
    // same scope.
    declareProcedures(e, s);
    for (int i = 0; i < e->Count(); ++i)
        buildStatement(e->Items(i), s, s->MainBlock());
    CurrentProgramElement = saved;
}

void Builder::declareProcedures(TzsXMLItem* e, TzsScript* s)
{
    // A procedure or function element is not searched further here; its own nested declarations
    // are made when buildStatement builds its body with buildItems.
    for (int i = 0; i < e->Count(); ++i) {
        TzsXMLItem* c = e->Items(i);
        const QString n = name(c);
        const bool isProcedure = n == QLatin1String("procedure");
        if (!isProcedure && n != QLatin1String("function")) {
            // A function may be declared inside a statement (JScript allows
            // one in an if or a loop): it belongs to the enclosing scope.
            // Expressions hold no declarations; a unit declares its own.
            if (n != QLatin1String("expr") && n != QLatin1String("dsgn") && n != QLatin1String("uses") &&
                c->Count() > 0)
                declareProcedures(c, s);
            continue;
        }
        enter(c);
        QString procName;
        QString typeName;
        TzsVarType kind = fvtInt;
        bool isFunction = false;
        // A procedure's name is its first child; a function's is its name child, and child throws
        // when that is missing.
        if (isProcedure) {
            procName = text(child(c, 0));
        } else {
            const int nameAt = findChild(c, "name");
            procName = text(child(c, nameAt));
            const int typeAt = findChild(c, "type");
            if (typeAt >= 0) {
                const QString written = text(c->Items(typeAt));
                typeName = written;
                enter(c->Items(typeAt));
                kind = typeOf(typeName);
                // A function declared with the type void is built as a procedure, though its kind
                // still comes from typeOf.
                isFunction = written.compare(QLatin1String("void"), Qt::CaseInsensitive) != 0;
            } else {
                // A function with no written type returns a Variant.
                kind = fvtVariant;
                isFunction = true;
            }
            // Moves the position back from the type element to the function element, so SourcePos
            // names the declaration.
            enter(c);
        }
        checkRedeclared(s, procName);
        auto* proc = new TzsProcVariable(procName, kind, typeName, s, isFunction);
        proc->SourcePos = ElementPosition;
        proc->UnitName = CurrentUnit;
        s->Add(procName, proc);
        // Every parameters child is built, in order, into the procedure's parameter list and its
        // local scope.
        for (int j = 0; j < c->Count(); ++j)
            if (name(c->Items(j)) == QLatin1String("parameters"))
                buildParameters(c->Items(j), proc);
    }
}

// A varparams element makes only the next var group by reference; a varparam inside a group marks
// only the ident after it. For varparams, var(a, b), var(c), the parameters a and b are by
// reference and c is by value.
void Builder::buildParameters(TzsXMLItem* e, TzsProcVariable* proc)
{
    bool byRef = false;
    for (int i = 0; i < e->Count(); ++i) {
        TzsXMLItem* c = e->Items(i);
        enter(c);
        const QString n = name(c);
        if (n == QLatin1String("varparams")) {
            byRef = true;
            continue;
        }
        if (n != QLatin1String("var"))
            continue;
        bool nextByRef = false;
        for (int j = 0; j < c->Count(); ++j) {
            TzsXMLItem* v = c->Items(j);
            const QString vn = name(v);
            if (vn == QLatin1String("varparam")) {
                nextByRef = true;
                continue;
            }
            if (vn != QLatin1String("ident"))
                continue;
            const QString paramName = text(v);
            enter(v);
            checkRedeclared(proc->LocalProgram, paramName);
            TzsCustomVariable* item =
                createVariable(c, proc->LocalProgram, byRef || nextByRef, true, nullptr, paramName);
            auto* param = static_cast<TzsParamItem*>(item);
            // The default is stored for checkArguments, which appends it as a constant for an
            // omitted argument.
            param->DefaultValue = param->Value;
            // Adding to the procedure fixes the parameter order and count; adding to the local
            // scope makes the name visible in the body.
            proc->Add(param);
            proc->LocalProgram->Add(paramName, param);
            nextByRef = false;
        }
        byRef = false;
    }
}

// Builds a variable or parameter named varName from its declaring group v. With the type after the
// names, as in "a, b: Integer", the parts after the name run to the end of the group; with the
// type first or absent, they stop at the next ident, as in "int a[3], b".
TzsCustomVariable* Builder::createVariable(TzsXMLItem* v, TzsScript* s, bool byRef, bool asParam,
                                           TzsStatement* list, const QString& varName)
{
    // Saved before enter on the type moves the position, so SourcePos points at the name.
    const QString entryPos = ElementPosition;
    const int typeAt = findChild(v, "type");
    QString typeName = typeAt >= 0 ? text(v->Items(typeAt)) : QStringLiteral("Variant");
    if (typeAt >= 0)
        enter(v->Items(typeAt));
    TzsVarType kind = typeOf(typeName);
    const bool namesFirst = typeAt > 0;

    // A class variable starts at 0, which createDesignator later reads as holding no object.
    Variant initial;
    switch (kind) {
    case fvtBool: initial = Variant(false); break;
    case fvtChar:
    case fvtString: initial = Variant(QString()); break;
    case fvtInt:
    case fvtFloat:
    case fvtClass:
    case fvtInt64: initial = Variant(0); break;
    default: initial = plat::Null();
    }

    // If varName is not found, nameAt stays -1 and the parts are scanned from the first child.
    int nameAt = -1;
    for (int i = 0; i < v->Count(); ++i)
        if (name(v->Items(i)) == QLatin1String("ident") && text(v->Items(i)).compare(varName, Qt::CaseInsensitive) == 0) {
            nameAt = i;
            break;
        }
    int end = v->Count();
    if (!namesFirst && nameAt >= 0)
        for (int i = nameAt + 1; i < v->Count(); ++i)
            if (name(v->Items(i)) == QLatin1String("ident")) {
                end = i;
                break;
            }

    TzsArrayHelper* helper = nullptr;
    const TzsXMLItem* init = nullptr;
    // Captured before an array part turns kind into fvtArray, so the helper keeps the element
    // type.
    const QString elementType = typeName;
    const TzsVarType elementKind = kind;
    for (int i = nameAt + 1; i < end; ++i) {
        const TzsXMLItem* c = v->Items(i);
        const QString n = name(c);
        if (n == QLatin1String("init")) {
            init = c;
        } else if (n == QLatin1String("array")) {
            enter(c);
            std::vector<plat::TVarArrayBound> bounds;
            for (int j = 0; j < c->Count(); ++j) {
                const TzsXMLItem* dim = c->Items(j);
                if (name(dim) != QLatin1String("dim"))
                    continue;
                enter(dim);
                std::vector<qint64> values;
                for (int k = 0; k < dim->Count(); ++k) {
                    if (name(dim->Items(k)) != QLatin1String("expr"))
                        continue;
                    // Dimension expressions are evaluated now, at build time, with whatever values
                    // their operands hold.
                    std::unique_ptr<TzsExpression> x(createExpression(dim->Items(k), s));
                    values.push_back(x->GetValue().toInteger());
                }
                // A count N gives the bounds 0..N-1, worked out in 64 bits:
                // the count of -2147483648 is a bad bound, not an overflow.
                qint64 low = 0;
                qint64 high = 0;
                // One value N gives 0..N-1, so 5 gives 0..4; two values are the low and high
                // bounds as written; none gives 0..0.
                if (values.size() == 1) {
                    high = values[0] - 1;
                } else if (values.size() >= 2) {
                    low = values[0];
                    high = values[1];
                }
                zs::checkArrayRange(low, high);
                bounds.push_back(plat::TVarArrayBound{int(low), int(high)});
                // An array past the size of a script's value is a compile
                // error rather than an allocation that takes the machine.
                zs::checkArrayBounds(bounds);
            }
            // An array part with no dim elements gets the single bound 0..0.
            if (bounds.empty())
                bounds.push_back(plat::TVarArrayBound{0, 0});
            if (bounds.size() > 3)
                throw plat::Exception(QStringLiteral("An array has at most 3 dimensions"));
            // The helper is registered in s under an empty name, and the variable's Target points
            // at it, so indexing uses the declared element type.
            helper = new TzsArrayHelper(QString(), elementKind, elementType, int(bounds.size()));
            s->Add(QString(), helper);
            kind = fvtArray;
            // Each element starts as an empty Variant array with the given bounds.
            initial = plat::VarArrayCreate(bounds, plat::varVariant);
        }
    }

    // The list is null only for parameters, so a parameter's default is evaluated now and checked
    // against a throwaway variable of the declared kind.
    if (init && !list) {
        enter(init);
        std::unique_ptr<TzsExpression> x(createExpression(child(init, 0), s));
        TzsVariable probe(varName, kind, typeName);
        typeCheck(&probe, x.get());
        initial = x->GetValue();
    }

    std::unique_ptr<TzsCustomVariable> item;
    // Parameters record whether they have a default and whether they are by reference; char and
    // string variables hold text rather than a Variant value.
    if (asParam)
        item = std::make_unique<TzsParamItem>(varName, kind, typeName, init != nullptr, byRef);
    else if (kind == fvtChar || kind == fvtString)
        item = std::make_unique<TzsStringVariable>(varName, kind, typeName);
    else
        item = std::make_unique<TzsVariable>(varName, kind, typeName);
    if (auto* sv = dynamic_cast<TzsStringVariable*>(item.get()))
        sv->Text = plat::VarToStr(initial);
    else
        item->Value = initial;
    // Null unless the declaration has an array part.
    item->Target = helper;
    item->SourcePos = entryPos;
    item->UnitName = CurrentUnit;
    item->OnGetVarValue = m_main.OnGetVarValue;

    // Any other initialiser becomes an assignment appended where the declaration stands, so it
    // runs each time that point is reached.
    if (init && list) {
        // The assignment takes the position of the whole var element, not of the ident.
        const QString pos = v->Prop(QStringLiteral("pos"));
        auto d = std::make_unique<TzsVariableDesignator>(s);
        d->AddItem(item.get(), pos);
        d->Finish();
        enter(init);
        std::unique_ptr<TzsExpression> x(createExpression(child(init, 0), s));
        typeCheck(item.get(), x.get());
        auto stmt = std::make_unique<TzsAssignmentStmt>(s, pos, CurrentUnit);
        stmt->Designator = d.release();
        stmt->Expression = x.release();
        stmt->Resolve();
        append(list, std::move(stmt), pos);
    }
    // The caller takes ownership and adds the variable to a scope.
    return item.release();
}

// ---------------------------------------------------------------- statements

TzsCustomVariable* Builder::loopVariable(const TzsXMLItem* e, TzsScript* s)
{
    // The loop variable is the first child; anything that is not a writable TzsVariable of an int,
    // float, Variant or int64 kind fails with SForError.
    const TzsXMLItem* identItem = child(e, 0);
    enter(identItem);
    TzsCustomVariable* item = lookupVariable(text(identItem), s);
    auto* var = dynamic_cast<TzsVariable*>(item);
    if (!var || var->ReadOnly ||
        !(var->Kind == fvtInt || var->Kind == fvtFloat || var->Kind == fvtVariant || var->Kind == fvtInt64))
        fail(Msg::SForError);
    return var;
}

// The lowered element name chooses what to build; names not handled here build nothing.
void Builder::buildStatement(TzsXMLItem* e, TzsScript* s, TzsStatement* list)
{
    const QString n = name(e);
    enter(e);
    // Kept separately because enter keeps an older position when the element has none.
    const QString pos = e->Prop(QStringLiteral("pos"));
    if (n == QLatin1String("assignstmt")) {
        // BasicScript's Set wraps the assignment it introduces in a second
        // assignment node.
        if (e->Count() == 1 && name(e->Items(0)) == QLatin1String("assignstmt"))
            e = e->Items(0);
        buildAssign(e, s, list);
    } else if (n == QLatin1String("callstmt")) {
        auto stmt = std::make_unique<TzsCallStmt>(s, pos, CurrentUnit);
        stmt->Designator = createDesignator(child(e, 0), s, DesignatorKind::Plain);
        // A call carrying a modificator writes back through its designator, so a read-only
        // designator is refused.
        if (e->Count() > 1 && name(e->Items(1)) == QLatin1String("modificator")) {
            stmt->Modificator = text(e->Items(1));
            if (stmt->Designator->ReadOnly) {
                // Reports the error at the statement instead of wherever building its designator
                // left the position.
                ElementPosition = pos;
                fail(Msg::SLeftCantAssigned);
            }
        }
        append(list, std::move(stmt), pos);
    } else if (n == QLatin1String("ifstmt")) {
        auto stmt = std::make_unique<TzsIfStmt>(s, pos, CurrentUnit);
        stmt->Condition = createExpression(child(e, 0), s);
        // Then-children are built into the if statement itself, else-children into its ElseStmt.
        for (int i = 1; i < e->Count(); ++i) {
            TzsXMLItem* c = e->Items(i);
            if (name(c) == QLatin1String("thenstmt"))
                buildChildren(c, s, stmt.get());
            else if (name(c) == QLatin1String("elsestmt"))
                buildChildren(c, s, stmt->ElseStmt.get());
        }
        append(list, std::move(stmt), pos);
    } else if (n == QLatin1String("casestmt")) {
        auto stmt = std::make_unique<TzsCaseStmt>(s, pos, CurrentUnit);
        stmt->ConsumesBreak = m_switchConsumesBreak;
        stmt->Condition = createExpression(child(e, 0), s);
        for (int i = 1; i < e->Count(); ++i) {
            TzsXMLItem* c = e->Items(i);
            if (name(c) == QLatin1String("caseselector")) {
                // An empty selector builds nothing; one with values but no statement keeps its
                // values, as the comment below says.
                if (c->Count() < 1)
                    continue;
                enter(c);
                // A branch with an empty statement still owns its values:
                // they do nothing rather than fall through to the else branch.
                auto selector = std::make_unique<TzsCaseSelector>(s, c->Prop(QStringLiteral("pos")), CurrentUnit);
                selector->SetExpression = createSet(c->Items(0), s);
                if (c->Count() > 1)
                    buildStatement(c->Items(1), s, selector.get());
                stmt->Add(selector.release());
            } else if (i == e->Count() - 1) {
                buildStatement(c, s, stmt->ElseStmt.get());
            }
        }
        append(list, std::move(stmt), pos);
    } else if (n == QLatin1String("forstmt")) {
        auto stmt = std::make_unique<TzsForStmt>(s, pos, CurrentUnit);
        // Children are ident, begin, an optional downto, end, then the body; for "for i := 10
        // downto 1 do s" the body starts at child 4.
        stmt->Variable = loopVariable(e, s);
        stmt->BeginValue = createExpression(child(e, 1), s);
        typeCheck(stmt->Variable, stmt->BeginValue);
        int at = 2;
        if (name(child(e, at)) == QLatin1String("downto")) {
            stmt->Down = true;
            ++at;
        }
        stmt->EndValue = createExpression(child(e, at), s);
        typeCheck(stmt->Variable, stmt->EndValue);
        buildChildren(e, s, stmt.get(), at + 1);
        append(list, std::move(stmt), pos);
    } else if (n == QLatin1String("vbforstmt")) {
        auto stmt = std::make_unique<TzsVbForStmt>(s, pos, CurrentUnit);
        stmt->Variable = loopVariable(e, s);
        stmt->BeginValue = createExpression(child(e, 1), s);
        typeCheck(stmt->Variable, stmt->BeginValue);
        stmt->EndValue = createExpression(child(e, 2), s);
        typeCheck(stmt->Variable, stmt->EndValue);
        int at = 3;
        // The step is present only when the element right after the end value is an expr; the body
        // starts after it.
        if (e->Count() > at && name(e->Items(at)) == QLatin1String("expr")) {
            stmt->Step = createExpression(e->Items(at), s);
            typeCheck(stmt->Variable, stmt->Step);
            ++at;
        }
        buildChildren(e, s, stmt.get(), at);
        append(list, std::move(stmt), pos);
    } else if (n == QLatin1String("cppforstmt")) {
        auto stmt = std::make_unique<TzsCppForStmt>(s, pos, CurrentUnit);
        // The children are the start statement, the condition and the step statement, then the
        // body; a missing condition makes child throw.
        buildStatement(child(e, 0), s, stmt->FirstStmt.get());
        stmt->Condition = createExpression(child(e, 1), s);
        buildStatement(child(e, 2), s, stmt->SecondStmt.get());
        buildChildren(e, s, stmt.get(), 3);
        append(list, std::move(stmt), pos);
    } else if (n == QLatin1String("whilestmt")) {
        auto stmt = std::make_unique<TzsWhileStmt>(s, pos, CurrentUnit);
        stmt->Condition = createExpression(child(e, 0), s);
        buildChildren(e, s, stmt.get(), 1);
        append(list, std::move(stmt), pos);
    } else if (n == QLatin1String("repeatstmt")) {
        auto stmt = std::make_unique<TzsRepeatStmt>(s, pos, CurrentUnit);
        // The condition is the last child, or the one before a trailing inverse: for [s1, s2,
        // cond, inverse], conditionAt is 2, the body is s1 and s2, and the condition is inverted.
        int conditionAt = e->Count() - 1;
        if (conditionAt >= 0 && name(e->Items(conditionAt)) == QLatin1String("inverse")) {
            stmt->InverseCondition = true;
            --conditionAt;
        }
        // std::max stops an empty repeat from passing -1, which buildChildren would read as up to
        // the end; child then throws for the missing condition.
        buildChildren(e, s, stmt.get(), 0, std::max(conditionAt, 0));
        stmt->Condition = createExpression(child(e, conditionAt), s);
        append(list, std::move(stmt), pos);
    } else if (n == QLatin1String("trystmt")) {
        auto stmt = std::make_unique<TzsTryStmt>(s, pos, CurrentUnit);
        // An except part sets IsExcept; a finally part fills the same ExceptStmt list with
        // IsExcept left false; any other child is the protected body.
        for (int i = 0; i < e->Count(); ++i) {
            TzsXMLItem* c = e->Items(i);
            const QString cn = name(c);
            if (cn == QLatin1String("exceptstmt")) {
                stmt->IsExcept = true;
                buildChildren(c, s, stmt->ExceptStmt.get());
            } else if (cn == QLatin1String("finallystmt")) {
                buildChildren(c, s, stmt->ExceptStmt.get());
            } else {
                buildStatement(c, s, stmt.get());
            }
        }
        append(list, std::move(stmt), pos);
    } else if (n == QLatin1String("break")) {
        append(list, std::make_unique<TzsBreakStmt>(s, pos, CurrentUnit), pos);
    } else if (n == QLatin1String("continue")) {
        append(list, std::make_unique<TzsContinueStmt>(s, pos, CurrentUnit), pos);
    } else if (n == QLatin1String("exit")) {
        append(list, std::make_unique<TzsExitStmt>(s, pos, CurrentUnit), pos);
    } else if (n == QLatin1String("return")) {
        // A return with a value assigns it to the scope's Result and then exits; without a value
        // it only exits.
        if (e->Count() > 0) {
            TzsCustomVariable* result = lookupVariable(QStringLiteral("Result"), s);
            auto d = std::make_unique<TzsDesignator>(s);
            d->AddItem(result, pos);
            d->Finish();
            // When the designator offers a faster form, that replaces it for the assignment.
            if (TzsDesignator* fast = d->makeFastPath())
                d.reset(fast);
            if (d->ReadOnly)
                fail(Msg::SLeftCantAssigned);
            std::unique_ptr<TzsExpression> x(createExpression(child(e, 0), s));
            typeCheck(d.get(), x.get());
            auto stmt = std::make_unique<TzsAssignmentStmt>(s, pos, CurrentUnit);
            stmt->Designator = d.release();
            stmt->Expression = x.release();
            stmt->Resolve();
            append(list, std::move(stmt), pos);
        }
        append(list, std::make_unique<TzsExitStmt>(s, pos, CurrentUnit), pos);
    } else if (n == QLatin1String("with")) {
        buildWith(e, s, list);
    } else if (n == QLatin1String("delete")) {
        // Built as a call whose designator ends in the Free member added by createDesignator.
        auto stmt = std::make_unique<TzsCallStmt>(s, pos, CurrentUnit);
        stmt->Designator = createDesignator(child(e, 0), s, DesignatorKind::Delete);
        append(list, std::move(stmt), pos);
    } else if (n == QLatin1String("compoundstmt")) {
        // A compound statement opens no scope: its children go straight into the enclosing list.
        buildChildren(e, s, list);
    } else if (n == QLatin1String("uses")) {
        buildUses(e, s);
    } else if (n == QLatin1String("var")) {
        // Each ident of the group gets its own variable; it is added to s only after
        // createVariable returns, so its own initialiser cannot see it.
        for (int i = 0; i < e->Count(); ++i) {
            TzsXMLItem* c = e->Items(i);
            if (name(c) != QLatin1String("ident"))
                continue;
            const QString varName = text(c);
            enter(c);
            checkRedeclared(s, varName);
            TzsCustomVariable* item = createVariable(e, s, false, false, list, varName);
            s->Add(varName, item);
        }
    } else if (n == QLatin1String("const")) {
        // A constant's value, kind and type come from its expression, evaluated once at build
        // time.
        const QString constName = text(child(e, 0));
        enter(e->Items(0));
        checkRedeclared(s, constName);
        std::unique_ptr<TzsExpression> x(createExpression(child(e, 1), s));
        auto c = std::make_unique<TzsVariable>(constName, x->Kind, x->DeclaredType);
        c->Value = x->GetValue();
        c->ReadOnly = true;
        c->SourcePos = ElementPosition;
        c->UnitName = CurrentUnit;
        s->Add(constName, c.release());
    } else if (n == QLatin1String("procedure") || n == QLatin1String("function")) {
        // The declaration made earlier by declareProcedures is found again; a name that holds
        // something other than a procedure fails as redeclared.
        const TzsXMLItem* nameItem = n == QLatin1String("procedure") ? child(e, 0) : child(e, findChild(e, "name"));
        auto* proc = dynamic_cast<TzsProcVariable*>(lookupVariable(text(nameItem), s));
        if (!proc)
            failNamed(Msg::SIdRedeclared, text(nameItem));
        // The body is built in the procedure's own scope, which declares its nested procedures
        // before its statements.
        buildItems(e, proc->LocalProgram);
    }
    // name, type, parameters, empty, types and anything else: nothing to build.
}

void Builder::buildAssign(TzsXMLItem* e, TzsScript* s, TzsStatement* list)
{
    const QString pos = e->Prop(QStringLiteral("pos"));
    std::unique_ptr<TzsDesignator> d(createDesignator(child(e, 0), s, DesignatorKind::Plain));
    // A blank op means a plain assignment; a modificator child supplies the operator of a compound
    // one and moves the expression to child 2.
    QString op = QStringLiteral(" ");
    int exprAt = 1;
    if (name(child(e, 1)) == QLatin1String("modificator")) {
        op = text(e->Items(1));
        exprAt = 2;
    }
    // Checked before the expression is built, at the statement's position.
    if (d->ReadOnly) {
        ElementPosition = pos;
        fail(Msg::SLeftCantAssigned);
    }
    std::unique_ptr<TzsExpression> x(createExpression(child(e, exprAt), s));
    // Moves the position to the expression, so a type mismatch is reported there.
    enter(e->Items(exprAt));
    typeCheck(d.get(), x.get());
    if (op == QLatin1String(" "))
        op = x->RewriteInPlace(d.get());
    std::unique_ptr<TzsAssignmentStmt> stmt;
    if (op == QLatin1String("*"))
        stmt = std::make_unique<TzsAssignMulStmt>(s, pos, CurrentUnit);
    else if (op == QLatin1String("+"))
        stmt = std::make_unique<TzsAssignPlusStmt>(s, pos, CurrentUnit);
    else if (op == QLatin1String("-"))
        stmt = std::make_unique<TzsAssignMinusStmt>(s, pos, CurrentUnit);
    else if (op == QLatin1String("/"))
        stmt = std::make_unique<TzsAssignDivStmt>(s, pos, CurrentUnit);
    else
        stmt = std::make_unique<TzsAssignmentStmt>(s, pos, CurrentUnit);
    stmt->Designator = d.release();
    stmt->Expression = x.release();
    stmt->Resolve();
    append(list, std::move(stmt), pos);
}

// Each subject is evaluated into a hidden variable by a with statement appended before the body
// and pushed on ActiveWiths, so names in the body are searched among the subjects' members,
// innermost first.
void Builder::buildWith(TzsXMLItem* e, TzsScript* s, TzsStatement* list)
{
    const int n = e->Count();
    // An empty body leaves no element after the subjects.
    const bool hasBody = n > 0 && name(e->Items(n - 1)) != QLatin1String("dsgn");
    const int subjects = hasBody ? n - 1 : n;
    size_t pushed = 0;
    for (int i = 0; i < subjects; ++i) {
        TzsXMLItem* c = e->Items(i);
        enter(c);
        std::unique_ptr<TzsDesignator> d(createDesignator(c, s, DesignatorKind::Plain));
        // Only a class or a Variant can have members to search.
        if (d->Kind != fvtClass && d->Kind != fvtVariant)
            fail(Msg::SClassRequired);
        const QString hiddenName = QStringLiteral("_WithList_%1").arg(++g_withCounter);
        auto* hidden = new TzsVariable(hiddenName, d->Kind, d->DeclaredType);
        s->Add(hiddenName, hidden);
        const QString pos = c->Prop(QStringLiteral("pos"));
        auto stmt = std::make_unique<TzsWithStmt>(s, pos, CurrentUnit);
        stmt->Designator = d.release();
        stmt->Variable = hidden;
        // The pointer stays valid after append, because the list now owns the statement.
        ActiveWiths.emplace_back(hiddenName, stmt.get());
        ++pushed;
        append(list, std::move(stmt), pos);
    }
    try {
        if (hasBody)
            buildStatement(e->Items(n - 1), s, list);
    } catch (...) {
        // Pops exactly the subjects pushed here, also when the body throws, so an outer with's
        // entries survive.
        ActiveWiths.resize(ActiveWiths.size() - pushed);
        throw;
    }
    ActiveWiths.resize(ActiveWiths.size() - pushed);
}

void Builder::buildUses(TzsXMLItem* e, TzsScript* s)
{
    const QString savedUnit = CurrentUnit;
    // Statements built from here on are recorded under the unit's name.
    CurrentUnit = e->Prop(QStringLiteral("unit"));
    QString ilText;
    // The host may supply the unit's intermediate text; its declarations are built into the using
    // scope s.
    if (m_main.OnGetILUnit)
        m_main.OnGetILUnit(&m_main, CurrentUnit, ilText);
    if (!ilText.isEmpty()) {
        TzsXMLDocument doc;
        doc.LoadFromText(ilText);
        buildItems(doc.Root(), s);
    } else {
        // Without host text, the uses element's own children are built as items.
        for (int i = 0; i < e->Count(); ++i)
            buildItems(e->Items(i), s);
    }
    CurrentUnit = savedUnit;
}

// ---------------------------------------------------------------- expressions

QString Builder::sourceBetween(const QString& from, const QString& to) const
{
    // Only the main program's text is known to the lexer, so a late build, a unit or a missing
    // position gives an empty source.
    if (!m_parser || from.isEmpty() || to.isEmpty() || !CurrentUnit.isEmpty())
        return {};
    const QPoint a = zsPosToPoint(from);
    const QPoint b = zsPosToPoint(to);
    const TzsParser& lex = m_parser->Lexer;
    const int start = lex.PositionOfPoint(a.x(), a.y());
    const int end = lex.PositionOfPoint(b.x(), b.y());
    // Offsets are 1-based: start 11 and end 15 give the four characters at 0-based offsets 10 to
    // 13, trimmed.
    if (start < 1 || end < start)
        return {};
    return lex.SourceText.mid(start - 1, end - start).trimmed();
}

TzsExpression* Builder::createExpression(const TzsXMLItem* x, TzsScript* s)
{
    enter(x);
    auto e = std::make_unique<TzsExpression>(&m_main);
    feed(e.get(), x, s);
    e->Source = sourceBetween(x->Prop(QStringLiteral("pos")), x->Prop(QStringLiteral("pos1")));
    // A non-empty result is the position of an operand whose types do not fit, reported as
    // SIncompatibleTypes.
    const QString errorPos = e->Complete();
    if (!errorPos.isEmpty()) {
        ElementPosition = errorPos;
        fail(Msg::SIncompatibleTypes);
    }
    e->SourcePos = x->Prop(QStringLiteral("pos"));
    return e.release();
}

void Builder::feed(TzsExpression* e, const TzsXMLItem* x, TzsScript* s)
{
    const int n = x->Count();
    for (int i = 0; i < n; ++i) {
        const TzsXMLItem* c = x->Items(i);
        enter(c);
        e->CurrentSourcePos = ElementPosition;
        const QString cn = name(c);
        if (cn == QLatin1String("op")) {
            const QString op = lower(text(c));
            // An operator other than a closing parenthesis is skipped when it is the last child of
            // its element.
            if (op != QLatin1String(")") && i == n - 1)
                continue;
            e->AppendOperator(op);
        } else if (cn == QLatin1String("number") || cn == QLatin1String("string")) {
            e->AppendConstant(zsLiteralToValue(text(c)));
        } else if (cn == QLatin1String("dsgn")) {
            e->AppendDesignator(createDesignator(c, s, DesignatorKind::Plain));
        } else if (cn == QLatin1String("set")) {
            e->AppendSet(createSet(c, s));
        } else if (cn == QLatin1String("new")) {
            // The first child of new names the class; createDesignator appends its Create member.
            e->AppendDesignator(createDesignator(child(c, 0), s, DesignatorKind::New));
        } else if (cn == QLatin1String("expr")) {
            feed(e, c, s);
        }
    }
}

TzsSetExpression* Builder::createSet(const TzsXMLItem* x, TzsScript* s)
{
    auto set = std::make_unique<TzsSetExpression>();
    for (int i = 0; i < x->Count(); ++i) {
        const TzsXMLItem* c = x->Items(i);
        if (name(c) == QLatin1String("expr"))
            set->Add(createExpression(c, s));
        else if (name(c) == QLatin1String("range"))
            set->Add(nullptr);
    }
    return set.release();
}

// ---------------------------------------------------------------- designators

Builder::WithResult Builder::withLookup(const QString& n, const TzsXMLItem* d, TzsScript* s, TzsDesignator* dsgn,
                                        const QString& pos)
{
    // Innermost subject first; an entry counts only when s itself holds its hidden variable, so a
    // with of another scope is skipped.
    for (auto it = ActiveWiths.rbegin(); it != ActiveWiths.rend(); ++it) {
        TzsCustomVariable* hidden = it->second->Variable;
        if (s->FindLocal(it->first) != hidden)
            continue;
        // A Variant subject's members are unknown until it runs. A name visible in s keeps its own
        // meaning; otherwise the designator starts at the hidden variable and stores a copy of d
        // with that name inserted as a first node, so "Caption" in a with over such a subject is
        // rebuilt later as _WithList_N.Caption.
        if (hidden->Kind == fvtVariant) {
            if (s->Find(n))
                return WithResult::NotFound;
            dsgn->AddItem(hidden, pos);
            auto source = std::make_unique<TzsXMLItem>();
            source->Assign(d);
            auto* node = new TzsXMLItem;
            node->Name = QStringLiteral("node");
            node->SetProp(QStringLiteral("text"), it->first);
            node->SetProp(QStringLiteral("pos"), pos);
            source->InsertItem(0, node);
            dsgn->Finish();
            dsgn->FormKind = TzsDesignator::General;
            dsgn->Target = nullptr;
            dsgn->Kind = fvtVariant;
            dsgn->ReadOnly = false;
            dsgn->DeferredSource = std::move(source);
            return WithResult::LateBound;
        }
        // A class subject supplies the member when its declared class has it; otherwise the search
        // goes on to outer subjects.
        TzsClassVariable* cls = classLookup(hidden->DeclaredType);
        if (TzsCustomHelper* member = cls->Find(n)) {
            dsgn->AddItem(hidden, pos);
            dsgn->AddItem(member, pos);
            return WithResult::Found;
        }
    }
    return WithResult::NotFound;
}

// The value of a one-step chain of a plain variable, read at compile time;
// Null for anything whose reading could run code.
Variant Builder::valueNow(TzsDesignator* dsgn) const
{
    if (dsgn->Count() != 1)
        return plat::Null();
    TzsCustomVariable* ref = dsgn->GetItem(0)->Ref;
    // Only variables and parameters are read; a property or method could run code.
    if (dynamic_cast<TzsVariable*>(ref) || dynamic_cast<TzsParamItem*>(ref))
        return ref->GetValue();
    return plat::Null();
}

// Finds a helper by name in the visible scopes, or creates a built-in one and adds it to the
// outermost script, so later lookups from any scope find the same helper.
TzsCustomVariable* Builder::helperItem(const char* n, TzsScript* s)
{
    const QString helperName = QLatin1String(n);
    if (TzsCustomVariable* item = s->Find(helperName))
        return item;
    // A host without the system module still gets indexing of texts and arrays.
    TzsCustomVariable* helper = helperName == QLatin1String("__StringHelper")
                                    ? static_cast<TzsCustomVariable*>(new TzsStringHelper(helperName))
                                    : new TzsArrayHelper(helperName, fvtVariant, QStringLiteral("Variant"), 3, 1);
    TzsScript* root = &m_main;
    while (root->Parent)
        root = root->Parent;
    root->Add(helperName, helper);
    return helper;
}

// Keeps the items built so far but makes the designator a general Variant that can be written,
// with a copy of the whole source element for buildLateDesignator to rebuild when the values are
// known.
TzsDesignator* Builder::deferred(std::unique_ptr<TzsDesignator> dsgn, const TzsXMLItem* source)
{
    dsgn->Finish();
    dsgn->FormKind = TzsDesignator::General;
    dsgn->Target = nullptr;
    dsgn->Kind = fvtVariant;
    dsgn->DeclaredType.clear();
    dsgn->ReadOnly = false;
    auto copy = std::make_unique<TzsXMLItem>();
    copy->Assign(source);
    dsgn->DeferredSource = std::move(copy);
    return dsgn.release();
}

// Builds a chain from the children of d: node elements are names or "[", expr elements are the
// arguments or indexes of the last item. The first name is searched among with subjects, then in
// scope; each later name is resolved by the kind of the item before it, and a Variant by the value
// it holds now.
TzsDesignator* Builder::createDesignator(const TzsXMLItem* d, TzsScript* s, DesignatorKind kind)
{
    enter(d);
    auto dsgn = std::make_unique<TzsDesignator>(s);
    const int n = d->Count();
    // True right after an indexed property written as a member has taken its "[", so the next node
    // is not treated as another index opening.
    bool pendingIndexedMember = false;
    for (int i = 0; i < n; ++i) {
        const TzsXMLItem* c = d->Items(i);
        enter(c);
        const QString cn = name(c);
        const QString pos = ElementPosition;
        if (cn == QLatin1String("expr")) {
            TzsDesignatorItem* last = dsgn->LastItem();
            // An argument with no item before it cannot belong to anything.
            if (!last)
                fail(Msg::SVarRequired);
            last->Add(createExpression(c, s));
            continue;
        }
        if (cn == QLatin1String("addr")) {
            // An address designator has exactly two children; the second's text becomes a
            // read-only string constant, returned as its own designator.
            if (n != 2)
                fail(Msg::SVarRequired);
            auto* sv = new TzsStringVariable(QString(), fvtString, QStringLiteral("String"));
            sv->Text = text(d->Items(1));
            sv->ReadOnly = true;
            s->Add(QString(), sv);
            auto addr = std::make_unique<TzsDesignator>(s);
            addr->AddItem(sv, pos);
            addr->Finish();
            if (TzsDesignator* fast = addr->makeFastPath())
                return fast;
            return addr.release();
        }
        if (cn != QLatin1String("node"))
            continue;
        const QString t = text(c);
        // The first node starts the chain.
        if (dsgn->Count() == 0) {
            const WithResult r = withLookup(t, d, s, dsgn.get(), pos);
            if (r == WithResult::LateBound)
                return dsgn.release();
            if (r == WithResult::NotFound)
                dsgn->AddItem(lookupVariable(t, s), pos);
            if (kind == DesignatorKind::New) {
                // For new, the first name must be a class, and its Create member is appended as
                // the second item.
                auto* cls = dynamic_cast<TzsClassVariable*>(dsgn->LastItem()->Ref);
                if (!cls)
                    fail(Msg::SClassRequired);
                TzsCustomHelper* ctor = cls->Find(QStringLiteral("Create"));
                if (!ctor)
                    failNamed(Msg::SIdUndeclared, QStringLiteral("Create"));
                dsgn->AddItem(ctor, pos);
            }
            continue;
        }
        TzsDesignatorItem* previous = dsgn->LastItem();
        TzsCustomVariable* pref = previous->Ref;
        // The next node after an indexed property written as a member must be "[", and the index
        // expressions that follow attach to the property.
        if (auto* mh = dynamic_cast<TzsMethodHelper*>(pref); mh && mh->IndexMethod && !pendingIndexedMember &&
                                                              !previous->DefaultAccess) {
            // An indexed property written as a member: the index follows.
            pendingIndexedMember = true;
            previous->DefaultAccess = true;
            if (t != QLatin1String("[")) {
                // Reported at the property, not at the node that should have been "[".
                ElementPosition = previous->SourcePos;
                fail(Msg::SIndexRequired);
            }
            continue;
        }
        pendingIndexedMember = false;
        TzsVarType pk = pref->Kind;
        QString ptype = pref->DeclaredType;
        // For a Variant, the kind used below comes from the value it holds now.
        if (pk == fvtVariant) {
            const Variant v = valueNow(dsgn.get());
            if (v.isNull() || v.isEmpty()) {
                // A late designator cannot be put off again, so a missing value is an error; at
                // build time the whole chain is deferred.
                if (m_runtime)
                    throw plat::EAccessViolation(QStringLiteral("Invalid object reference"));
                return deferred(std::move(dsgn), d);
            }
            if (v.isString()) {
                pk = fvtString;
            } else if (v.type() == plat::varDispatch || v.type() == plat::varUnknown) {
                // The rest of the chain is bound by name when it runs.
                for (int j = i; j < n; ++j) {
                    const TzsXMLItem* a = d->Items(j);
                    enter(a);
                    // Arguments attach to the last by-name helper, which also gets one Variant
                    // parameter per argument so checkArguments finds the counts equal.
                    if (name(a) == QLatin1String("expr")) {
                        TzsDesignatorItem* last = dsgn->LastItem();
                        if (!dynamic_cast<TzsOLEHelper*>(last->Ref))
                            fail(Msg::SVarRequired);
                        last->Add(createExpression(a, s));
                        last->Ref->Add(new TzsParamItem(QString(), fvtVariant, QStringLiteral("Variant"), false, false));
                    } else if (name(a) == QLatin1String("node") && text(a) != QLatin1String("[")) {
                        // Each name other than "[" becomes its own helper, registered in s under
                        // an empty name.
                        auto* helper = new TzsOLEHelper(text(a));
                        s->Add(QString(), helper);
                        dsgn->AddItem(helper, ElementPosition);
                    }
                }
                dsgn->Finish();
                checkArguments(dsgn.get());
                return dsgn.release();
            } else if (v.isArray()) {
                // An array value can only be indexed, through the general array helper.
                if (t != QLatin1String("["))
                    fail(Msg::SIndexRequired);
                dsgn->AddItem(helperItem("__ArrayHelper", s), pos);
                continue;
            } else {
                // Any other value must wrap an object; its class is the registered one if any,
                // else the object's own class name.
                plat::TObject* obj = zs::objectOf(v);
                if (!obj)
                    throw plat::EAccessViolation(QStringLiteral("Invalid object reference"));
                const TzsClassVariable* known = m_main.FindClassOf(obj->ClassType());
                ptype = known ? known->Name : obj->ClassName();
                pk = fvtClass;
            }
        }
        switch (pk) {
        case fvtString:
            // A text can only be indexed, through the string helper.
            if (t != QLatin1String("["))
                fail(Msg::SStringError);
            dsgn->AddItem(helperItem("__StringHelper", s), pos);
            break;
        case fvtClass: {
            TzsClassVariable* cls = classLookup(ptype);
            // "[" on an object uses the first default property found along its class and its
            // ancestors.
            if (t == QLatin1String("[")) {
                TzsCustomHelper* def = nullptr;
                for (TzsClassVariable* k = cls; k && !def; k = k->Ancestor.isEmpty() ? nullptr : m_main.FindClass(k->Ancestor))
                    def = k->DefaultProperty;
                if (!def)
                    throw plat::Exception(zs::message(Msg::SClassError, ptype));
                dsgn->AddItem(def, pos)->DefaultAccess = true;
                break;
            }
            if (TzsCustomHelper* member = cls->Find(t)) {
                dsgn->AddItem(member, pos);
                break;
            }
            const Variant v = valueNow(dsgn.get());
            // A class variable still holding its initial 0 counts as no object.
            const bool nothing = v.isNull() || v.isEmpty() || (VarIsOrdinal(v) && v.rawInteger() == 0);
            if (nothing && !m_runtime && !m_main.Running && s->LateClassBinding) {
                // With late class binding at build time, everything after the first item is
                // dropped and the whole chain is deferred.
                while (dsgn->Count() > 1)
                    delete dsgn->Extract(dsgn->Count() - 1);
                return deferred(std::move(dsgn), d);
            }
            plat::TObject* actual = nothing ? nullptr : zs::objectOf(v);
            // The object's own class may have the member its declared class lacks.
            if (TzsClassVariable* own = actual ? m_main.FindClassOf(actual->ClassType()) : nullptr) {
                if (TzsCustomHelper* member = own->Find(t)) {
                    dsgn->AddItem(member, pos);
                    break;
                }
            }
            // Last, a component owned by the object and named t becomes a read-only item holding
            // that component.
            auto* owner = dynamic_cast<plat::TComponent*>(actual);
            plat::TComponent* comp = owner ? owner->FindComponent(t) : nullptr;
            if (!comp)
                failNamed(Msg::SIdUndeclared, t);
            const TzsClassVariable* known = m_main.FindClassOf(comp->ClassType());
            auto* item = new TzsCustomVariable(comp->Name(), fvtClass, known ? known->Name : comp->ClassName());
            item->Value = plat::ObjectToVariant(comp);
            item->ReadOnly = true;
            s->Add(QString(), item);
            dsgn->AddItem(item, pos);
            break;
        }
        case fvtArray:
            // Declared arrays have their own helper; array parameters and
            // results use the general one.
            dsgn->AddItem(pref->Target ? pref->Target : helperItem("__ArrayHelper", s), pos);
            break;
        default:
            // Any other kind cannot be followed by a name or an index.
            fail(Msg::SArrayRequired);
        }
    }
    // No item was built, for example when d held only element names this loop does not use.
    if (!dsgn->Count())
        fail(Msg::SVarRequired);
    if (kind == DesignatorKind::Delete) {
        const TzsVarType k = dsgn->LastItem()->Ref->Kind;
        if (k != fvtClass && k != fvtVariant && k != fvtConstructor)
            fail(Msg::SClassRequired);
        TzsClassVariable* tobject = m_main.FindClass(QStringLiteral("TObject"));
        TzsCustomHelper* freeMember = tobject ? tobject->Find(QStringLiteral("Free")) : nullptr;
        if (!freeMember)
            failNamed(Msg::SIdUndeclared, QStringLiteral("Free"));
        dsgn->AddItem(freeMember, ElementPosition);
    }
    dsgn->Finish();
    checkArguments(dsgn.get());
    // When a faster form is offered, it is returned in place of the general designator.
    if (TzsDesignator* fast = dsgn->makeFastPath())
        return fast;
    return dsgn.release();
}

// For each item, the argument count must lie between the required and the total parameter count;
// missing arguments are filled with defaults. For three parameters of which one is required, one
// argument gets defaults appended for parameters 2 and 3.
void Builder::checkArguments(TzsDesignator* dsgn)
{
    for (int i = 0; i < dsgn->Count(); ++i) {
        TzsDesignatorItem* item = dsgn->GetItem(i);
        TzsCustomVariable* ref = item->Ref;
        if (dynamic_cast<TzsDesignator*>(ref))
            continue;
        ElementPosition = item->SourcePos;
        const int given = item->Count();
        if (given < ref->GetRequiredCount())
            fail(Msg::SNotEnoughParams);
        if (given > ref->ParamCount())
            fail(Msg::STooManyParams);
        // Defaults are added as constant expressions after the count checks; the type loop below
        // covers only the given arguments.
        for (int j = given; j < ref->ParamCount(); ++j) {
            auto x = std::make_unique<TzsExpression>(&m_main);
            x->AppendConstant(ref->GetParam(j)->DefaultValue);
            x->Complete();
            item->Add(x.release());
        }
        for (int j = 0; j < given; ++j) {
            TzsCustomExpression* arg = item->GetArg(j);
            if (!arg->SourcePos.isEmpty())
                ElementPosition = arg->SourcePos;
            typeCheck(ref->GetParam(j), arg);
            // A var parameter's result must have somewhere to go.
            if (ref->GetParam(j)->IsVar && arg->ReadOnly)
                fail(Msg::SVarRequired);
        }
        // Runs after every argument is in place and checked.
        item->prepare();
    }
}

} // namespace

// On success the error position is cleared; a plat::Exception leaves its message, or its class
// name when the message is empty, with the builder's last position and unit. Other exceptions pass
// to the caller.
void BuildProgram(TzsILParser& parser, TzsScript& script)
{
    Builder builder(script, &parser, false);
    script.ErrorUnitName.clear();
    try {
        builder.buildProgram(parser.IntermediateDocument->Root());
        script.ErrorPosition.clear();
    } catch (const plat::Exception& e) {
        script.ErrorMessage = e.message().isEmpty() ? QString::fromLatin1(e.className()) : e.message();
        script.ErrorPosition = builder.ElementPosition;
        script.ErrorUnitName = builder.CurrentUnit;
    }
}

// Builds a deferred source now that its values are known, with no parser and with runtime set, so
// a missing object throws instead of being deferred again; exceptions pass to the caller.
TzsDesignator* buildLateDesignator(const TzsXMLItem& source, TzsScript& script)
{
    Builder builder(script, nullptr, true);
    return builder.createDesignator(&source, &script, DesignatorKind::Plain);
}

} // namespace zs
