/*
 * Builds a script expression as a binary tree and evaluates it. The parser feeds operands and
 * operator texts in source order through the Append methods. Each operator's priority decides
 * where it is spliced into the tree, and brackets stand in the tree as temporary nodes until their
 * ")" arrives. Complete then drops the None root, types the tree bottom-up, folds constant
 * subtrees when typing found no mismatch, and caches how each operator reads its operands.
 * GetValue evaluates recursively from the root, while RewriteInPlace can turn "x := x op e" into
 * an in-place form; the type-rule functions at the end decide which kinds combine or assign.
 */
#include "zs_expr.h"

#include "Exceptions.h"
#include "Handles.h"
#include "Objects.h"
#include "TypeInfo.h"
#include "Variant_fast.h"
#include "zs_dsgn.h"
#include "zs_limits.h"
#include "zs_script.h"

#include <typeinfo>

using plat::Variant;
using plat::VarOp;

// ---------------------------------------------------------------- nodes

TzsExpressionNode::~TzsExpressionNode()
{
    // Deletion is recursive over the whole subtree, so code that keeps a child must null the
    // pointer to it before deleting its parent.
    delete LeftNode;
    delete RightNode;
}

// The old left child is neither deleted nor detached; callers that replace a child must keep or
// free it themselves.
void TzsExpressionNode::setLeft(TzsExpressionNode* node)
{
    LeftNode = node;
    if (node)
        node->ParentNode = this;
}

void TzsExpressionNode::setRight(TzsExpressionNode* node)
{
    RightNode = node;
    if (node)
        node->ParentNode = this;
}

namespace {

// Any variant type not listed, including null and empty values, is classed as fvtInt.
TzsVarType kindOfValue(const Variant& v)
{
    switch (v.type()) {
    case plat::varBoolean: return fvtBool;
    case plat::varSingle:
    case plat::varDouble:
    case plat::varCurrency: return fvtFloat;
    case plat::varString:
    case plat::varOleStr: return fvtString;
    default: return fvtInt;
    }
}

} // namespace

// A literal's kind comes from the variant it holds, e.g. a double gives fvtFloat and a string
// gives fvtString.
TzsOperandNode::TzsOperandNode(const Variant& value)
{
    Value = value;
    Kind = kindOfValue(value);
}

namespace {

// A parameter named alone: reading the designator only reads the parameter.
TzsParamItem* soleParameter(TzsDesignator* designator)
{
    // Only a General designator with no deferred source and one item that has no sub-items
    // qualifies; anything more elaborate is read through the designator.
    if (designator->FormKind != TzsDesignator::General || designator->DeferredSource || designator->Count() != 1 ||
        designator->GetItem(0)->Count() != 0)
        return nullptr;
    return dynamic_cast<TzsParamItem*>(designator->GetItem(0)->Ref);
}

} // namespace

TzsDesignatorNode::TzsDesignatorNode(TzsDesignator* designator) : Designator(designator)
{
    // A plain variable is read straight from its target and skips the designator; a sole
    // parameter, checked next, takes precedence over both.
    ReadItem = designator->FormKind == TzsDesignator::PlainVariable ? designator->Target : designator;
    if (TzsParamItem* parameter = soleParameter(designator))
        ReadItem = parameter;
    Kind = designator->Kind;
    DeclaredType = designator->DeclaredType;
}

TzsDesignatorNode::~TzsDesignatorNode()
{
    delete Designator;
}

Variant TzsDesignatorNode::GetValue()
{
    return ReadItem->GetValue();
}

TzsSetNode::TzsSetNode(TzsSetExpression* set) : SetExpression(set)
{
    Kind = fvtVariant;
}

TzsSetNode::~TzsSetNode()
{
    delete SetExpression;
}

Variant TzsSetNode::GetValue()
{
    return SetExpression->GetValue();
}

