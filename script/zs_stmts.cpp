/*
 * Runs the statements of a parsed script tree. Each statement reports its line, checks that the
 * script has not been told to terminate, then does its work; block statements run their child
 * items in order through runBlock. Control flow between statements travels through flags on the
 * shared TzsScript. Break, continue and exit only set a flag, and runBlock stops at the first flag
 * it finds set. Loops clear ContinueRequested after each pass and BreakRequested on leaving, and
 * try..finally puts the flags aside around its finally part. ErrorPosition records the innermost
 * position an exception passed through.
 */
#include "zs_stmts.h"

#include "Exceptions.h"
#include "Variant_fast.h"
#include "zs_dsgn.h"
#include "zs_expr.h"
#include "zs_limits.h"
#include "zs_script.h"

#include <typeinfo>

using plat::Variant;
using plat::VarOp;

// ---------------------------------------------------------------- block

TzsStatement::TzsStatement(TzsScript* script, const QString& sourcePos, const QString& unitName)
    : Script(script), SourcePos(sourcePos), UnitName(unitName)
{
}

void TzsStatement::Execute()
{
    // A plain statement is a block, so executing it runs its items.
    runBlock();
}

void TzsStatement::ReportLine()
{
    // Tells the script which unit and source position is running now, before the statement does
    // any work.
    Script->RunLine(UnitName, SourcePos);
}

bool TzsStatement::live() const
{
    // Each statement checks this right after ReportLine; a termination requested elsewhere makes
    // it return without acting.
    return !Script->TerminateRequested;
}

void TzsStatement::runBlock()
{
    TzsScript* s = Script;
    s->CountBlock();
    // Cleared on entry so that only an exception raised inside this block sets it. The first
    // handler that sees it empty, which is the innermost one, records the position, and outer
    // blocks leave it as it is.
    s->ErrorPosition.clear();
    for (zs::Object* o : m_items) {
        if (s->TerminateRequested)
            break;
        auto* child = static_cast<TzsStatement*>(o);
        // The current position points at the child's own text, so an error or a line report during
        // the child refers to it.
        s->setCurrentPosition(&child->SourcePos);
        try {
            child->Execute();
        } catch (const zs::EValueTooLarge& e) {
            // A size error raised without a position is rethrown with the position of the running
            // statement. One that already carries a position propagates unchanged.
            if (s->ErrorPosition.isEmpty())
                s->ErrorPosition = s->CurrentPosition();
            // The innermost statement is the one that made the value.
            if (e.SourcePos().isEmpty())
                throw zs::EValueTooLarge(s->CurrentPosition());
            throw;
        } catch (...) {
            if (s->ErrorPosition.isEmpty())
                s->ErrorPosition = s->CurrentPosition();
            throw;
        }
        // A pending break, continue or exit stops the rest of this block; the enclosing loop or
        // case decides which flag to clear.
        if (s->BreakRequested || s->ContinueRequested || s->ExitRequested)
            break;
    }
}

bool TzsStatement::conditionHolds(TzsCustomExpression* condition)
{
    // The condition is evaluated to a variant and converted to a boolean by the platform's fast
    // rules.
    return plat::fast::toBoolean(static_cast<TzsExpression*>(condition)->Evaluate());
}

namespace {

// Loops leave on break, exit and termination alike.
bool leaveLoop(const TzsScript* s)
{
    // ContinueRequested is not tested here: it only ends the current pass, and each loop clears it
    // before the next one.
    return s->BreakRequested || s->ExitRequested || s->TerminateRequested;
}

} // namespace

// ---------------------------------------------------------------- assignments

TzsAssignmentStmt::~TzsAssignmentStmt()
{
    // The statement owns its designator and expression and frees both.
    delete Designator;
    delete Expression;
}

void TzsAssignmentStmt::Resolve()
{
    // A plain variable is written directly; any other designator form stays the destination and is
    // written through SetValue.
    DestItem = Designator->FormKind == TzsDesignator::PlainVariable ? Designator->Target : Designator;
    auto* expression = static_cast<TzsExpression*>(Expression);
    // When the expression is a single variable, that variable is read directly.
    TzsCustomVariable* sole = expression->SoleOperand();
    // The root gives the expression's value without the expression's own call.
    SourceItem = sole ? sole : expression->RootNode;
    // The typeid test is exact, so only a TzsStringVariable itself, not a subclass, is eligible
    // for in-place appending.
    m_destText = typeid(*DestItem) == typeid(TzsStringVariable) ? static_cast<TzsStringVariable*>(DestItem) : nullptr;
    m_destValue = zs::StoredValue::of(DestItem);
    // Writing through a designator may run script code (an index, a call)
    // before it stores, so its source is read first, as a copy.
    if (DestItem != Designator)
        m_sourceValue = zs::StoredValue::of(SourceItem);
}

