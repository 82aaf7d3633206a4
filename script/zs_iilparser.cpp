/*
 * Turns a grammar's XML text into a tree of GNode records once per distinct text and caches it,
 * then matches a program against that tree with a recursive, backtracking Matcher driven by the
 * lexer. The matcher writes OutLine records as it goes and cuts them back whenever it backtracks;
 * only after the whole match are they turned into the intermediate XML document.
 * TzsILParser::LoadLanguage fetches the compiled grammar and configures the lexer from its parser
 * settings. BuildIntermediate honours a leading #language line, runs the matcher, builds the
 * document and reports any error to the CompileHost. Units named in a uses node are compiled by
 * nested parsers that share the list of included units, so each unit is taken in once.
 */
#include "zs_iilparser.h"

#include "CodePage.h"
#include "Exceptions.h"
#include "StringList.h"
#include "zs_iinterpreter.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <deque>
#include <vector>

namespace zs {

// ---------------------------------------------------------------- compiled grammar
//
// The grammar document is turned once into a tree of plain nodes with their
// attributes decoded and references resolved; matching then touches no XML.

enum class Kind : quint8 {
    // The node made for each top-level rule element; kindOf never returns it, so only compile
    // creates one.
    RuleDef,
    Sequence,
    Switch,
    OptSwitch,
    Loop,
    OptLoop,
    Optional,
    Char,
    Keyword,
    // Like Keyword, but a word that the lexer knows as a keyword gives length 0, so it fails.
    Ident,
    Number,
    String,
    FrString,
    Eol,
    // Any element name that is not a known kind; compile resolves it to the rule of that name.
    Ref,
};

// Nodes point at each other and at rules by raw pointer; all of them live in
// CompiledGrammar::nodes.
struct GNode {
    Kind kind = Kind::Sequence;
    // Set false only by skip="0"; any other value or none leaves it true.
    bool skipBlanks = true; // char: blanks and comments may precede it
    bool loopSkip = false;  // loop: discard a message after a full repetition
    // Copied into m_terminator when this element's message is recorded; a loop with more than one
    // repetition then drops that message.
    bool term = false;
    // Set when the node attribute is "uses": wrapNode then includes the named units instead of
    // writing a node.
    bool nodeUses = false;
    bool nodeExpr = false;
    // True whenever an err attribute is given, even if its message is undefined; errMessage then
    // stays empty and recordError records nothing.
    bool hasErr = false;
    QString text; // lower case; on a loop, the separator
    QString node; // lower case
    // Name of the empty line that writeAdd appends after a successful match.
    QString add;
    // Escaped at compile time because OutLine values are written into the document as they stand.
    QString addText; // escaped, empty when not given
    QString errMessage;
    QString name; // element name as written (rule name, reference name)
    // Resolved only for Ref nodes; it stays null for an undefined rule, and matchTail throws when
    // it reaches one.
    const GNode* rule = nullptr;
    std::vector<const GNode*> children;
};

// Shared read-only between parsers through grammarFor's cache, so nothing in it changes after
// compile.
struct CompiledGrammar {
    // Owns the XML items that types and each GrammarRoot point into.
    std::unique_ptr<TzsXMLDocument> doc;
    // A deque, because emplace_back keeps earlier elements in place, so the GNode pointers taken
    // during compile stay valid.
    std::deque<GNode> nodes;
    // The rule named program in any case, or null; run then matches nothing and succeeds.
    const GNode* program = nullptr;
    std::vector<std::pair<QString, QString>> settings; // lower-case name, text
    QStringList keywords;
    // The first types element; buildDocument appends a copy of it to every intermediate document.
    const TzsXMLItem* types = nullptr;
    // Undefined rules and messages; compile goes on despite them, and checkGrammar reports them.
    QStringList problems;
};

namespace {

// Deeper element nesting in the grammar makes compileElement throw the invalid-language error.
constexpr int kMaxGrammarDepth = 200;
// Backstop for builds with large frames (sanitizers): the recursion of one
// compile, units included, stays within this much of the thread's stack.
constexpr std::ptrdiff_t kMaxStackBytes = 4 * 1024 * 1024;

// The frame address where the outermost compile on this thread started.
thread_local const char* tStackBase = nullptr;

// Assumes the stack grows downward; it returns 0 when no compile has marked a base on this thread.
std::ptrdiff_t stackUsed()
{
    const char* here = static_cast<const char*>(__builtin_frame_address(0));
    // For example, with a base at 0x9000 and the current frame at 0x8000, 4096 bytes are in use.
    return tStackBase && tStackBase > here ? tStackBase - here : 0;
}
// Once the cache holds this many grammars, the whole cache is emptied before the next insert.
constexpr int kMaxCachedGrammars = 32;

// Expects the element name already lower-cased; any name missing from the table becomes a Ref.
Kind kindOf(const QString& lowerName)
{
    static const QHash<QString, Kind> kinds{
        {QStringLiteral("sequence"), Kind::Sequence},
        {QStringLiteral("switch"), Kind::Switch},
        {QStringLiteral("optionalswitch"), Kind::OptSwitch},
        {QStringLiteral("loop"), Kind::Loop},
        {QStringLiteral("optionalloop"), Kind::OptLoop},
        {QStringLiteral("optional"), Kind::Optional},
        {QStringLiteral("char"), Kind::Char},
        {QStringLiteral("keyword"), Kind::Keyword},
        {QStringLiteral("ident"), Kind::Ident},
        {QStringLiteral("number"), Kind::Number},
        {QStringLiteral("string"), Kind::String},
        {QStringLiteral("frstring"), Kind::FrString},
        {QStringLiteral("eol"), Kind::Eol},
    };
    // So a rule named like a kind, such as "char", can never be referred to.
    return kinds.value(lowerName, Kind::Ref);
}

// An element's attributes, read from its text once: looking each one up in
// the text anew (TzsXMLItem::Prop) took most of a grammar's compile. The
// rule is Prop's: a name at the start of the text or after a blank, in any
// case; the first of a name counts.
class Attributes {
public:
    // Each pair is a name ending just before a =" and the text up to the next quote; for `text=","
    // skip="0"` that gives text "," and skip "0".
    explicit Attributes(const TzsXMLItem& item)
    {
        const QString& text = item.Text;
        // The search resumes after the closing quote, so an =" inside a value is not read as a new
        // attribute.
        for (qsizetype at = text.indexOf(u"=\""); at >= 0; at = text.indexOf(u"=\"", at + 1)) {
            // The name starts after the last blank before the =" sign, or at the start of the
            // text.
            const qsizetype nameStart = at > 0 ? text.lastIndexOf(u' ', at - 1) + 1 : 0;
            const qsizetype valueStart = at + 2;
            qsizetype valueEnd = text.indexOf(u'"', valueStart);
            if (valueEnd < 0)
                valueEnd = text.size();
            // Views into item.Text: the item must outlive this object, which compileElement's use
            // of it keeps.
            m_pairs.push_back({QStringView(text).mid(nameStart, at - nameStart),
                               QStringView(text).mid(valueStart, valueEnd - valueStart)});
            // A value without a closing quote runs to the end of the text and ends the scan.
            at = valueEnd;
        }
    }
    // Names compare without case; the first match wins, and its value is unescaped on each call.
    // An absent name gives an empty string.
    QString value(QStringView name) const
    {
        for (const auto& [key, value] : m_pairs)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return xmlUnescape(value.toString());
        return {};
    }

private:
    std::vector<std::pair<QStringView, QStringView>> m_pairs;
};

// Fills one CompiledGrammar; its m_errors table maps case-folded message names to their texts for
// the err attributes.
class GrammarCompiler {
public:
    explicit GrammarCompiler(CompiledGrammar& g) : m_g(g) {}