namespace {

// The variant operation of an operator that combines its two operand values;
// false for the operators that work otherwise.
bool binaryOperation(int op, VarOp& result)
{
    switch (op) {
    case zs::opGreat: result = VarOp::CmpGT; return true;
    case zs::opLess: result = VarOp::CmpLT; return true;
    case zs::opLessEq: result = VarOp::CmpLE; return true;
    case zs::opGreatEq: result = VarOp::CmpGE; return true;
    case zs::opNonEq: result = VarOp::CmpNE; return true;
    case zs::opEq: result = VarOp::CmpEQ; return true;
    case zs::opPlus: result = VarOp::Add; return true;
    case zs::opMinus: result = VarOp::Subtract; return true;
    case zs::opOr: result = VarOp::Or; return true;
    case zs::opXor: result = VarOp::Xor; return true;
    case zs::opMul: result = VarOp::Multiply; return true;
    case zs::opDivFloat: result = VarOp::Divide; return true;
    case zs::opDivInt: result = VarOp::IntDivide; return true;
    case zs::opMod: result = VarOp::Modulus; return true;
    case zs::opAnd: result = VarOp::And; return true;
    case zs::opShl: result = VarOp::ShiftLeft; return true;
    case zs::opShr: result = VarOp::ShiftRight; return true;
    default: return false;
    }
}

} // namespace

namespace {

// Addition joins two texts: their size is asked before the join is made.
Variant addWithinLimit(const Variant& left, const Variant& right)
{
    // The operation function is fetched once, on the first call, and reused afterwards.
    static const auto add = plat::fast::binaryOpFunction(VarOp::Add);
    // The length check applies only when both sides are strings; mixed operands go straight to the
    // variant addition.
    if (left.isString() && right.isString())
        zs::checkJoin(left.rawString().size(), right.rawString().size());
    return add(left, right);
}

} // namespace

// m_apply is only set for operators that map to a plain variant operation; concatenation never
// takes this path, even though it is written as plus.
TzsOperatorNode::TzsOperatorNode(int op, int priority, bool strCat) : Op(op), m_priority(priority), m_strCat(strCat)
{
    m_binary = !strCat && binaryOperation(op, m_varOp);
    if (m_binary)
        m_apply = m_varOp == VarOp::Add ? &addWithinLimit : plat::fast::binaryOpFunction(m_varOp);
}

namespace {

// An array value tested for "in": an element equal to the value, or an
// element, a Null and a third element forming a range.
bool arrayContains(const Variant& array, const Variant& value)
{
    // Anything other than an array contains nothing, so "in" against a scalar gives false.
    if (!array.isArray())
        return false;
    const int low = plat::VarArrayLowBound(array, 1);
    const int high = plat::VarArrayHighBound(array, 1);
    for (int i = low; i <= high; ++i) {
        const Variant e = plat::VarArrayGet(array, {i});
        // A Null counts as a range marker only when a third element follows it. For example, with
        // [1, Null, 5, 9] the value 3 matches the range 1..5, while 9 skips the three range
        // elements and then matches by equality.
        if (i + 2 <= high && plat::VarArrayGet(array, {i + 1}).isNull()) {
            if (plat::VarCmpGE(value, e) && plat::VarCmpLE(value, plat::VarArrayGet(array, {i + 2})))
                return true;
            // Together with the loop's increment this moves past the upper bound to the element
            // after the range.
            i += 2;
            continue;
        }
        if (plat::VarCmpEQ(value, e))
            return true;
    }
    return false;
}

// A missing right child evaluates as Null.
Variant rightValue(TzsExpressionNode* node)
{
    return node ? node->GetValue() : plat::Null();
}

} // namespace

zs::StoredValue zs::StoredValue::of(TzsCustomVariable* item)
{
    StoredValue stored;
    if (!item)
        return stored;
    // Only these exact dynamic types are stored, so derived nodes such as operators yield an empty
    // StoredValue; a TzsVariable is also marked hookable.
    const std::type_info& type = typeid(*item);
    if (type == typeid(TzsOperandNode) || type == typeid(TzsParamItem)) {
        stored.item = item;
    } else if (type == typeid(TzsVariable)) {
        stored.item = item;
        stored.hookable = true;
    }
    return stored;
}

