// A report that inherits a parent template, prepared again: every load of
// the report (the copy a preparation puts back afterwards, a template read
// again, the parent dropped) renews or drops its parent template, and the next
// preparation runs the new template's script, not the one that went.

#include "EngineFixture.h"

#include "../TestUtil.h"
#include "zdClass_memo.h"
#include "zdClass_report.h"
#include "zdVariables.h"
#include "zs_script.h"

#include <QTemporaryDir>

#include <functional>

namespace {

using namespace enginetest;

struct Child : Fixture {
    QTemporaryDir dir;

    // The parent template: a title whose memo calls the template's own
    // function, which reads a report variable the child sets.
    QString writeBase()
    {
        const QString base = dir.filePath(QStringLiteral("base.zd3"));
        Fixture parent;
        auto* title = parent.band<TzdReportTitle>(QStringLiteral("ReportTitle1"), 0, 60);
        parent.memo(title, QStringLiteral("Base"), 0, 0, 300, 20, QStringLiteral("[F]"));
        parent.report.Variables()->SetVariables(QStringLiteral("Cena"), QStringLiteral("12"));
        parent.report.ScriptText()->SetText(
            QStringLiteral("function F: String;\nbegin\n  Result := 'F' + VarToStr(<Cena>);\nend;\nbegin\nend."));
        parent.report.SaveToFile(base);
        return base;
    }

    // A template that inherits nothing.
    QString writePlain()
    {
        const QString plain = dir.filePath(QStringLiteral("plain.zd3"));
        Fixture other;
        auto* title = other.band<TzdReportTitle>(QStringLiteral("ReportTitle1"), 0, 60);
        other.memo(title, QStringLiteral("Plain"), 0, 0, 300, 20, QStringLiteral("[1 + 2]"));
        other.report.SaveToFile(plain);
        return plain;
    }

    void inherit()
    {
        report.SetParentReport(writeBase());
        ASSERT_EQ(report.ErrorList(), QStringList());
        report.Variables()->SetVariables(QStringLiteral("Cena"), QStringLiteral("77"));
    }

    // A band of the report's own on the page it inherited (loading the
    // parent replaced the page the fixture made).
    TzdBand* ownTitle()
    {
        auto* on = dynamic_cast<TzdReportPage*>(report.FindObject(QStringLiteral("Page1")));
        EXPECT_NE(on, nullptr);
        return band<TzdPageFooter>(QStringLiteral("PageFooter1"), 80, 20, on);
    }

    TzdMemoView* baseMemo()
    {
        auto* m = dynamic_cast<TzdMemoView*>(report.FindObject(QStringLiteral("Base")));
        EXPECT_NE(m, nullptr);
        return m;
    }

    std::string shown(const QString& Name)
    {
        QStringList texts;
        TzdPreviewPages* pages = store();
        for (int p = 0; pages && p < pages->GetPageCount(); ++p)
            for (TzdComponent* obj : pages->GetPage(p)->AllObjects())
                if (auto* m = dynamic_cast<TzdCustomMemoView*>(obj); m && m->Name() == Name)
                    texts << m->Text().trimmed();
        return texts.join(u'|').toStdString();
    }

    void preparesShowing(const QString& Name, const std::string& Text, const std::string& Step)
    {
        QStringList errors;
        ASSERT_TRUE(prepare(&errors)) << Step << ": " << errors.join(u'\n').toStdString();
        EXPECT_EQ(report.ErrorList(), QStringList()) << Step;
        EXPECT_EQ(shown(Name), Text) << Step;
    }
};

// What happens to the report between its two preparations.
struct Between {
    const char* name;
    std::function<void(Child&)> act;
    const char* memo; // the memo the second preparation shows
    const char* text;
};

TEST(InheritedAgain, EachPreparationRunsTheTemplateItHasThen)
{
    const Between cases[] = {
        {"nothing (the copy put back renews the template)", [](Child&) {}, "Base", "F77"},
        {"the report saved and read again",
         [](Child& t) {
             const QString child = t.dir.filePath(QStringLiteral("child.zd3"));
             t.report.SaveToFile(child);
             ASSERT_TRUE(t.report.LoadFromFile(child));
             ASSERT_NE(t.report.ParentTemplate(), nullptr);
         },
         "Base", "F77"},
        {"a template that inherits nothing read",
         [](Child& t) {
             ASSERT_TRUE(t.report.LoadFromFile(t.writePlain()));
             ASSERT_EQ(t.report.ParentTemplate(), nullptr);
         },
         "Plain", "3"},
        {"the parent dropped (its function with it)",
         [](Child& t) {
             t.report.SetParentReport(QString());
             t.baseMemo()->SetText(QStringLiteral("[2 + 2]"));
         },
         "Base", "4"},
    };
    for (const Between& c : cases) {
        Child t;
        t.inherit();
        t.preparesShowing(QStringLiteral("Base"), "F77", std::string("first, then ") + c.name);
        c.act(t);
        t.preparesShowing(QString::fromLatin1(c.memo), c.text, std::string("after ") + c.name);
        // And once more, as a second click on the same command.
        t.preparesShowing(QString::fromLatin1(c.memo), c.text, std::string("again after ") + c.name);
    }
}

// Between preparations the report still evaluates expressions (the designer
// and the host ask it), with no script of a template that went behind it.
TEST(InheritedAgain, AnExpressionBetweenPreparationsIsEvaluated)
{
    Child t;
    t.inherit();
    t.preparesShowing(QStringLiteral("Base"), "F77", "first");
    EXPECT_EQ(t.report.Calc(QStringLiteral("1 + 2"), nullptr).toString(), QStringLiteral("3"));
    EXPECT_EQ(t.report.Calc(QStringLiteral("<Cena>"), nullptr).toString(), QStringLiteral("77"));
    t.preparesShowing(QStringLiteral("Base"), "F77", "second");
    EXPECT_EQ(t.report.Calc(QStringLiteral("1 + 2"), nullptr).toString(), QStringLiteral("3"));
}

// A script the host puts above the report's stays above it, and above the
// parent template's, whatever the report inherits from one load to the next.
TEST(InheritedAgain, TheHostsScriptStaysAboveTheTemplatesScript)
{
    Child t;
    TzsScript host(nullptr);
    host.AddRTTI();
    host.Lines.SetText(QStringLiteral("function Hostitel: String;\nbegin\n  Result := 'H';\nend;\nbegin\nend."));
    ASSERT_TRUE(host.Compile()) << host.ErrorMessage.toStdString();
    t.report.Script()->Parent = &host;
    t.inherit();
    t.memo(t.ownTitle(), QStringLiteral("FromHost"), 0, 0, 300, 20, QStringLiteral("[Hostitel]"));
    for (const char* step : {"first", "second", "third"})
        t.preparesShowing(QStringLiteral("FromHost"), "H", step);
    t.report.SetParentReport(QString());
    EXPECT_EQ(t.report.Script()->Parent, &host);
    t.baseMemo()->SetText(QStringLiteral("[Hostitel]"));
    t.preparesShowing(QStringLiteral("FromHost"), "H", "without the parent");
    t.report.Script()->Parent = nullptr;
}

} // namespace
