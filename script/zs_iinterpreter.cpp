/*
 * Keeps two process-wide registries for the script interpreter: named language grammars and
 * overridable error message texts. Each registry is a heap object built on first use and guarded
 * by its own mutex, which every function here takes before touching it. Built-in languages start
 * with an empty grammar plus a generator function that zsGetLanguage runs once and caches, while
 * registering a name replaces any entry matching it regardless of case. Message texts are indexed
 * by Msg value, so the Msg order must match the defaults table; keys match case-insensitively and
 * a reset restores the defaults.
 */
#include "zs_iinterpreter.h"

#include "CodePage.h"
#include "Exceptions.h"
#include "StringList.h"
#include "zs_grammars.h"
#include "zs_ibasic.h"
#include "zs_icpp.h"
#include "zs_ijs.h"
#include "zs_ipascal.h"

#include <QMutex>
#include <QMutexLocker>
#include <array>
#include <utility>
#include <vector>

namespace {

struct LanguageEntry {
    QString name;
    QString grammar;
    // A built-in language's grammar is made into text when first asked for:
    // a script needs one language of the four.
    QString (*builtin)() = nullptr;
};

struct LanguageList {
    QMutex mutex;
    std::vector<LanguageEntry> entries;
};

LanguageList& languages()
{
    // Allocated with new and never deleted, so the list survives static destruction; the lambda
    // runs once, under the language's thread-safe local static initialization.
    static LanguageList* list = [] {
        auto* l = new LanguageList;
        for (const auto& [name, grammar] : zs::builtinLanguages())
            l->entries.push_back({name, QString(), grammar});
        return l;
    }();
    return *list;
}

struct MessageDefault {
    const char* key;
    const char* text;
};

// Entry i holds the key and default text for Msg(i); the array size ties the table to
// kMessageCount.
constexpr std::array<MessageDefault, zs::kMessageCount> kMessageDefaults{{
    {"SLangNotFound", "Language '%s' not found"},
    {"SInvalidLanguage", "Invalid language definition"},
    {"SIdRedeclared", "Identifier redeclared: "},
    {"SUnknownType", "Unknown type: "},
    {"SIncompatibleTypes", "Incompatible types"},
    {"SIdUndeclared", "Undeclared identifier: "},
    {"SClassRequired", "Class type required"},
    {"SIndexRequired", "Index required"},
    {"SStringError", "Strings doesn't have properties or methods"},
    {"SClassError", "Class %s does not have a default property"},
    {"SArrayRequired", "Array type required"},
    {"SVarRequired", "Variable required"},
    {"SNotEnoughParams", "Not enough actual parameters"},
    {"STooManyParams", "Too many actual parameters"},
    {"SLeftCantAssigned", "Left side cannot be assigned to"},
    {"SForError", "For loop variable must be numeric variable"},
    {"SEventError", "Event handler must be a procedure"},
}};

struct Messages {
    QMutex mutex;
    std::array<QString, zs::kMessageCount> texts;
    Messages() { reset(); }
    void reset()
    {
        // Also discards any text set through zsSetMessage.
        for (int i = 0; i < zs::kMessageCount; ++i)
            texts[size_t(i)] = QString::fromLatin1(kMessageDefaults[size_t(i)].text);
    }
};

Messages& messages()
{
    static Messages* m = new Messages;
    return *m;
}

// Linear case-insensitive search, e.g. "slangnotfound" gives 0; unknown keys give -1.
int messageIndex(const QString& key)
{
    for (int i = 0; i < zs::kMessageCount; ++i) {
        if (plat::SameText(key, QString::fromLatin1(kMessageDefaults[size_t(i)].key)))
            return i;
    }
    return -1;
}

} // namespace

// ---------------------------------------------------------------- languages

void zsRegisterLanguage(const QString& name, const QString& grammar)
{
    LanguageList& list = languages();
    QMutexLocker lock(&list.mutex);
    // Clearing builtin stops the lazy generator from later overwriting the grammar registered
    // here.
    for (LanguageEntry& e : list.entries) {
        if (plat::SameText(e.name, name)) {
            e.grammar = grammar;
            e.builtin = nullptr;
            return;
        }
    }
    // New names go to the end, so name lists keep registration order after the built-ins.
    list.entries.push_back({name, grammar});
}

QString zsGetLanguage(const QString& name)
{
    LanguageList& list = languages();
    {
        QMutexLocker lock(&list.mutex);
        for (LanguageEntry& e : list.entries) {
            if (plat::SameText(e.name, name)) {
                // Only the first request runs the generator; later calls return the cached text,
                // and the lock keeps two threads from generating at once.
                if (e.builtin) {
                    e.grammar = e.builtin();
                    e.builtin = nullptr;
                }
                return e.grammar;
            }
        }
    }
    // Thrown after the lock scope closes; the message puts the requested name in place of "%s".
    throw plat::Exception(zs::message(zs::Msg::SLangNotFound, name));
}

QStringList zsGetLanguageNames()
{
    LanguageList& list = languages();
    QMutexLocker lock(&list.mutex);
    QStringList names;
    for (const LanguageEntry& e : list.entries) {
        // Names starting with '@' are left out of the list but can still be fetched by
        // zsGetLanguage.
        if (!e.name.startsWith(u'@'))
            names.append(e.name);
    }
    return names;
}

void zsGetLanguageList(plat::TStrings& list)
{
    // Names are copied first, so the language lock is released before the caller's list is
    // changed.
    const QStringList names = zsGetLanguageNames();
    list.Clear();
    for (const QString& n : names)
        list.Add(n);
}

// ---------------------------------------------------------------- messages

namespace zs {

std::vector<std::pair<QString, QString (*)()>> builtinLanguages()
{
    return {
        {QStringLiteral("JScript"), &jScriptGrammar},
        {QStringLiteral("BasicScript"), &basicScriptGrammar},
        {QStringLiteral("C++Script"), &cppScriptGrammar},
        {QStringLiteral("PascalScript"), &pascalScriptGrammar},
    };
}

QString message(Msg id)
{
    Messages& m = messages();
    QMutexLocker lock(&m.mutex);
    return m.texts[size_t(id)];
}

QString message(Msg id, const QString& arg)
{
    QString text = message(id);
    // Replaces every "%s", e.g. SLangNotFound with "Lua" gives "Language 'Lua' not found".
    text.replace(QLatin1String("%s"), arg);
    return text;
}

CompileHost::~CompileHost() = default;

bool CompileHost::getUnitText(const QString& unitName, QString& unitText)
{
    // Without a handler, unitText is left untouched; with one, true is returned whatever the
    // handler wrote.
    if (!OnGetUnit)
        return false;
    OnGetUnit(unitName, unitText);
    return true;
}

} // namespace zs

QString zsGetMessage(const QString& key)
{
    const int i = messageIndex(key);
    // Unknown keys yield an empty string rather than an exception.
    return i < 0 ? QString() : zs::message(zs::Msg(i));
}

bool zsSetMessage(const QString& key, const QString& text)
{
    const int i = messageIndex(key);
    // Unknown keys change nothing and report false.
    if (i < 0)
        return false;
    Messages& m = messages();
    QMutexLocker lock(&m.mutex);
    m.texts[size_t(i)] = text;
    return true;
}

QStringList zsMessageKeys()
{
    QStringList keys;
    // Keys come out in table order, which is Msg order.
    for (const MessageDefault& d : kMessageDefaults)
        keys.append(QString::fromLatin1(d.key));
    return keys;
}

void zsResetMessages()
{
    Messages& m = messages();
    QMutexLocker lock(&m.mutex);
    m.reset();
}