namespace {

// For a designator node, the item it reads is what gets stored, not the node itself.
TzsCustomVariable* operandItem(TzsExpressionNode* node)
{
    auto* dn = dynamic_cast<TzsDesignatorNode*>(node);
    return dn ? dn->ReadItem : node;
}

} // namespace

void TzsOperatorNode::prepareOperands()
{
    // Run by Complete after folding, when the operand nodes are final.
    m_left = zs::StoredValue::of(operandItem(LeftNode));
    m_right = zs::StoredValue::of(operandItem(RightNode));
}

Variant TzsOperatorNode::GetValue()
{
    if (!isPlainBinary())
        return evaluateOther();
    // The left operand is read in place only when reading the right one
    // cannot change it (the right is read in place too).
    const Variant* right = m_right.get();
    if (const Variant* left = right ? m_left.get() : nullptr)
        return m_apply(*left, *right);
    // The left value is copied before the right side is evaluated, so whatever the right side does
    // cannot change the left value already taken.
    const Variant left = LeftNode->GetValue();
    if (right)
        return m_apply(left, *right);
    return m_apply(left, rightValue(RightNode));
}

Variant TzsOperatorNode::evaluateOther()
{
    switch (Op) {
    case zs::opNone:
        // The None root with no child yields Null.
        return LeftNode ? LeftNode->GetValue() : plat::Null();
    case zs::opNot: {
        const Variant value = LeftNode->GetValue();
        Variant result;
        // The fast path is tried first; the general variant routine handles whatever it declines.
        return plat::fast::tryNot(value, result) ? result : plat::VarNot(value);
    }
    case zs::opUnMinus: {
        const Variant value = LeftNode->GetValue();
        Variant result;
        return plat::fast::tryNeg(value, result) ? result : plat::VarNeg(value);
    }
    case zs::opOr:
    case zs::opAnd: {
        // Short-circuit (the plain forms are binary): the left value decides.
        const bool left = plat::fast::toBoolean(LeftNode->GetValue());
        // Example: with or, a true left returns true without evaluating the right. Otherwise the
        // right value is returned as it is, not converted to boolean.
        if (Op == zs::opOr ? left : !left)
            return Variant(left);
        return rightValue(RightNode);
    }
    case zs::opIn:
        // A set literal answers membership itself; any other right side is treated as a variant
        // array.
        if (auto* set = dynamic_cast<TzsSetNode*>(RightNode))
            return Variant(set->SetExpression->Contains(LeftNode->GetValue()));
        {
            const Variant left = LeftNode->GetValue();
            return Variant(arrayContains(rightValue(RightNode), left));
        }
    case zs::opIs: {
        // Either side failing to give an object or a class makes the result false instead of
        // raising.
        plat::TObject* obj = zs::objectOf(LeftNode->GetValue());
        const Variant right = rightValue(RightNode);
        const plat::TClass* cls = plat::VariantToClass(right);
        return Variant(obj != nullptr && cls != nullptr && obj->InheritsFrom(cls));
    }
    case zs::opPlus: {
        // Concatenation always joins texts, whatever the operands hold.
        const QString left = plat::VarToStr(LeftNode->GetValue());
        const QString right = plat::VarToStr(rightValue(RightNode));
        // The combined length is checked before the strings are joined.
        zs::checkJoin(left.size(), right.size());
        return Variant(left + right);
    }
    default:
        return LeftNode->GetValue();
    }
}

// ---------------------------------------------------------------- expression

TzsExpression::TzsExpression(TzsScript* script) : Script(script)
{
    // The None root gives the first operand a parent, so the splicing code always has a node to
    // attach under.
    RootNode = new TNoneNode;
    CurrentNode = RootNode;
}

TzsExpression::~TzsExpression()
{
    delete RootNode;
}