void TzsAssignmentStmt::Execute()
{
    ReportLine();
    if (!live())
        return;
    // A source bound in Resolve is read through its stored value; otherwise the source item's
    // GetValue runs now.
    if (const Variant* value = m_sourceValue.get())
        DestItem->SetValue(*value);
    else
        DestItem->SetValue(SourceItem->GetValue());
}

TzsAssignOpStmt::TzsAssignOpStmt(TzsScript* script, const QString& sourcePos, const QString& unitName, int op)
    : TzsAssignmentStmt(script, sourcePos, unitName), m_op(op)
{
}

void TzsAssignOpStmt::Execute()
{
    ReportLine();
    if (!live())
        return;
    // s := s + e on an eligible text variable is appended in place. Every other case reads,
    // combines and writes back.
    if (appendsText()) {
        appendText();
        return;
    }
    // The destination is read before the source is evaluated, so the left operand is the value
    // from before the source ran.
    const Variant* stored = m_destValue.get();
    Variant value = stored ? *stored : DestItem->GetValue();
    const Variant* source = m_sourceValue.get();
    Variant read;
    if (!source) {
        read = SourceItem->GetValue();
        source = &read;
    }
    // For text joins, both lengths go to zs::checkJoin before the join is made.
    if (m_op == int(VarOp::Add) && value.isString() && source->isString())
        zs::checkJoin(value.rawString().size(), source->rawString().size());
    // The operator works on the local copy. The result is stored through SetValue, so any setter
    // on the destination runs.
    plat::VarOpInPlace(VarOp(m_op), value, *source);
    DestItem->SetValue(value);
}

// s := s + e on a string variable that no host hook reads or guards.
bool TzsAssignOpStmt::appendsText() const
{
    return m_destText && m_op == int(VarOp::Add) && !m_destText->ReadOnly && !m_destText->OnGetVarValue;
}

// Appends to the variable's text where it lies, so that a loop building a
// text stays linear. The destination is read before the source, as always;
// the append happens in place only when evaluating the source left the text
// as it was (the same shared characters), else the general way joins.
void TzsAssignOpStmt::appendText()
{
    TzsStringVariable* variable = m_destText;
    // The copy shares the characters. Comparing data pointers and sizes afterwards shows whether
    // evaluating the source replaced or altered the text.
    QString before = variable->Text;
    const Variant piece = SourceItem->GetValue();
    const bool unchanged = before.constData() == variable->Text.constData() && before.size() == variable->Text.size();
    if (piece.isString())
        zs::checkJoin(before.size(), piece.rawString().size());
    if (piece.isString() && unchanged) {
        before = QString(); // our share would make the append copy the text
        variable->Text.append(piece.rawString());
        return;
    }
    // Fallback: the text read before the source is the left operand, exactly as in the general
    // path.
    Variant value(std::move(before));
    plat::VarOpInPlace(VarOp::Add, value, piece);
    variable->SetValue(value);
}

// Each compound assignment fixes its operator; only Add can use the in-place text path.
TzsAssignPlusStmt::TzsAssignPlusStmt(TzsScript* s, const QString& p, const QString& u)
    : TzsAssignOpStmt(s, p, u, int(VarOp::Add))
{
}
TzsAssignMinusStmt::TzsAssignMinusStmt(TzsScript* s, const QString& p, const QString& u)
    : TzsAssignOpStmt(s, p, u, int(VarOp::Subtract))
{
}
TzsAssignMulStmt::TzsAssignMulStmt(TzsScript* s, const QString& p, const QString& u)
    : TzsAssignOpStmt(s, p, u, int(VarOp::Multiply))
{
}
TzsAssignDivStmt::TzsAssignDivStmt(TzsScript* s, const QString& p, const QString& u)
    : TzsAssignOpStmt(s, p, u, int(VarOp::Divide))
{
}

// ---------------------------------------------------------------- calls

TzsCallStmt::~TzsCallStmt()
{
    delete Designator;
}

void TzsCallStmt::Execute()
{
    ReportLine();
    if (!live())
        return;
    // A bare call: the result is marked as not wanted and the returned value is dropped.
    if (Modificator.isEmpty()) {
        Designator->ResultWanted = false;
        Designator->GetValue();
        return;
    }
    // With a modificator the designator is read, changed by one and written back. "-" subtracts 1
    // and any other modificator adds 1, so x = 5 with "-" stores 4.
    const Variant value = Designator->GetValue();
    const VarOp op = Modificator == QLatin1String("-") ? VarOp::Subtract : VarOp::Add;
    Designator->SetValue(plat::VarBinaryOp(op, value, Variant(1)));
}

// ---------------------------------------------------------------- conditions