    // Rules are compiled only after readParser has filled m_errors, and references are resolved
    // only after every rule is compiled, so a rule may refer to one defined later.
    void compile()
    {
        const TzsXMLItem* root = m_g.doc->Root();
        const TzsXMLItem* parser = nullptr;
        std::vector<const TzsXMLItem*> rules;
        // Only the first parser and types elements count; every other top-level element is a rule.
        for (int i = 0; i < root->Count(); ++i) {
            const TzsXMLItem* child = root->Items(i);
            const QString lower = child->Name.toLower();
            if (lower == QLatin1String("parser")) {
                if (!parser)
                    parser = child;
            } else if (lower == QLatin1String("types")) {
                if (!m_g.types)
                    m_g.types = child;
            } else {
                rules.push_back(child);
            }
        }
        if (parser)
            readParser(parser);
        // Rule names are matched case-folded; with duplicate names the first rule wins, though
        // each duplicate is still compiled.
        QHash<QString, GNode*> table;
        std::vector<std::pair<GNode*, const TzsXMLItem*>> defs;
        for (const TzsXMLItem* item : rules) {
            GNode& n = m_g.nodes.emplace_back();
            n.kind = Kind::RuleDef;
            n.name = item->Name;
            n.node = item->Prop(QStringLiteral("node")).toLower();
            n.nodeUses = n.node == QLatin1String("uses");
            n.nodeExpr = n.node == QLatin1String("expr");
            const QString key = item->Name.toCaseFolded();
            if (!table.contains(key))
                table.insert(key, &n);
            defs.emplace_back(&n, item);
        }
        // Rule bodies start at depth 1 and each nested level adds one, against kMaxGrammarDepth.
        for (auto& [node, item] : defs)
            node->children = compileChildren(item, 1);
        // Every node, rule children included, is scanned, so each reference gets resolved or
        // reported.
        for (GNode& n : m_g.nodes) {
            if (n.kind != Kind::Ref)
                continue;
            n.rule = table.value(n.name.toCaseFolded(), nullptr);
            if (!n.rule)
                m_g.problems.append(QStringLiteral("Rule '%1' is not defined").arg(n.name));
        }
        // The key "program" is already case-folded, so a rule spelled Program is found too.
        m_g.program = table.value(QStringLiteral("program"), nullptr);
    }

private:
    // Keywords are the names of the keywords element's children; an errors child gives messages,
    // the first of each name counting; any other child becomes a setting with its text attribute.
    void readParser(const TzsXMLItem* parser)
    {
        for (int i = 0; i < parser->Count(); ++i) {
            const TzsXMLItem* child = parser->Items(i);
            const QString lower = child->Name.toLower();
            if (lower == QLatin1String("keywords")) {
                for (int k = 0; k < child->Count(); ++k)
                    m_g.keywords.append(child->Items(k)->Name);
            } else if (lower == QLatin1String("errors")) {
                for (int k = 0; k < child->Count(); ++k) {
                    const TzsXMLItem* e = child->Items(k);
                    const QString key = e->Name.toCaseFolded();
                    if (!m_errors.contains(key))
                        m_errors.insert(key, e->Prop(QStringLiteral("text")));
                }
            } else {
                m_g.settings.emplace_back(lower, child->Prop(QStringLiteral("text")));
            }
        }
    }