namespace {
// Deeper trees would recurse deeper than the stack allows while they are
// typed, evaluated and freed.
constexpr int kMaxExpressionNodes = 10000;

// The count covers operands and operators added so far, and a closing bracket gives one back.
void checkNodeCount(int count)
{
    if (count > kMaxExpressionNodes)
        throw plat::Exception(QStringLiteral("Expression too complex"));
}
} // namespace

void TzsExpression::appendOperand(TzsExpressionNode* node)
{
    // The limit is checked before the node is linked, so a rejected node leaves the tree
    // unchanged.
    checkNodeCount(m_nodeCount + 1);
    node->SourcePos = CurrentSourcePos;
    // The first free child slot of the current node is filled, left before right. A third operand
    // in a row means an operator was missing between them.
    if (!CurrentNode->LeftNode) {
        CurrentNode->setLeft(node);
    } else if (!CurrentNode->RightNode) {
        CurrentNode->setRight(node);
    } else {
        delete node;
        throw plat::Exception(QStringLiteral("Operator expected"));
    }
    // The new operand becomes the insertion point for the operator or operand that follows it.
    CurrentNode = node;
    ++m_nodeCount;
}

void TzsExpression::AppendConstant(const Variant& value)
{
    appendOperand(new TzsOperandNode(value));
}

void TzsExpression::AppendDesignator(TzsDesignator* designator)
{
    appendOperand(new TzsDesignatorNode(designator));
}

void TzsExpression::AppendSet(TzsSetExpression* set)
{
    appendOperand(new TzsSetNode(set));
}

namespace {

TzsOperatorNode* createOperator(const QString& text)
{
    // Operator words are matched case-insensitively, e.g. "div" and "Div" both give TDivIntNode.
    const QString t = text.toUpper();
    if (t == QLatin1String(" ")) return new TNoneNode;
    if (t == QLatin1String(">")) return new TGreatNode;
    if (t == QLatin1String("<")) return new TLessNode;
    if (t == QLatin1String("<=")) return new TLessEqNode;
    if (t == QLatin1String(">=")) return new TGreatEqNode;
    if (t == QLatin1String("<>")) return new TNonEqNode;
    if (t == QLatin1String("=")) return new TEqNode;
    if (t == QLatin1String("+")) return new TPlusNode;
    if (t == QLatin1String("STRCAT")) return new TStrCatNode;
    if (t == QLatin1String("-")) return new TMinusNode;
    if (t == QLatin1String("OR")) return new TOrNode;
    if (t == QLatin1String("XOR")) return new TXorNode;
    if (t == QLatin1String("*")) return new TMulNode;
    if (t == QLatin1String("/")) return new TDivFloatNode;
    if (t == QLatin1String("DIV")) return new TDivIntNode;
    if (t == QLatin1String("MOD")) return new TModNode;
    if (t == QLatin1String("AND")) return new TAndNode;
    if (t == QLatin1String("SHL")) return new TShlNode;
    if (t == QLatin1String("SHR")) return new TShrNode;
    if (t == QLatin1String("(")) return new TLeftBracketNode;
    if (t == QLatin1String(")")) return new TRightBracketNode;
    if (t == QLatin1String("NOT")) return new TNotNode;
    if (t == QLatin1String("UNMINUS")) return new TUnMinusNode;
    if (t == QLatin1String("IN")) return new TInNode;
    if (t == QLatin1String("IS")) return new TIsNode;
    throw plat::Exception(QStringLiteral("Unknown operator '%1'").arg(text));
}

bool isLeftBracket(const TzsExpressionNode* node)
{
    auto* op = dynamic_cast<const TzsOperatorNode*>(node);
    return op && op->Op == zs::opLeftBracket;
}

// Anything that is not the left child is taken to be the right one.
void replaceChild(TzsExpressionNode* parent, TzsExpressionNode* oldChild, TzsExpressionNode* newChild)
{
    if (parent->LeftNode == oldChild)
        parent->setLeft(newChild);
    else
        parent->setRight(newChild);
}

} // namespace