TzsIfStmt::TzsIfStmt(TzsScript* script, const QString& sourcePos, const QString& unitName)
    : TzsStatement(script, sourcePos, unitName), ElseStmt(std::make_unique<TzsStatement>(script, sourcePos, unitName))
{
}

TzsIfStmt::~TzsIfStmt()
{
    delete Condition;
}

void TzsIfStmt::Execute()
{
    ReportLine();
    if (!live())
        return;
    // The if statement's own items are its then part; ElseStmt is always present, though possibly
    // empty. When neither part runs, ErrorPosition is still cleared, as runBlock would do.
    if (conditionHolds(Condition))
        runBlock();
    else if (ElseStmt->Count())
        ElseStmt->Execute();
    else
        Script->ErrorPosition.clear(); // all that an empty block does
}

TzsCaseSelector::~TzsCaseSelector()
{
    delete SetExpression;
}

bool TzsCaseSelector::Matches(const Variant& value)
{
    // A selector matches when its set expression contains the value, and it then runs its own
    // items as a block.
    return SetExpression->Contains(value);
}

TzsCaseStmt::TzsCaseStmt(TzsScript* script, const QString& sourcePos, const QString& unitName)
    : TzsStatement(script, sourcePos, unitName), ElseStmt(std::make_unique<TzsStatement>(script, sourcePos, unitName))
{
}

TzsCaseStmt::~TzsCaseStmt()
{
    delete Condition;
}

void TzsCaseStmt::Execute()
{
    // The case value is evaluated once, before ReportLine. Selectors are tried in order, and only
    // the first match runs.
    const Variant value = Condition->GetValue();
    ReportLine();
    if (!live())
        return;
    bool matched = false;
    for (zs::Object* o : m_items) {
        auto* selector = static_cast<TzsCaseSelector*>(o);
        if (selector->Matches(value)) {
            selector->Execute();
            matched = true;
            break;
        }
    }
    if (!matched)
        ElseStmt->Execute();
    // ConsumesBreak decides whether a break inside the chosen branch stops at this case or travels
    // on to an enclosing loop.
    if (ConsumesBreak)
        Script->BreakRequested = false;
}

// ---------------------------------------------------------------- loops

TzsRepeatStmt::~TzsRepeatStmt()
{
    delete Condition;
}

void TzsRepeatStmt::Execute()
{
    ReportLine();
    if (!live())
        return;
    TzsScript* s = Script;
    // The body runs at least once, and the condition is tested after each pass.
    for (;;) {
        runBlock();
        if (leaveLoop(s))
            break;
        s->ContinueRequested = false;
        const bool holds = conditionHolds(Condition);
        // Without InverseCondition the loop ends when the condition holds (repeat..until); with
        // it, the loop ends when the condition fails.
        if (InverseCondition ? !holds : holds)
            break;
    }
    // A break ends only the innermost loop, so the flag is cleared on leaving; an exit stays set
    // for the outer blocks.
    s->BreakRequested = false;
}

TzsWhileStmt::~TzsWhileStmt()
{
    delete Condition;
}

void TzsWhileStmt::Execute()
{
    ReportLine();
    if (!live())
        return;
    TzsScript* s = Script;
    // The condition is tested before each pass, so a false condition runs the body zero times.
    while (conditionHolds(Condition)) {
        runBlock();
        if (leaveLoop(s))
            break;
        s->ContinueRequested = false;
    }
    s->BreakRequested = false;
}

TzsForStmt::~TzsForStmt()
{
    delete BeginValue;
    delete EndValue;
}

void TzsForStmt::Execute()
{
    int first = 0;
    int last = 0;
    try {
        // Both bounds are evaluated once, as integers, before any pass.
        first = BeginValue->GetValue().toInteger();
        last = EndValue->GetValue().toInteger();
    } catch (...) {
        // If a bound fails, the line is still reported before the error propagates.
        ReportLine();
        throw;
    }
    ReportLine();
    if (!live())
        return;
    TzsScript* s = Script;
    // The count is fixed before the first iteration.
    const qint64 count = Down ? qint64(first) - last + 1 : qint64(last) - first + 1;
    const int step = Down ? -1 : 1;
    qint64 value = first;
    // The count is 64-bit, so extreme int bounds cannot overflow. From 1 to 3 gives 3 passes with
    // 1, 2, 3, and downward from 3 to 1 also gives 3. An end before the start gives a count of
    // zero or less and no pass.
    for (qint64 i = 0; i < count; ++i, value += step) {
        // The variable is set from the counter on every pass, so changes the body makes to it do
        // not alter the number of passes.
        Variable->Value = Variant(int(value));
        runBlock();
        if (leaveLoop(s))
            break;
        s->ContinueRequested = false;
    }
    s->BreakRequested = false;
}