    std::vector<const GNode*> compileChildren(const TzsXMLItem* item, int depth)
    {
        std::vector<const GNode*> children;
        for (int i = 0; i < item->Count(); ++i)
            children.push_back(compileElement(item->Items(i), depth + 1));
        return children;
    }

    // The text and node attributes are lower-cased, so a grammar's literal words are stored in
    // lower case.
    const GNode* compileElement(const TzsXMLItem* item, int depth)
    {
        // Checked before anything is added, so a grammar that is too deep fails with an exception
        // and leaves no half-built node.
        if (depth > kMaxGrammarDepth)
            throw plat::Exception(message(Msg::SInvalidLanguage));
        GNode& n = m_g.nodes.emplace_back();
        const Attributes attributes(*item);
        n.name = item->Name;
        n.kind = kindOf(item->Name.toLower());
        n.text = attributes.value(u"text").toLower();
        n.node = attributes.value(u"node").toLower();
        n.nodeUses = n.node == QLatin1String("uses");
        n.nodeExpr = n.node == QLatin1String("expr");
        n.add = attributes.value(u"add");
        const QString addText = attributes.value(u"addtext");
        // An empty addtext means none, so writeAdd uses the escaped matched token.
        n.addText = addText.isEmpty() ? QString() : xmlEscape(addText);
        const QString err = attributes.value(u"err");
        // A name missing from the errors table is recorded as a problem but leaves hasErr set.
        if (!err.isEmpty()) {
            n.hasErr = true;
            const auto it = m_errors.constFind(err.toCaseFolded());
            if (it == m_errors.constEnd())
                m_g.problems.append(QStringLiteral("Message '%1' is not defined").arg(err));
            else
                n.errMessage = it.value();
        }
        // skip="0" stops a char from skipping blanks; skip="1" makes a loop drop its message;
        // these are the only values that matter.
        const QString skip = attributes.value(u"skip");
        n.skipBlanks = skip != QLatin1String("0");
        n.loopSkip = skip == QLatin1String("1");
        n.term = attributes.value(u"term") == QLatin1String("1");
        n.children = compileChildren(item, depth);
        return &n;
    }

