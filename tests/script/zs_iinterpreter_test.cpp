/*
 * Checks the script language registry and the message table through their public functions: the
 * four built-in grammars listed in registration order, lookup that ignores case, replacing a
 * registered grammar, a name such as @Hidden kept out of the listing, and messages replaced by key
 * and reset. The registry and the message table are shared by the whole process, so a test that
 * replaces an entry puts the original back before it ends, by registering the grammar again or by
 * calling zsResetMessages, and later tests see the built-in state.
 */
#include "Exceptions.h"
#include "StringList.h"
#include "zs_grammars.h"
#include "zs_iinterpreter.h"

#include "zs_test_util.h"

#include <gtest/gtest.h>

namespace {

// Returns the message of the plat::Exception that zsGetLanguage throws for the name, or a fixed
// marker text when nothing is thrown, so a test can compare the message itself; an exception of
// any other type is not caught here.
QString raisedMessage(const QString& language)
{
    try {
        zsGetLanguage(language);
    } catch (const plat::Exception& e) {
        return e.message();
    }
    return QStringLiteral("(nothing raised)");
}

} // namespace

TEST(ZsLanguages, BuiltinsInRegistrationOrder)
{
    EXPECT_EQ(zsGetLanguageNames(),
              (QStringList{QStringLiteral("JScript"), QStringLiteral("BasicScript"), QStringLiteral("C++Script"),
                           QStringLiteral("PascalScript")}));
    // The list starts with one entry, so a count of 4 rather than 5 shows that zsGetLanguageList
    // clears it before filling it.
    plat::TStringList list;
    list.Add(QStringLiteral("stale"));
    zsGetLanguageList(list);
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Strings(0), QStringLiteral("JScript"));
    EXPECT_EQ(list.Strings(3), QStringLiteral("PascalScript"));
}

TEST(ZsLanguages, LookupIgnoresCaseAndUnknownNamesRaise)
{
    // The name is all lower case, yet the lookup finds the PascalScript grammar.
    EXPECT_TRUE(zsGetLanguage(QStringLiteral("pascalscript")).contains(QStringLiteral("<language text=\"PascalScript\">")));
    EXPECT_EQ(raisedMessage(QStringLiteral("Cobol")), QStringLiteral("Language 'Cobol' not found"));
}

// Built-in grammars become text when first asked for: each name gives its
// own grammar, and a replacement made before the first lookup holds.
TEST(ZsLanguages, EachBuiltinNameGivesItsOwnGrammar)
{
    // Pairs each built-in name with the function that builds its grammar text and the function
    // that registers it again.
    const struct {
        const char* name;
        QString (*grammar)();
        void (*reRegister)();
    } builtins[] = {
        {"JScript", &zs::jScriptGrammar, &zsRegisterJScript},
        {"BasicScript", &zs::basicScriptGrammar, &zsRegisterBasicScript},
        {"C++Script", &zs::cppScriptGrammar, &zsRegisterCppScript},
        {"PascalScript", &zs::pascalScriptGrammar, &zsRegisterPascalScript},
    };
    for (const auto& b : builtins) {
        SCOPED_TRACE(b.name);
        const QString name = QString::fromLatin1(b.name);
        const QString replacement = QStringLiteral("<?xml version=\"1.0\"?><language text=\"%1\"/>").arg(name);
        // The replacement is registered before the lookup, so the lookup returns it and not the
        // built-in text; calling reRegister afterwards restores the built-in grammar for the
        // following checks and tests.
        zsRegisterLanguage(name, replacement);
        EXPECT_EQ(zsGetLanguage(name), replacement);
        b.reRegister();
        const QString grammar = zsGetLanguage(name);
        EXPECT_EQ(grammar, b.grammar());
        EXPECT_TRUE(grammar.contains(QStringLiteral("<language text=\"%1\">").arg(name)));
    }
    // Registering the same names again adds no entries, so the listing still holds four.
    EXPECT_EQ(zsGetLanguageNames().size(), 4);
}

TEST(ZsLanguages, ReRegisteringReplacesInPlaceAndHiddenNamesAreNotListed)
{
    const QString original = zsGetLanguage(QStringLiteral("JScript"));
    // A name that differs only in case replaces the JScript entry instead of adding one, and the
    // listing keeps the original spelling in first place.
    zsRegisterLanguage(QStringLiteral("jscript"), QStringLiteral("<?xml version=\"1.0\"?><language/>"));
    EXPECT_EQ(zsGetLanguage(QStringLiteral("JScript")), QStringLiteral("<?xml version=\"1.0\"?><language/>"));
    EXPECT_EQ(zsGetLanguageNames().first(), QStringLiteral("JScript"));
    zsRegisterLanguage(QStringLiteral("JScript"), original);

    // The hidden name is still found by lookup, in any case, while the listing leaves it out.
    zsRegisterLanguage(QStringLiteral("@Hidden"), QStringLiteral("<?xml?><language/>"));
    EXPECT_FALSE(zsGetLanguageNames().contains(QStringLiteral("@Hidden")));
    EXPECT_EQ(zsGetLanguage(QStringLiteral("@hidden")), QStringLiteral("<?xml?><language/>"));
}

TEST(ZsMessages, DefaultsAndReplacementByKey)
{
    EXPECT_EQ(zsMessageKeys().size(), 17);
    EXPECT_EQ(zsGetMessage(QStringLiteral("SIdRedeclared")), QStringLiteral("Identifier redeclared: "));
    EXPECT_EQ(zsGetMessage(QStringLiteral("SEventError")), QStringLiteral("Event handler must be a procedure"));
    EXPECT_EQ(zs::message(zs::Msg::SClassError, QStringLiteral("TFoo")),
              QStringLiteral("Class TFoo does not have a default property"));
    EXPECT_FALSE(zsSetMessage(QStringLiteral("NoSuchKey"), QStringLiteral("x")));
    // The replacement keeps the %s placeholder, which the not-found error fills with the language
    // name, as the next line shows with Cobol.
    ASSERT_TRUE(zsSetMessage(QStringLiteral("SLangNotFound"), QStringLiteral("Jazyk '%s' nenalezen")));
    EXPECT_EQ(raisedMessage(QStringLiteral("Cobol")), QStringLiteral("Jazyk 'Cobol' nenalezen"));
    zsResetMessages();
    EXPECT_EQ(zsGetMessage(QStringLiteral("SLangNotFound")), QStringLiteral("Language '%s' not found"));
}