void TzsExpression::AppendOperator(const QString& text)
{
    // Compared lowercased, so the word forms of unminus and not match in any case.
    const QString lower = text.toLower();
    if (lower == QLatin1String(")")) {
        TzsExpressionNode* n = CurrentNode;
        // Nodes with priority 5 or less are climbed past. The first node above that must be an
        // open bracket, or the ")" has no partner.
        while (n && n->Priority() <= 5)
            n = n->ParentNode;
        if (!n || !isLeftBracket(n))
            throw plat::Exception(QStringLiteral("'(' expected"));
        // The bracket's content takes the bracket's place under its parent, and the bracket is
        // freed once its left pointer has been cleared.
        TzsExpressionNode* inner = n->LeftNode;
        n->LeftNode = nullptr;
        replaceChild(n->ParentNode, n, inner);
        delete n;
        --m_nodeCount;
        CurrentNode = inner ? inner : RootNode;
        return;
    }
    TzsOperatorNode* node = createOperator(text);
    node->Script = Script;
    // The open bracket and the prefix operators take an operand's place and then collect their
    // argument as their left child.
    if (lower == QLatin1String("(") || lower == QLatin1String("unminus") || lower == QLatin1String("not")) {
        appendOperand(node);
        return;
    }
    node->SourcePos = CurrentSourcePos;
    // The new node is freed first, then the same check throws.
    if (m_nodeCount + 1 > kMaxExpressionNodes) {
        delete node;
        checkNodeCount(m_nodeCount + 1);
    }
    ++m_nodeCount;
    auto attachTo = [&](TzsExpressionNode* parent) {
        if (!parent->LeftNode)
            parent->setLeft(node);
        else
            parent->setRight(node);
        CurrentNode = node;
    };
    // The count reaching 2 puts the operator directly under the current node, with no priority
    // climb.
    if (m_nodeCount == 2) {
        attachTo(CurrentNode);
        return;
    }
    TzsExpressionNode* candidate = nullptr;
    TzsExpressionNode* climb = CurrentNode;
    // When the insertion point is an open bracket, the operator goes inside it instead of taking
    // the bracket as its operand.
    if (!isLeftBracket(CurrentNode)) {
        candidate = CurrentNode;
        climb = CurrentNode->ParentNode;
    }
    // Every ancestor whose priority number is not above the new operator's binds at least as
    // tightly, so the operator climbs past it. Equal priorities climb too, which makes chains
    // left-associative: a - b - c becomes (a - b) - c.
    while (climb && node->Priority() >= climb->Priority()) {
        candidate = climb;
        climb = climb->ParentNode;
    }
    // Running out of ancestors means no node would take the operator.
    if (!climb) {
        delete node;
        throw plat::Exception(QStringLiteral("Invalid expression"));
    }
    if (!candidate) {
        attachTo(climb);
        return;
    }
    // The operator takes the climbed subtree's place and adopts it as its left operand. For a + b
    // * c, where * stops at +, b becomes the left of * under + and c later fills the right of *.
    replaceChild(climb, candidate, node);
    node->setLeft(candidate);
    CurrentNode = node;
}

namespace {

bool isComparison(int op)
{
    // The operator codes from opGreat through opEq are treated as one contiguous range of
    // comparisons.
    return op >= zs::opGreat && op <= zs::opEq;
}

bool boolOperatorAllowed(const TzsOperatorNode* n)
{
    return n->Op == zs::opNonEq || n->Op == zs::opEq || n->Op == zs::opOr || n->Op == zs::opXor ||
           n->Op == zs::opAnd || n->Op == zs::opNot;
}

} // namespace