    CompiledGrammar& m_g;
    QHash<QString, QString> m_errors;
};

// Each call builds a fresh, uncached grammar.
std::shared_ptr<const CompiledGrammar> compileGrammar(const QString& text)
{
    auto g = std::make_shared<CompiledGrammar>();
    g->doc = std::make_unique<TzsXMLDocument>();
    g->doc->LoadFromText(text);
    GrammarCompiler(*g).compile();
    return g;
}

// Keyed by the full grammar text. The lock is released while compiling, so two threads may compile
// the same text at once; the later insert then replaces the earlier one, and both results work.
std::shared_ptr<const CompiledGrammar> grammarFor(const QString& text)
{
    static QMutex mutex;
    // Allocated with new and never deleted, so the cache is never destroyed at program exit.
    static auto* cache = new QHash<QString, std::shared_ptr<const CompiledGrammar>>;
    {
        QMutexLocker lock(&mutex);
        const auto it = cache->constFind(text);
        if (it != cache->constEnd())
            return it.value();
    }
    // compileGrammar may throw; nothing is cached then.
    auto g = compileGrammar(text);
    QMutexLocker lock(&mutex);
    // A returned shared_ptr keeps its grammar alive even after the cache has been cleared.
    if (cache->size() >= kMaxCachedGrammars)
        cache->clear();
    cache->insert(text, g);
    return g;
}

// Tries each include directory in order and stops at the first existing file; with no match, the
// path tried last is the one opened, and the open error names it.
QString readUnitFile(const CompileHost* host, const QString& unitName)
{
    QString name = unitName;
    // For example, unit "lib\a.pas" with directory "src" is tried as "src/lib/a.pas".
    name.replace(u'\\', u'/');
    QString path = name;
    if (host) {
        // dir is taken by value, so its separators can be changed without touching the host's
        // list.
        for (QString dir : host->IncludeDirs) {
            dir.replace(u'\\', u'/');
            if (!dir.isEmpty() && !dir.endsWith(u'/'))
                dir.append(u'/');
            path = dir + name;
            if (QFileInfo(path).isFile())
                break;
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw plat::EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    // As a list of lines, each followed by a line break, whatever the file's
    // own line ends.
    plat::TStringList lines;
    // The bytes are decoded as code page 1250 whatever the file's real encoding.
    lines.SetText(plat::cp1250ToUnicode(file.readAll()));
    return lines.Text();
}

} // namespace

QString nestingTooDeepMessage() { return QStringLiteral("Nesting too deep"); }

// Compiles afresh, bypassing the cache, and adds the missing-program problem that compile itself
// does not report.
QStringList checkGrammar(const QString& grammarText)
{
    auto g = compileGrammar(grammarText);
    QStringList problems = g->problems;
    if (!g->program)
        problems.append(QStringLiteral("Rule 'program' is not defined"));
    return problems;
}

// ---------------------------------------------------------------- matcher

// One line of the intermediate program. Positions stay lexer positions until
// the document is built: most lines are dropped again while backtracking.
struct OutLine {
    // A Start and its End become one element holding the lines between them; Empty is a leaf; Tree
    // carries a whole subtree compiled from a unit.
    enum Type : quint8 { Start, End, Empty, Tree };
    // Selects which attributes buildDocument writes; positions are turned into line and column
    // only then.
    enum Attrs : quint8 { NoAttrs, Pos, PosPos1, TextPos, Unit };
    Type type = Empty;
    Attrs attrs = NoAttrs;
    // Lexer positions, which count from 1.
    int pos = 0;
    int pos1 = 0;
    QString name;
    QString value; // escaped text of an add element, or the unit name
    // Set only on Tree lines; buildDocument hands it over to the document.
    std::unique_ptr<TzsXMLItem> tree;
};

// Used once per BuildIntermediate. m_out grows as elements match and shrinks back to l0 when they
// fail, so after run it describes only the match that held.
class Matcher {
public:
    explicit Matcher(TzsILParser& parser)
        : m_parser(parser), m_lex(parser.Lexer), m_grammar(*parser.m_grammar)
    {
    }

    // Returns the outcome; message and position describe a failure.
    bool run(QString& message, QString& position);
    void buildDocument(TzsXMLItem* root);

private:
    // Keeps m_depth equal to the current recursion depth on every return path, exceptions
    // included.
    struct DepthGuard {
        explicit DepthGuard(int& d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
        int& depth;
    };

    bool match(const GNode* e);
    bool matchLoop(const GNode* e, int p0, int l0);
    [[gnu::noinline]] void restore(int p0, int l0);
    bool matchTail(const GNode* e, int p0, int l0);
    // Kept out of line: only match, matchLoop and matchTail sit on the
    // recursion path, so their frames stay small.
    [[gnu::noinline]] void recordError(const GNode* e, int p0);
    [[gnu::noinline]] void writeReportExpression(const QString& token);
    [[gnu::noinline]] void writeAdd(const GNode* e, const QString& token);
    [[gnu::noinline]] void failFatalDepth();
    void discardMessage();
    void setFatal(const QString& message, const QString& position);
    bool viewEquals(QStringView token, const QString& text) const;
    int startPosition(int p0);
    [[gnu::noinline]] void wrapNode(const GNode* e, int p0, int l0);
    void processUses(int l0);
    int includeUnit(const QString& unitName, int at);
    void appendLine(OutLine::Type type, const QString& name, OutLine::Attrs attrs = OutLine::NoAttrs, int pos = 0,
                    const QString& value = {});
    QString attributes(const OutLine& line) const;
    void checkEnd(QString& message, QString& position);

    TzsILParser& m_parser;
    TzsParser& m_lex;
    const CompiledGrammar& m_grammar;

    // In document order; positions inside it are indices that restore and wrapNode use as l0
    // marks.
    std::vector<OutLine> m_out;
    int m_depth = 0;

    // The first recorded error; later errors are ignored until discardMessage clears it.
    QString m_message;
    int m_errorPos = 0;
    QString m_errorXY;
    // Whether the element that gave m_message had term="1".
    bool m_terminator = false;
    // The last discarded message, kept so that checkEnd can report it if it explains the leftover
    // text.
    QString m_discardedMessage;
    int m_discardedPos = 0;
    QString m_discardedXY;

    // Once set, every match returns false at once, and run reports the first fatal message given.
    bool m_fatal = false;
    QString m_fatalMessage;
    QString m_fatalXY;
};

// Lower-cased grammar text is compared exactly when the lexer is case sensitive, and without case
// otherwise.
bool Matcher::viewEquals(QStringView token, const QString& text) const
{
    return m_lex.CaseSensitive ? token == text : token.compare(text, Qt::CaseInsensitive) == 0;
}

void Matcher::appendLine(OutLine::Type type, const QString& name, OutLine::Attrs attrs, int pos, const QString& value)
{
    OutLine line;
    line.type = type;
    line.attrs = attrs;
    line.pos = pos;
    line.name = name;
    line.value = value;
    m_out.push_back(std::move(line));
}

// Values are escaped beforehand, so only the line and column text are added here.
QString Matcher::attributes(const OutLine& line) const
{
    const auto xy = [&](int p) { return m_lex.PositionToXY(p); };
    switch (line.attrs) {
    case OutLine::Pos:
        return QLatin1String("pos=\"") + xy(line.pos) + u'"';
    case OutLine::PosPos1:
        return QLatin1String("pos=\"") + xy(line.pos) + QLatin1String("\" pos1=\"") + xy(line.pos1) + u'"';
    case OutLine::TextPos:
        return QLatin1String("text=\"") + line.value + QLatin1String("\" pos=\"") + xy(line.pos) + u'"';
    case OutLine::Unit:
        return QLatin1String("unit=\"") + line.value + u'"';
    case OutLine::NoAttrs:
        break;
    }
    return {};
}

void Matcher::setFatal(const QString& message, const QString& position)
{
    if (m_fatal)
        return;
    m_fatal = true;
    m_fatalMessage = message;
    m_fatalXY = position;
}

// Finds the first token at or after p0 with blanks skipped, so a node starts at its first token,
// not at the blanks before it; the lexer's place is put back afterwards.
int Matcher::startPosition(int p0)
{
    const int current = m_lex.CurrentPos;
    const int token = m_lex.TokenStart;
    m_lex.SetPosition(p0);
    m_lex.SkipSpaces();
    const int start = m_lex.CurrentPos;
    m_lex.CurrentPos = current;
    m_lex.TokenStart = token;
    return start;
}

// Keeps only the first message since the last discard, and only for elements with a defined
// message; its position is the first non-blank at or after p0.
void Matcher::recordError(const GNode* e, int p0)
{
    // An element with an undefined message never blocks a later one.
    if (!e->hasErr || !m_message.isEmpty() || e->errMessage.isEmpty())
        return;
    m_message = e->errMessage;
    m_lex.SetPosition(p0);
    m_lex.SkipSpaces();
    m_errorPos = m_lex.CurrentPos;
    m_errorXY = m_lex.GetXYPosition();
    m_terminator = e->term;
}

void Matcher::failFatalDepth()
{
    setFatal(nestingTooDeepMessage(), m_lex.GetXYPosition());
}

// The previous discarded message survives when there is none to discard.
void Matcher::discardMessage()
{
    if (!m_message.isEmpty()) {
        m_discardedMessage = m_message;
        m_discardedPos = m_errorPos;
        m_discardedXY = m_errorXY;
    }
    m_message.clear();
}

// Whatever an element wrote describes the tokens it consumed: when the
// position goes back, its lines go too (a failed first alternative would
// otherwise leave a stray copy of what the next alternative writes again).
void Matcher::restore(int p0, int l0)
{
    // Both marks come from the same moment, so the lexer and the output go back together.
    m_lex.SetPosition(p0);
    if (int(m_out.size()) > l0)
        m_out.erase(m_out.begin() + l0, m_out.end());
}

// Each call notes the lexer position p0 and the output size l0 on entry; every kind uses them to
// undo its own partial work.
bool Matcher::match(const GNode* e)
{
    if (m_fatal)
        return false;
    // Both limits end the whole compile with the nesting error instead of overflowing the stack.
    if (m_depth >= kMaxMatchDepth || stackUsed() > kMaxStackBytes) {
        failFatalDepth();
        return false;
    }
    DepthGuard guard(m_depth);
    const int p0 = m_lex.CurrentPos;
    const int l0 = int(m_out.size());
    switch (e->kind) {
    // Alternatives are tried in order and the first success wins; only after all have failed does
    // the switch record its own message.
    case Kind::Switch:
    case Kind::OptSwitch:
        for (const GNode* child : e->children) {
            if (match(child))
                return true;
            if (m_fatal)
                return false;
        }
        if (e->kind == Kind::OptSwitch)
            return true;
        recordError(e, p0);
        return false;
    case Kind::Loop:
    case Kind::OptLoop:
        return matchLoop(e, p0, l0);
    // The children form a sequence; if any fails, everything they consumed and wrote is undone,
    // and the element still succeeds unless the compile has become fatal.
    case Kind::Optional:
        for (const GNode* child : e->children) {
            if (!match(child)) {
                restore(p0, l0);
                break;
            }
        }
        return !m_fatal;
    default:
        return matchTail(e, p0, l0);
    }
}

// Repeats the children as a sequence until a repetition fails or consumes nothing. For "a, b, c"
// with the separator "," it matches three items and then finds no comma.
bool Matcher::matchLoop(const GNode* e, int p0, int l0)
{
    int count = 0;
    int r = m_lex.CurrentPos;
    bool ok = true;
    for (;;) {
        ++count;
        const int s = m_lex.CurrentPos;
        ok = true;
        for (const GNode* child : e->children) {
            if (!match(child)) {
                ok = false;
                break;
            }
        }
        if (m_fatal)
            return false;
        r = m_lex.CurrentPos;
        // The separator is a single character compared with the stored lower-case text; without it
        // the position goes back to r and the loop ends.
        if (ok && !e->text.isEmpty()) {
            m_lex.SkipSpaces();
            const int at = m_lex.CurrentPos;
            if (m_lex.scanChar() == 0 || m_lex.view(at, 1) != e->text) {
                m_lex.SetPosition(r);
                break;
            }
        }
        // A repetition that consumed nothing ends the loop, so a loop of children that may all be
        // empty cannot spin forever.
        if (m_lex.CurrentPos == s || !ok)
            break;
    }
    bool result = ok;
    // Any repetition beyond the first makes the loop succeed; the failed last attempt only ends
    // it, so its error can be dropped.
    if (count > 1) {
        result = true;
        m_lex.SetPosition(r);
        if (e->loopSkip || m_terminator)
            discardMessage();
    }
    // An optional loop whose first repetition failed undoes it and succeeds having consumed
    // nothing.
    if (!result && e->kind == Kind::OptLoop) {
        restore(p0, l0);
        result = true;
    }
    return result;
}

// First matches the element's own token or the rule it refers to, then its children in order; any
// failure undoes everything back to p0 and l0.
bool Matcher::matchTail(const GNode* e, int p0, int l0)
{
    bool ok = true;
    // Words and characters are compared in place; their text is taken only
    // when an add element needs it.
    int start = 0;
    // A length of -1 marks kinds not compared in place; for those, ok is already decided.
    int length = -1;
    QString token;
    switch (e->kind) {
    case Kind::RuleDef:
    case Kind::Sequence:
        break;
    // Reaching an undefined rule throws the invalid-language error, so checkGrammar's problems
    // become a failure here.
    case Kind::Ref:
        if (!e->rule)
            throw plat::Exception(message(Msg::SInvalidLanguage));
        ok = match(e->rule);
        if (m_fatal)
            return false;
        break;
    case Kind::Eol:
        ok = m_lex.GetEOL();
        break;
    case Kind::Char:
        if (e->skipBlanks)
            m_lex.SkipSpaces();
        start = m_lex.CurrentPos;
        length = m_lex.scanChar();
        break;
    case Kind::Keyword:
        length = m_lex.scanWord();
        start = m_lex.CurrentPos - length;
        break;
    case Kind::Ident:
        length = m_lex.scanWord();
        start = m_lex.CurrentPos - length;
        // A keyword is refused as an identifier by turning its length to 0, which then fails
        // below.
        if (length > 0 && m_lex.isKeyWord(m_lex.view(start, length)))
            length = 0;
        break;
    case Kind::Number:
        token = m_lex.GetNumber();
        ok = !token.isEmpty() && (e->text.isEmpty() || viewEquals(token, e->text));
        break;
    case Kind::String:
        token = m_lex.GetString();
        ok = !token.isEmpty() && (e->text.isEmpty() || viewEquals(token, e->text));
        break;
    // The report expression lines are written before the text check; if the check fails, restore
    // removes them again.
    case Kind::FrString:
        token = m_lex.GetZDString();
        if (!token.isEmpty())
            writeReportExpression(token);
        ok = !token.isEmpty() && (e->text.isEmpty() || viewEquals(token, e->text));
        break;
    default:
        break;
    }
    if (length >= 0) {
        ok = length > 0 && (e->text.isEmpty() || viewEquals(m_lex.view(start, length), e->text));
        if (ok && !e->add.isEmpty())
            token = m_lex.view(start, length).toString();
    }

    if (!ok) {
        recordError(e, p0);
        restore(p0, l0);
        return false;
    }

    // An element other than a rule wraps only what its own token or referenced rule wrote, so its
    // node closes before its children's lines; a rule wraps afterwards so that its node holds
    // everything its body wrote.
    if (e->kind != Kind::RuleDef && !e->node.isEmpty())
        wrapNode(e, p0, l0);
    if (!e->add.isEmpty())
        writeAdd(e, token);
    for (const GNode* child : e->children) {
        if (!match(child)) {
            ok = false;
            break;
        }
    }
    if (m_fatal)
        return false;
    if (!ok) {
        restore(p0, l0);
        return false;
    }
    if (e->kind == Kind::RuleDef && !e->node.isEmpty())
        wrapNode(e, p0, l0);
    return true;
}

// Wraps the lines written since l0 in the element's node, or includes the
// units they name when the node is uses.
// A bracketed report expression is a call of Get with its text.
void Matcher::writeReportExpression(const QString& token)
{
    // All four lines carry the position after the token; the string value is the escaped token in
    // single quotes.
    const int pos = m_lex.CurrentPos;
    appendLine(OutLine::Start, QStringLiteral("dsgn"), OutLine::Pos, pos);
    appendLine(OutLine::Empty, QStringLiteral("node"), OutLine::TextPos, pos, QStringLiteral("Get"));
    appendLine(OutLine::Start, QStringLiteral("expr"), OutLine::Pos, pos);
    appendLine(OutLine::Empty, QStringLiteral("string"), OutLine::TextPos, pos, u'\'' + xmlEscape(token) + u'\'');
    appendLine(OutLine::End, QStringLiteral("expr"));
    appendLine(OutLine::End, QStringLiteral("dsgn"));
}

// For kinds that take no token text, and for in-place words when add is empty, token is empty, so
// the line's text is empty unless addtext is given.
void Matcher::writeAdd(const GNode* e, const QString& token)
{
    appendLine(OutLine::Empty, e->add, OutLine::TextPos, m_lex.CurrentPos, e->addText.isEmpty() ? xmlEscape(token) : e->addText);
}

// The start line goes in at l0, ahead of what the element wrote; for an expr node pos1 records
// where the expression ends.
void Matcher::wrapNode(const GNode* e, int p0, int l0)
{
    if (e->nodeUses) {
        processUses(l0);
        return;
    }
    OutLine start;
    start.type = OutLine::Start;
    start.name = e->node;
    // Skips the blanks after p0, so pos points at the first token.
    start.pos = startPosition(p0);
    start.attrs = OutLine::Pos;
    if (e->nodeExpr) {
        start.attrs = OutLine::PosPos1;
        start.pos1 = m_lex.CurrentPos;
    }
    m_out.insert(m_out.begin() + l0, std::move(start));
    appendLine(OutLine::End, e->node);
}

// Every line written since l0 is replaced by one uses element per unit named there.
void Matcher::processUses(int l0)
{
    QStringList names;
    for (size_t i = size_t(l0); i < m_out.size(); ++i) {
        const OutLine& line = m_out[i];
        // A name is a value of two or more characters with its first and last characters removed,
        // so 'Utils' gives Utils.
        if (line.type == OutLine::Empty && line.value.size() >= 2)
            names.append(line.value.mid(1, line.value.size() - 2));
    }
    m_out.erase(m_out.begin() + l0, m_out.end());
    int at = l0;
    // The names are taken from last to first and each is inserted after the one before, so the
    // last named unit comes first; the loop stops once an included unit has failed fatally.
    for (qsizetype i = names.size() - 1; i >= 0 && !m_fatal; --i)
        at = includeUnit(names[i], at);
}

// Returns the index just past what it inserted, so the caller can place the next unit after it.
int Matcher::includeUnit(const QString& unitName, int at)
{
    // A unit already included, in any case, adds nothing and leaves the index where it was.
    for (const QString& u : m_parser.IncludedUnits) {
        if (plat::SameText(u, unitName))
            return at;
    }
    // Recorded before compiling, so a unit that comes back to this one through its own uses is
    // skipped.
    m_parser.IncludedUnits.append(unitName);

    CompileHost* host = m_parser.Script;
    QString text;
    // Text from the host comes first; otherwise the file is read, and a file that cannot be opened
    // throws out of the compile.
    if (!host || !host->getUnitText(unitName, text))
        text = readUnitFile(host, unitName);

    std::unique_ptr<TzsXMLItem> tree;
    // An empty unit gives a uses element with no body.
    if (!text.isEmpty()) {
        TzsILParser nested(host);
        nested.CurrentUnit = unitName;
        nested.LoadLanguage(m_parser.LanguageName);
        nested.IncludedUnits = m_parser.IncludedUnits;
        if (nested.BuildIntermediate(text)) {
            m_parser.IncludedUnits = nested.IncludedUnits;
            tree = std::make_unique<TzsXMLItem>();
            tree->Assign(nested.IntermediateDocument->Root());
        } else if (host) {
            // The nested parser has already set the name of the innermost failing unit, so an
            // enclosing unit does not overwrite it.
            if (host->ErrorUnitName.isEmpty())
                host->ErrorUnitName = unitName;
            // An error inside a unit ends the compile: no enclosing loop may
            // discard it.
            if (!host->ErrorMessage.isEmpty())
                setFatal(host->ErrorMessage, host->ErrorPosition);
        }
    }

    // Start with the unit attribute, the compiled tree if there is one, and End, inserted together
    // at at.
    std::vector<OutLine> lines;
    OutLine start;
    start.type = OutLine::Start;
    start.name = QStringLiteral("uses");
    start.attrs = OutLine::Unit;
    start.value = xmlEscape(unitName);
    lines.push_back(std::move(start));
    if (tree) {
        OutLine body;
        body.type = OutLine::Tree;
        body.tree = std::move(tree);
        lines.push_back(std::move(body));
    }
    OutLine end;
    end.type = OutLine::End;
    end.name = QStringLiteral("uses");
    lines.push_back(std::move(end));
    const int count = int(lines.size());
    m_out.insert(m_out.begin() + at, std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
    return at + count;
}

// BasicScript programs are loops of lines that would end silently where
// no statement begins; whatever follows would be lost, so it is an error.
void Matcher::checkEnd(QString& message, QString& position)
{
    // Line ends count as blanks for this check only; the lexer's own setting is put back at once.
    const bool skipEol = m_lex.SkipEOL;
    m_lex.SkipEOL = true;
    m_lex.UnterminatedComment = 0;
    m_lex.SkipSpaces();
    m_lex.SkipEOL = skipEol;
    // Positions run from 1 to TextLength, so a position within that range means text is left over.
    const bool rest = m_lex.CurrentPos <= m_lex.TextLength;
    if (!rest && m_lex.UnterminatedComment == 0)
        return;
    // The error sits at the leftover text, or else where the unterminated comment began.
    const int stop = rest ? m_lex.CurrentPos : m_lex.UnterminatedComment;
    // A message discarded at or beyond that point explains the leftover better than the generic
    // one.
    if (!m_discardedMessage.isEmpty() && m_discardedPos >= stop) {
        message = m_discardedMessage;
        position = m_discardedXY;
    } else {
        message = QStringLiteral("Statement expected");
        position = m_lex.PositionToXY(stop);
    }
}

// Reports in order of precedence: a fatal error, then the first recorded message, then, for
// BasicScript only, unread text at the end.
bool Matcher::run(QString& message, QString& position)
{
    bool ok = m_grammar.program ? match(m_grammar.program) : true;
    message.clear();
    position.clear();
    // m_out is left as it is; BuildIntermediate builds no document when a message is given.
    if (m_fatal) {
        message = m_fatalMessage;
        position = m_fatalXY;
        return false;
    }
    if (!m_message.isEmpty()) {
        message = m_message;
        position = m_errorXY;
        return false;
    }
    // In this mode a failure without a message, once the end check passes, still counts as success
    // with an empty program.
    if (m_parser.m_strictEnd) {
        checkEnd(message, position);
        if (!message.isEmpty())
            return false;
        // Nothing but blanks and comments: an empty program, nothing lost.
        if (!ok)
            m_out.clear();
        return true;
    }
    // A failure without a message counts as compiled by the script: what
    // it gets is the empty program, never half of one.
    if (!ok)
        m_out.clear();
    return ok;
}

// Replays the lines into items with a stack of open elements; positions become line and column
// through attributes.
void Matcher::buildDocument(TzsXMLItem* root)
{
    root->Clear();
    root->Name = QStringLiteral("program");
    root->Text.clear();
    std::vector<TzsXMLItem*> stack{root};
    for (OutLine& line : m_out) {
        switch (line.type) {
        case OutLine::Start: {
            TzsXMLItem* item = stack.back()->Add();
            item->Name = line.name;
            item->Text = attributes(line);
            stack.push_back(item);
            break;
        }
        case OutLine::End:
            // The root is never popped, so an End without a matching Start cannot empty the stack.
            if (stack.size() > 1)
                stack.pop_back();
            break;
        case OutLine::Empty: {
            TzsXMLItem* item = stack.back()->Add();
            item->Name = line.name;
            item->Text = attributes(line);
            break;
        }
        // Ownership of the subtree passes to the item that AddItem receives it into.
        case OutLine::Tree:
            stack.back()->AddItem(line.tree.release());
            break;
        }
    }
    // The grammar's types come last, as a copy, since the compiled grammar is shared and stays
    // unchanged.
    if (m_grammar.types)
        root->Add()->Assign(m_grammar.types);
}

} // namespace zs

// ---------------------------------------------------------------- TzsILParser

TzsILParser::TzsILParser(zs::CompileHost* script)
    : IntermediateDocument(std::make_unique<TzsXMLDocument>()), Script(script)
{
}

TzsILParser::~TzsILParser() = default;

// Null until a language has been loaded.
const TzsXMLDocument* TzsILParser::GrammarDocument() const
{
    return m_grammar ? m_grammar->doc.get() : nullptr;
}

// Resets the lexer and the defaults on each call, then applies the grammar's keywords and settings
// in their order; later settings override earlier ones.
void TzsILParser::LoadLanguage(const QString& name)
{
    Lexer.Clear();
    Lexer.CaseSensitive = false;
    Lexer.CommentLine2.clear();
    DeclarationsRequired = true;
    LanguageName = name;
    m_grammar = zs::grammarFor(zsGetLanguage(name));
    GrammarRoot = m_grammar->doc->Root();
    // Keywords are what the Ident kind refuses.
    for (const QString& word : m_grammar->keywords)
        Lexer.AddKeyword(word);
    // Flag settings only switch a default on or off at their one exact value; other values leave
    // the default in place.
    for (const auto& [key, value] : m_grammar->settings) {
        if (key == QLatin1String("commentline1"))
            Lexer.CommentLine1 = value;
        else if (key == QLatin1String("commentline2"))
            Lexer.CommentLine2 = value;
        else if (key == QLatin1String("commentblock1"))
            Lexer.SetCommentBlock1(value);
        else if (key == QLatin1String("commentblock2"))
            Lexer.SetCommentBlock2(value);
        else if (key == QLatin1String("stringquotes"))
            Lexer.StringQuotes = value;
        else if (key == QLatin1String("hexsequence"))
            Lexer.HexSequence = value;
        else if (key == QLatin1String("identchars"))
            Lexer.SetIdentChars(value);
        else if (key == QLatin1String("specstrchar") && value == QLatin1String("1"))
            Lexer.SpecStrChar = true;
        else if (key == QLatin1String("declarevars") && value == QLatin1String("0"))
            DeclarationsRequired = false;
        else if (key == QLatin1String("skipeol") && value == QLatin1String("0"))
            Lexer.SkipEOL = false;
        else if (key == QLatin1String("skipchar"))
            Lexer.SkipChar = value;
        else if (key == QLatin1String("casesensitive") && value == QLatin1String("1"))
            Lexer.CaseSensitive = true;
    }
    // With extended characters allowed, every byte value from 128 to 255 may appear in
    // identifiers.
    if (Script && Script->AllowExtendedChars) {
        for (int i = 128; i < 256; ++i)
            Lexer.IdentifierChars.set(size_t(i));
    }
    // A JScript program ends where no statement can begin: what follows (a
    // stray closing brace, say) is left out, as the grammar's optional loop
    // of statements gives.
    m_strictEnd = plat::SameText(name, u"BasicScript");
}

// Returns whether the text compiled; on success the host's error fields are cleared, otherwise
// they receive the message and position.
bool TzsILParser::BuildIntermediate(const QString& text)
{
    // A new compile starts without the unit name of an earlier failure.
    if (CurrentUnit.isEmpty() && Script)
        Script->ErrorUnitName.clear();
    // Setting the text before the #language check lets LoadLanguage configure a lexer that already
    // holds the program.
    Lexer.SetText(text);
    // Lexer positions count from 1.
    int start = 1;
    // The line must start with "#language" in any case; the rest of that line, trimmed, names the
    // language.
    if (text.startsWith(u'#') && QStringView(text).mid(1, 8).compare(QLatin1String("language"), Qt::CaseInsensitive) == 0) {
        qsizetype end = 9;
        while (end < text.size() && text.at(end) != u'\r' && text.at(end) != u'\n')
            ++end;
        LoadLanguage(text.mid(9, end - 9).trimmed());
        // The line may end in CR LF or in a bare LF.
        if (end < text.size() && text.at(end) == u'\r')
            ++end;
        if (end < text.size() && text.at(end) == u'\n')
            ++end;
        // For "#language JScript\r\n" end becomes 19 after the line break, and the program starts
        // at position 20, the first character after it.
        start = int(end) + 1;
    }
    // Without a language line, the last loaded language is used, or LanguageName is loaded now.
    if (!m_grammar)
        LoadLanguage(LanguageName);
    Lexer.SetPosition(start);

    // The outermost compile on this thread marks where its stack began.
    struct StackBase {
        // Nested unit compiles find a base already set, so only the outermost call sets it and
        // clears it.
        bool outer = zs::tStackBase == nullptr;
        StackBase()
        {
            if (outer)
                zs::tStackBase = static_cast<const char*>(__builtin_frame_address(0));
        }
        ~StackBase()
        {
            if (outer)
                zs::tStackBase = nullptr;
        }
    } stackBase;
    // Built after the StackBase, so every match of this compile measures against that base.
    zs::Matcher matcher(*this);
    QString message;
    QString position;
    const bool ok = matcher.run(message, position);
    // A failure without a message leaves an empty output, so the document becomes the empty
    // program.
    if (ok || message.isEmpty())
        matcher.buildDocument(IntermediateDocument->Root());
    // Without a host, an error is shown only by the return value.
    if (Script) {
        Script->ErrorMessage = ok ? QString() : message;
        Script->ErrorPosition = ok ? QString() : position;
    }
    return ok;
}