TzsVbForStmt::~TzsVbForStmt()
{
    delete BeginValue;
    delete EndValue;
    delete Step;
}

void TzsVbForStmt::Execute()
{
    // Begin, end and step are evaluated once, as variants, and a missing step is 1.
    Variant current = BeginValue->GetValue();
    const Variant last = EndValue->GetValue();
    const Variant step = Step ? Step->GetValue() : Variant(1);
    ReportLine();
    if (!live())
        return;
    TzsScript* s = Script;
    // A negative step counts down and runs while current >= last; otherwise it runs while current
    // <= last. Begin 10, end 1 and step -3 give 10, 7, 4, 1.
    const bool down = plat::VarCmpLT(step, Variant(0));
    while (down ? !plat::VarCmpLT(current, last) : !plat::VarCmpGT(current, last)) {
        Variable->Value = current;
        runBlock();
        if (leaveLoop(s))
            break;
        s->ContinueRequested = false;
        // The step is added after continue is cleared, so a continue still advances the variable.
        current = plat::VarBinaryOp(VarOp::Add, current, step);
    }
    s->BreakRequested = false;
}

TzsCppForStmt::TzsCppForStmt(TzsScript* script, const QString& sourcePos, const QString& unitName)
    : TzsStatement(script, sourcePos, unitName),
      FirstStmt(std::make_unique<TzsStatement>(script, sourcePos, unitName)),
      SecondStmt(std::make_unique<TzsStatement>(script, sourcePos, unitName))
{
}

TzsCppForStmt::~TzsCppForStmt()
{
    delete Condition;
}

void TzsCppForStmt::Execute()
{
    ReportLine();
    if (!live())
        return;
    TzsScript* s = Script;
    // FirstStmt is the initialization block and runs once. SecondStmt is the step block and runs
    // after each pass that did not leave the loop.
    FirstStmt->Execute();
    if (!live())
        return;
    for (;;) {
        // Without a condition, the loop runs until a break, an exit or termination.
        if (Condition && !conditionHolds(Condition))
            break;
        runBlock();
        if (leaveLoop(s))
            break;
        s->ContinueRequested = false;
        SecondStmt->Execute();
    }
    s->BreakRequested = false;
}

// ---------------------------------------------------------------- try

TzsTryStmt::TzsTryStmt(TzsScript* script, const QString& sourcePos, const QString& unitName)
    : TzsStatement(script, sourcePos, unitName),
      ExceptStmt(std::make_unique<TzsStatement>(script, sourcePos, unitName))
{
}

void TzsTryStmt::Execute()
{
    ReportLine();
    if (!live())
        return;
    TzsScript* s = Script;
    // IsExcept selects try..except; otherwise ExceptStmt holds the finally part.
    if (IsExcept) {
        try {
            runBlock();
        } catch (const plat::Exception& e) {
            const QString className = QString::fromLatin1(e.className());
            const QString message = e.message();
            s->SetVariable(QStringLiteral("ExceptionClassName"), Variant(className));
            s->SetVariable(QStringLiteral("ExceptionMessage"), Variant(message));
            ExceptStmt->Execute();
        }
        return;
    }
    // The finally part always runs whole: break, continue and exit of the
    // protected part wait until it is done.
    auto runFinally = [this, s] {
        // Flags set by the protected part are put aside so that the finally block runs all its
        // items. They are then merged back, and a flag stays set if either part set it.
        const bool exitFlag = s->ExitRequested;
        const bool breakFlag = s->BreakRequested;
        const bool continueFlag = s->ContinueRequested;
        s->ExitRequested = false;
        s->BreakRequested = false;
        s->ContinueRequested = false;
        ExceptStmt->Execute();
        s->ExitRequested = s->ExitRequested || exitFlag;
        s->BreakRequested = s->BreakRequested || breakFlag;
        s->ContinueRequested = s->ContinueRequested || continueFlag;
    };
    try {
        runBlock();
    } catch (...) {
        runFinally();
        throw;
    }
    runFinally();
}

// ---------------------------------------------------------------- jumps

void TzsBreakStmt::Execute()
{
    // This only sets a flag: runBlock stops the enclosing blocks, and the nearest loop or
    // consuming case clears it.
    Script->BreakRequested = true;
}

void TzsContinueStmt::Execute()
{
    Script->ContinueRequested = true;
}

void TzsExitStmt::Execute()
{
    // Exit reports its line and sets a flag that loops do not clear, so it unwinds through every
    // enclosing loop.
    ReportLine();
    Script->ExitRequested = true;
}

// ---------------------------------------------------------------- with

TzsWithStmt::~TzsWithStmt()
{
    delete Designator;
}

void TzsWithStmt::Execute()
{
    // The designator's value is stored into Variable once, when the statement runs.
    Variable->SetValue(Designator->GetValue());
}