// Children are typed first, so each operator sees the final kinds of its operands. Nodes that are
// not operators keep the kind they were built with.
void TzsExpression::typeNode(TzsExpressionNode* node, QString& errorPos)
{
    auto* op = dynamic_cast<TzsOperatorNode*>(node);
    if (!op)
        return;
    if (op->LeftNode)
        typeNode(op->LeftNode, errorPos);
    if (op->RightNode)
        typeNode(op->RightNode, errorPos);
    const TzsVarType t1 = op->LeftNode ? op->LeftNode->Kind : fvtVariant;
    const QString n1 = op->LeftNode ? op->LeftNode->DeclaredType : QString();
    const TzsVarType t2 = op->RightNode ? op->RightNode->Kind : fvtVariant;
    const QString n2 = op->RightNode ? op->RightNode->DeclaredType : QString();
    // Two boolean operands mark the operator for short-circuit evaluation.
    if (t1 == fvtBool && t2 == fvtBool)
        op->ShortCircuit = true;

    bool fits = false;
    // An absent operand counts as fvtVariant and fits any target, so unary operators are judged by
    // their left kind alone; e.g. unary minus on a string fails because only comparison, plus and
    // in are allowed on strings.
    if (op->Op == zs::opIs && t1 == fvtClass && t2 == fvtClass) {
        fits = true;
    } else if (zsTypesCompatible(t1, n1, t2, n2, Script)) {
        // The left kind is the target and the right the source, e.g. int + float fits because an
        // integer target accepts a float source.
        switch (t1) {
        case fvtBool: fits = boolOperatorAllowed(op); break;
        case fvtChar:
        case fvtString: fits = isComparison(op->Op) || op->Op == zs::opPlus || op->Op == zs::opIn; break;
        case fvtClass:
        case fvtArray: fits = op->Op == zs::opNonEq || op->Op == zs::opEq; break;
        default: fits = true;
        }
    }

    TzsVarType result = t1;
    QString resultName = n1;
    const bool int1 = t1 == fvtInt || t1 == fvtInt64;
    const bool int2 = t2 == fvtInt || t2 == fvtInt64;
    // Mixing integer and float gives float, and "/" on two integers also gives float, e.g. 7 / 2
    // is typed fvtFloat while 7 div 2 stays integer.
    if ((int1 && t2 == fvtFloat) || (t1 == fvtFloat && int2) || (int1 && int2 && op->Op == zs::opDivFloat)) {
        result = fvtFloat;
        resultName.clear();
    }
    // These always yield boolean, whatever their operands.
    if (isComparison(op->Op) || op->Op == zs::opIn || op->Op == zs::opIs) {
        result = fvtBool;
        resultName.clear();
    }
    op->Kind = result;
    op->DeclaredType = resultName;
    // Only the first mismatch in post-order is kept, which is the leftmost innermost one.
    if (!fits && errorPos.isEmpty())
        errorPos = op->SourcePos;
}

namespace {

// A literal operand, neither a designator nor a set.
bool isConstant(const TzsExpressionNode* node)
{
    return node && typeid(*node) == typeid(TzsOperandNode);
}

} // namespace

// An operator over constants only is evaluated once, here; the constant it
// becomes keeps the operator's type and position. One that raises (1 div 0)
// stays, so that its error comes when, and only if, the script reaches it.
TzsExpressionNode* TzsExpression::foldConstants(TzsExpressionNode* node)
{
    auto* op = dynamic_cast<TzsOperatorNode*>(node);
    if (!op)
        return node;
    if (op->LeftNode)
        op->setLeft(foldConstants(op->LeftNode));
    if (op->RightNode)
        op->setRight(foldConstants(op->RightNode));
    // The is operator is never folded. Every operand present must be an exact literal node, so a
    // designator or a set blocks folding of every operator above it.
    if (op->Op == zs::opIs || !isConstant(op->LeftNode) || (op->RightNode && !isConstant(op->RightNode)))
        return node;
    Variant value;
    // The node is evaluated with its real operands here, before prepareOperators has run.
    try {
        value = op->GetValue();
    } catch (const plat::Exception&) {
        return node;
    }
    // The new node is returned to the caller, which links it into the parent, because the parent
    // pointer of the old operator is not updated here.
    auto* folded = new TzsOperandNode(value);
    folded->Kind = op->Kind;
    folded->DeclaredType = op->DeclaredType;
    folded->SourcePos = op->SourcePos;
    delete op;
    return folded;
}

void TzsExpression::prepareOperators(TzsExpressionNode* node)
{
    auto* op = dynamic_cast<TzsOperatorNode*>(node);
    if (!op)
        return;
    prepareOperators(op->LeftNode);
    prepareOperators(op->RightNode);
    op->prepareOperands();
}

// Returns the source position of the first type mismatch, or an empty string when everything fits.
// Must be called once, after the last Append call.
QString TzsExpression::Complete()
{
    // The lone None root goes; its child is the tree.
    TzsExpressionNode* root = RootNode;
    TzsExpressionNode* tree = root->LeftNode;
    root->LeftNode = nullptr;
    if (auto* op = dynamic_cast<TzsOperatorNode*>(root); op && op->Op == zs::opNone && root->RightNode == nullptr) {
        delete root;
        // An empty expression becomes a Null literal, so the tree always has a root.
        RootNode = tree ? tree : new TzsOperandNode(plat::Null());
    } else {
        root->LeftNode = tree;
    }
    RootNode->ParentNode = nullptr;
    QString errorPos;
    typeNode(RootNode, errorPos);
    // Folding is skipped when typing failed, so mismatched operators are never evaluated at
    // compile time.
    if (errorPos.isEmpty()) {
        RootNode = foldConstants(RootNode);
        RootNode->ParentNode = nullptr;
    }
    // Operand caching runs after folding, so it sees only the nodes that remain.
    prepareOperators(RootNode);
    CurrentNode = RootNode;
    Kind = RootNode->Kind;
    DeclaredType = RootNode->DeclaredType;
    auto* dn = dynamic_cast<TzsDesignatorNode*>(RootNode);
    // Only a bare, writable designator can be assigned through the expression; every other root is
    // read-only.
    ReadOnly = !dn || dn->Designator->ReadOnly;
    return errorPos;
}

namespace {

bool refersTo(TzsExpressionNode* node, TzsCustomVariable* variable)
{
    auto* dn = dynamic_cast<TzsDesignatorNode*>(node);
    return dn && dn->Designator->FormKind == TzsDesignator::PlainVariable && dn->Designator->Target == variable;
}

QString opText(int op)
{
    switch (op) {
    case zs::opPlus: return QStringLiteral("+");
    case zs::opMinus: return QStringLiteral("-");
    case zs::opMul: return QStringLiteral("*");
    default: return QStringLiteral("/");
    }
}

} // namespace

// Returns the operator text of the in-place form, or a single space when no rewrite applies. For x
// := x - 3 the root becomes the literal 3 and "-" is returned.
QString TzsExpression::RewriteInPlace(TzsDesignator* target)
{
    const QString none = QStringLiteral(" ");
    if (!target || target->FormKind != TzsDesignator::PlainVariable)
        return none;
    auto* root = dynamic_cast<TzsOperatorNode*>(RootNode);
    // Concatenation is never rewritten: it joins texts, the in-place forms add.
    if (!root || root->isStrCat() ||
        !(root->Op == zs::opPlus || root->Op == zs::opMinus || root->Op == zs::opMul || root->Op == zs::opDivFloat))
        return none;
    // Only a plain-variable designator naming this exact variable counts as a reference to it.
    TzsCustomVariable* variable = target->Target;
    // The left-hand form works for all four operators. The root is deleted with the variable's
    // designator as its left child, and only the detached right side is kept.
    if (root->RightNode && refersTo(root->LeftNode, variable)) {
        TzsExpressionNode* keep = root->RightNode;
        root->RightNode = nullptr;
        const QString result = opText(root->Op);
        delete root;
        RootNode = keep;
        keep->ParentNode = nullptr;
        return result;
    }
    // Operands may only be swapped for commutative + and *. Strings and variants are excluded
    // because e + s is not s + e when they hold text.
    if ((root->Op == zs::opPlus || root->Op == zs::opMul) && root->LeftNode && refersTo(root->RightNode, variable) &&
        variable->Kind != fvtString && variable->Kind != fvtVariant) {
        TzsExpressionNode* keep = root->LeftNode;
        root->LeftNode = nullptr;
        const QString result = opText(root->Op);
        delete root;
        RootNode = keep;
        keep->ParentNode = nullptr;
        return result;
    }
    return none;
}

// Gives the single item the expression reads when it is a designator or a literal, and null for
// any operator tree.
TzsCustomVariable* TzsExpression::SoleOperand() const
{
    if (auto* dn = dynamic_cast<TzsDesignatorNode*>(RootNode))
        return dn->ReadItem;
    if (dynamic_cast<TzsOperandNode*>(RootNode))
        return RootNode;
    return nullptr;
}

Variant TzsExpression::GetValue()
{
    return RootNode->GetValue();
}

// Writes to a read-only expression are dropped silently.
void TzsExpression::SetValue(const Variant& value)
{
    if (ReadOnly)
        return;
    if (auto* dn = dynamic_cast<TzsDesignatorNode*>(RootNode))
        dn->Designator->SetValue(value);
}

// ---------------------------------------------------------------- type rules

bool zsIsClassCompatible(const QString& targetClassName, const QString& sourceClassName, TzsScript* script)
{
    // Without a script no class can be looked up, so nothing is compatible.
    if (!script)
        return false;
    TzsClassVariable* target = script->FindClass(targetClassName);
    TzsClassVariable* source = script->FindClass(sourceClassName);
    // Both names must resolve to classes, and the source must inherit from the target.
    return target && source && source->ClassRef->InheritsFrom(target->ClassRef);
}

bool zsTypesCompatible(TzsVarType targetType, const QString& targetTypeName, TzsVarType sourceType,
                       const QString& sourceTypeName, TzsScript* script)
{
    // The target is the kind being written to, the source the kind being read. fvtVariant is
    // accepted on either side except where an enum or class needs a name.
    switch (targetType) {
    case fvtInt:
    case fvtInt64:
        // A 64-bit integer takes what an integer takes (it took nothing at
        // all, which made Int64 variables unusable).
        return sourceType == fvtInt || sourceType == fvtFloat || sourceType == fvtVariant || sourceType == fvtEnum ||
               sourceType == fvtInt64;
    case fvtBool: return sourceType == fvtBool || sourceType == fvtVariant;
    case fvtFloat:
        return sourceType == fvtInt || sourceType == fvtFloat || sourceType == fvtVariant || sourceType == fvtInt64;
    case fvtChar:
    case fvtString: return sourceType == fvtChar || sourceType == fvtString || sourceType == fvtVariant;
    case fvtClass:
        return sourceType == fvtVariant ||
               (sourceType == fvtClass && zsIsClassCompatible(targetTypeName, sourceTypeName, script));
    case fvtArray: return sourceType == fvtArray || sourceType == fvtVariant;
    case fvtVariant: return true;
    // Two enums match only when their type names are equal, ignoring case.
    case fvtEnum:
        return sourceType == fvtInt || sourceType == fvtVariant || sourceType == fvtInt64 ||
               (sourceType == fvtEnum && targetTypeName.compare(sourceTypeName, Qt::CaseInsensitive) == 0);
    default: return false;
    }
}

// Stricter than zsTypesCompatible: a float may not be assigned to an integer, e.g. i := 2.5 is
// rejected, though int + float is a valid expression.
bool zsAssignCompatible(TzsCustomVariable* variable, TzsCustomVariable* expression, TzsScript* script)
{
    if ((variable->Kind == fvtInt || variable->Kind == fvtInt64) && expression->Kind == fvtFloat)
        return false;
    return zsTypesCompatible(variable->Kind, variable->DeclaredType, expression->Kind, expression->DeclaredType,
                             script);
}
