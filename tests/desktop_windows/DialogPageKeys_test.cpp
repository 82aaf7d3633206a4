// The user's keys and mouse buttons on the controls of a report's dialog
// page, which "Tisk" in the report list runs before it prints, on a
// desktop with a window manager: the page (whose window previews the keys)
// and then the focused control hear each key with its code, punctuation
// and the Czech letters of the digit row too, the Czech dead keys as well;
// the second press of a right double click on an edit, a memo or a combo
// box, whose context menu the first opened, is double.

#include "DesktopFixture.h"
#include "DesktopTestUtil.h"
#include "KeyTable.h"
#include "StdCtrls.h"
#include "zdClass_page.h"
#include "zdDCtrl.h"
#include "PlainEdit.h"
#include "zdSyntaxMemo.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <map>

using namespace dialogtest;
using namespace desktoptest;

namespace {

// The page D: Edit1, Memo1, ComboBox1, ListBox1, CheckBox1 and Button1,
// each and the page with key handlers that write "kd:NAME:KEY;" and
// "ku:NAME:KEY;" into the edit Log (the mouse's "down:NAME:BUTTON:SHIFT;"
// and "up:...;" for the edit and the memo).
// With More, the page's other focusable controls instead: MaskEdit1,
// RadioButton1, CheckListBox1, DateEdit1, BitBtn1 and Edit1.
void writeKeysPageTemplate(const QString& Path, bool More = false)
{
    writeLabelTemplate(Path, u8("Klávesy"), false, {}, [More](TzdReport& r) {
        auto* page = new TzdDialogPage(&r);
        page->SetParent(&r);
        page->SetName(QStringLiteral("D"));
        page->SetWidth(420);
        page->SetHeight(360);
        page->OnKeyDown = QStringLiteral("KD");
        page->OnKeyUp = QStringLiteral("KU");
        const auto put = [&](TzdDialogControl* c, const char* Name, int Top) {
            c->SetParent(page);
            c->SetName(QString::fromLatin1(Name));
            c->SetBounds(10, Top, 150, 30);
            c->OnKeyDown = QStringLiteral("KD");
            c->OnKeyUp = QStringLiteral("KU");
            c->OnMouseDown = QStringLiteral("MD");
            c->OnMouseUp = QStringLiteral("MU");
        };
        if (More) {
            put(new TzdMaskEditControl(&r), "MaskEdit1", 10);
            put(new TzdRadioButtonControl(&r), "RadioButton1", 50);
            put(new TzdCheckListBoxControl(&r), "CheckListBox1", 90);
            put(new TzdDateEditControl(&r), "DateEdit1", 170);
            put(new TzdBitBtnControl(&r), "BitBtn1", 210);
            put(new TzdEditControl(&r), "Edit1", 250);
        } else {
            put(new TzdEditControl(&r), "Edit1", 10);
            put(new TzdMemoControl(&r), "Memo1", 50);
            put(new TzdComboBoxControl(&r), "ComboBox1", 90);
            put(new TzdListBoxControl(&r), "ListBox1", 130);
            put(new TzdCheckBoxControl(&r), "CheckBox1", 170);
            put(new TzdButtonControl(&r), "Button1", 210);
        }
        auto* log = new TzdEditControl(&r);
        log->SetParent(page);
        log->SetName(QStringLiteral("Log"));
        log->SetBounds(200, 10, 200, 21);
        r.ScriptText()->SetText(QStringLiteral(
            "procedure Say(What: String);\nbegin\n  Log.Text := Log.Text + What + ';';\nend;\n"
            "procedure KD(Sender: TObject; var Key: Word; Shift: Integer);\n"
            "begin\n  Say('kd:' + TComponent(Sender).Name + ':' + IntToStr(Key));\nend;\n"
            "procedure KU(Sender: TObject; var Key: Word; Shift: Integer);\n"
            "begin\n  Say('ku:' + TComponent(Sender).Name + ':' + IntToStr(Key));\nend;\n"
            "procedure MD(Sender: TObject; Button: TMouseButton; Shift: Integer; X, Y: Integer);\n"
            "begin\n  Say('down:' + TComponent(Sender).Name + ':' + IntToStr(Button) + ':' + IntToStr(Shift));\nend;\n"
            "procedure MU(Sender: TObject; Button: TMouseButton; Shift: Integer; X, Y: Integer);\n"
            "begin\n  Say('up:' + TComponent(Sender).Name + ':' + IntToStr(Button) + ':' + IntToStr(Shift));\nend;\n"
            "begin\nend."));
    });
}

class DialogPageKeys : public ProgramOnDesktop {
protected:
    void SetUp() override
    {
        ProgramOnDesktop::SetUp();
        writeKeysPageTemplate(path("Ses/kody.zd3"));
    }

    // The report list shown, its "Tisk" clicked by the user; Page runs
    // while the page is up, which the user then cancels: nothing prints.
    void throughTisk(const std::function<void(QDialog&)>& Page)
    {
        auto d = list();
        m_report = d->zdReport1;
        bool ran = false;
        onModal([&](QDialog& page) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&page));
            settledOuter(page);
            run(QStringLiteral("xdotool"),
                {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(page.winId())});
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &page; }, test::kStateTimeoutMs));
            m_page = &page;
            Page(page);
            ran = true;
            return 2; // mrCancel
        });
        d->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        settledOuter(*d);
        run(QStringLiteral("xdotool"),
            {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(d->winId())});
        QPushButton* tisk = d->Tl_Tisk;
        const QPoint at = tisk->mapTo(d.get(), QPoint(tisk->width() / 2, tisk->height() / 2));
        run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"),
                                        QString::number(d->winId()), QString::number(at.x()), QString::number(at.y())});
        run(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")});
        EXPECT_TRUE(QTest::qWaitFor([&] { return ran; }, test::kStateTimeoutMs));
        m_page = nullptr;
        m_report = nullptr;
    }

    QWidget* widget(const char* Name) const
    {
        auto* c = m_report ? dynamic_cast<TzdDialogControl*>(m_report->FindObject(QString::fromLatin1(Name))) : nullptr;
        return c ? c->Control()->Widget() : nullptr;
    }
    QLineEdit* log() const { return static_cast<QLineEdit*>(widget("Log")); }

    // The control clicked (and focused), then the keys typed into it with
    // F2 after them: what the page and the control heard, a line each
    // (with the characters, "kp:NAME:CHAR", when Presses).
    QString typedInto(const char* Name, const QStringList& Keys, bool Presses = false)
    {
        QWidget* w = widget(Name);
        if (!w)
            return QStringLiteral("no ") + QLatin1String(Name);
        const QPoint at = w->mapTo(m_page, QPoint(20, w->height() / 2));
        run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"),
                                        QString::number(m_page->winId()), QString::number(at.x()),
                                        QString::number(at.y())});
        run(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")});
        if (!QTest::qWaitFor([w] {
                QWidget* f = QApplication::focusWidget();
                return f && (f == w || w->isAncestorOf(f));
            }))
            return QStringLiteral("not focused: ") + QLatin1String(Name);
        log()->clear();
        run(QStringLiteral("xdotool"),
            QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("2")} + Keys +
                QStringList{QString::number(kF2Keycode)});
        const QString last = QStringLiteral("ku:%1:113;").arg(QLatin1String(Name));
        if (!QTest::qWaitFor([&] { return log()->text().endsWith(last); }, test::kStateTimeoutMs))
            return QStringLiteral("no F2 in: ") + log()->text();
        QStringList heard;
        for (const QString& said : log()->text().split(u';', Qt::SkipEmptyParts))
            if (said.startsWith(QLatin1String("kd:")) || said.startsWith(QLatin1String("ku:")) ||
                (Presses && said.startsWith(QLatin1String("kp:"))))
                heard << said + u'\n';
        return heard.join(QString());
    }

    QDialog* m_page = nullptr;
    TzdReport* m_report = nullptr;
};

// The expected lines without the Shift state, which the page's script does
// not write.
QString withoutShift(const QString& Lines)
{
    QString out = Lines;
    return out.replace(QRegularExpression(QStringLiteral(":(\\d+):\\d+\n")), QStringLiteral(":\\1\n"));
}

void layout(const char* Name)
{
    run(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), QString::fromLatin1(Name)});
}

} // namespace

// The tester's page: "a", "." and "-" typed into Edit1 on a US keyboard
// run the page's handlers, then the edit's.
TEST_F(DialogPageKeys, PunctuationKeysRunThePagesAndTheEditsKeyHandlers)
{
    layout("us");
    std::vector<QString> heard;
    throughTisk([&](QDialog&) {
        for (const char* key : {"a", "period", "minus"})
            heard.push_back(typedInto("Edit1", {QString::fromLatin1(key)}));
    });
    ASSERT_EQ(heard.size(), 3u);
    const QString f2 = QStringLiteral("kd:D:113\nkd:Edit1:113\nku:D:113\nku:Edit1:113\n");
    EXPECT_EQ(heard[0].toStdString(), ("kd:D:65\nkd:Edit1:65\nku:D:65\nku:Edit1:65\n" + f2).toStdString());
    EXPECT_EQ(heard[1].toStdString(), ("kd:D:190\nkd:Edit1:190\nku:D:190\nku:Edit1:190\n" + f2).toStdString());
    EXPECT_EQ(heard[2].toStdString(), ("kd:D:189\nkd:Edit1:189\nku:D:189\nku:Edit1:189\n" + f2).toStdString());
}

// The page's every focusable control, under the US and the Czech layout:
// a . , - / and the digit row's Czech letters (with Shift too) and the
// pad's keys; then a right double click on the edit and on the memo.
TEST_F(DialogPageKeys, EveryFocusableControlHearsItsKeys)
{
    std::vector<KeyRow> few;
    for (const KeyRow& r : mainBlockKeys())
        if (QList<int>{38, 59, 60, 20, 61, 11, 12, 13, 14, 15, 16, 17, 18, 19}.contains(r.keycode))
            few.push_back(r);
    const char* const controls[] = {"Edit1", "Memo1", "ComboBox1", "ListBox1", "CheckBox1", "Button1"};
    throughTisk([&](QDialog&) {
        layout("us");
        // Num Lock on, whatever it was.
        for (int i = 0; i < 2 && !typedInto("Edit1", {QStringLiteral("87")}).contains(QLatin1String(":97\n")); ++i)
            run(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::number(kNumLockKeycode)});
        for (const char* l : {"us", "cz"}) {
            SCOPED_TRACE(l);
            layout(l);
            const bool czech = QLatin1String(l) == QLatin1String("cz");
            for (const char* c : controls) {
                SCOPED_TRACE(c);
                const QString n = QString::fromLatin1(c);
                const TypedRows main = typeRows(few, czech, true, QStringLiteral("D"), n, true);
                const TypedRows pad = typeRows(numericPadKeys(), czech, false, QStringLiteral("D"), n, true);
                const QString expected = withoutShift(main.heard + pad.heard + heardKey(QStringLiteral("D"), n, true, 113, 0));
                EXPECT_EQ(typedInto(c, main.keys + pad.keys).toStdString(), expected.toStdString());
            }
        }
    });
}

// The Czech layout's dead keys typed into the page's edit, memo and combo
// box: each dead key's press and release are heard with its code (´ ˇ 191,
// ¨ 220), and the key it composes with with its own, though the input
// method keeps both presses (and that of a Shift meanwhile); the composed
// characters are typed.
TEST_F(DialogPageKeys, CzechDeadKeysAreHeardAndStillCompose)
{
    const auto textOf = [this](const char* Name) {
        QWidget* w = widget(Name);
        for (const char* p : {"text", "plainText", "currentText"})
            if (w && w->property(p).isValid())
                return w->property(p).toString();
        return QString();
    };
    throughTisk([&](QDialog&) {
        layout("cz");
        for (const char* c : {"Edit1", "Memo1", "ComboBox1"}) {
            SCOPED_TRACE(c);
            const QString n = QString::fromLatin1(c), page = QStringLiteral("D");
            const auto key = [&](int Code) { return heardKey(page, n, true, Code, 0); };
            const QString shiftedDead = heard("kd", page, n, true, 16, 1) + heard("kd", page, n, true, 191, 1) +
                                        heard("ku", page, n, true, 16, 0) + heard("ku", page, n, true, 191, 0);
            // ´ e, ¨ a, Shift+ˇ r; then ´ and Shift+ˇ, whose Shift the
            // input method keeps too while it composes, and a.
            const QString expected = withoutShift(key(191) + key(69) + key(220) + key(65) + shiftedDead + key(82) +
                                                  key(191) + shiftedDead + key(65) + key(113));
            QStringList keys;
            for (const char* k : {"21", "26", "51", "38", "shift+21", "27", "21", "shift+21", "38"})
                keys << QString::fromLatin1(k);
            EXPECT_EQ(typedInto(c, keys).toStdString(), expected.toStdString());
            EXPECT_TRUE(textOf(c).contains(QString::fromUtf8("éäř"))) << textOf(c).toStdString();
        }
        layout("us");
    });
}

// A right double click on a dialog page's edit, memo and combo box: the
// second press has ssDouble, and the context menu that the first opened
// closes with it. A busy program (the sanitizer build) may have the second
// press before the first click's menu opened: it is double all the same,
// and no menu stays open.
TEST_F(DialogPageKeys, ARightDoubleClickOnAnEditMemoOrComboBoxIsDouble)
{
    throughTisk([&](QDialog& page) {
        layout("us");
        for (const char* c : {"Edit1", "Memo1", "ComboBox1"}) {
            SCOPED_TRACE(c);
            QWidget* w = widget(c);
            ASSERT_NE(w, nullptr);
            const QPoint at = w->mapTo(&page, QPoint(20, w->height() / 2));
            run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"),
                                            QString::number(page.winId()), QString::number(at.x()),
                                            QString::number(at.y())});
            log()->clear();
            // The page's events are this program's: they go on while the
            // user clicks.
            QProcess clicks;
            clicks.start(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                                                     QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("3")});
            // The page's combo box has no mouse events to hear them by.
            const bool heard = QLatin1String(c) != QLatin1String("ComboBox1");
            const QString expected =
                heard ? QStringLiteral("down:%1:1:16;up:%1:1:0;down:%1:1:80;up:%1:1:0;").arg(QLatin1String(c))
                      : QString();
            if (heard) {
                EXPECT_TRUE(QTest::qWaitFor([&] { return log()->text().size() >= expected.size(); },
                                            test::kStateTimeoutMs));
            }
            EXPECT_TRUE(clicks.waitForFinished(test::kStateTimeoutMs));
            EXPECT_EQ(log()->text().toStdString(), expected.toStdString());
            // The menu closed with the second click, and no other opened.
            EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
        }
    });
}

namespace {

// The page with its other focusable controls.
class DialogPageMoreKeys : public DialogPageKeys {
protected:
    void SetUp() override
    {
        DialogPageKeys::SetUp();
        writeKeysPageTemplate(path("Ses/kody.zd3"), true);
    }
};

} // namespace

// The keys that are no letters (editing and moving keys, Enter, Escape,
// F-keys, punctuation and the pad, with Shift and Ctrl) on the page's mask
// edit, radio button, check list box, date edit and bitmap button: the page
// and then the control hear each with its code, the focus staying where
// it is (a "." or "-" typed into the date edit goes to its next field, or
// nowhere from its last). The arrows move the focus from a radio button
// and a button: those take the other keys only.
TEST_F(DialogPageMoreKeys, EveryOtherFocusableControlHearsItsKeys)
{
    const struct {
        const char* key;
        int code;
    } typed[] = {{"period", 190}, {"minus", 189}, {"BackSpace", 8},  {"Delete", 46},  {"Insert", 45},
                 {"Home", 36},    {"End", 35},    {"Left", 37},      {"Right", 39},   {"Prior", 33},
                 {"Next", 34},    {"Return", 13}, {"Escape", 27},    {"F5", 116},     {"KP_Subtract", 109},
                 {"shift+Home", 36}, {"ctrl+End", 35}};
    const auto movesFocus = [](const char* Control, int Code) {
        const QLatin1String c(Control);
        return (c == QLatin1String("RadioButton1") || c == QLatin1String("BitBtn1")) && Code >= 37 && Code <= 40;
    };
    const auto lines = [](const QString& Name, int Code) {
        return QStringLiteral("kd:D:%2\nkd:%1:%2\nku:D:%2\nku:%1:%2\n").arg(Name).arg(Code);
    };
    std::map<QString, QString> got;
    layout("us");
    throughTisk([&](QDialog&) {
        for (const char* c : {"MaskEdit1", "RadioButton1", "CheckListBox1", "DateEdit1", "BitBtn1"}) {
            QStringList k;
            for (const auto& t : typed)
                if (!movesFocus(c, t.code))
                    k << QString::fromLatin1(t.key);
            got[QString::fromLatin1(c)] = typedInto(c, k);
        }
    });
    for (const char* c : {"MaskEdit1", "RadioButton1", "CheckListBox1", "DateEdit1", "BitBtn1"}) {
        SCOPED_TRACE(c);
        const QString n = QString::fromLatin1(c);
        QString heard;
        for (const auto& t : typed) {
            if (movesFocus(c, t.code))
                continue;
            const QString key = QString::fromLatin1(t.key);
            const int mod = key.startsWith(QLatin1String("shift+")) ? 16 : key.startsWith(QLatin1String("ctrl+")) ? 17 : 0;
            if (mod)
                heard += QStringLiteral("kd:D:%2\nkd:%1:%2\nkd:D:%3\nkd:%1:%3\nku:D:%2\nku:%1:%2\nku:D:%3\nku:%1:%3\n")
                             .arg(n)
                             .arg(mod)
                             .arg(t.code);
            else
                heard += lines(n, t.code);
        }
        EXPECT_EQ(got[n].toStdString(), (heard + lines(n, 113)).toStdString());
    }
}

// A right click on the page's edit and memo, and a left click straight
// after it, on the same control or on the other: the left press comes
// before the right click's menu opened, which it would have closed; no
// menu stays open, and the controls heard both clicks.
TEST_F(DialogPageKeys, ALeftClickStraightAfterARightClickLeavesNoMenuOpen)
{
    throughTisk([&](QDialog& page) {
        const auto place = [&](const char* Name) {
            QWidget* w = widget(Name);
            return w ? w->mapTo(&page, QPoint(20, w->height() / 2)) : QPoint();
        };
        const struct {
            const char* right;
            const char* left;
        } cases[] = {{"Edit1", "Edit1"}, {"Memo1", "Memo1"}, {"Edit1", "Memo1"}, {"Memo1", "Edit1"}};
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.right) + " then " + c.left);
            const QPoint right = place(c.right), left = place(c.left);
            run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"),
                                            QString::number(page.winId()), QString::number(right.x()),
                                            QString::number(right.y())});
            log()->clear();
            QProcess clicks;
            QStringList args{QStringLiteral("click"), QStringLiteral("3")};
            if (left != right)
                args << QStringLiteral("mousemove") << QStringLiteral("--window") << QString::number(page.winId())
                     << QString::number(left.x()) << QString::number(left.y());
            clicks.start(QStringLiteral("xdotool"), args << QStringLiteral("click") << QStringLiteral("1"));
            EXPECT_TRUE(clicks.waitForFinished(test::kStateTimeoutMs));
            const QString expected = QStringLiteral("down:%1:1:16;up:%1:1:0;down:%2:0:8;up:%2:0:0;")
                                         .arg(QLatin1String(c.right), QLatin1String(c.left));
            EXPECT_TRUE(QTest::qWaitFor([&] { return log()->text().size() >= expected.size(); }, test::kStateTimeoutMs));
            EXPECT_EQ(log()->text().toStdString(), expected.toStdString());
            // The menu waiting for the right release has had its turn.
            QCoreApplication::sendPostedEvents();
            EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
        }
    });
}

namespace {

// The page D with key handlers of its own (with KeyPreview, as every
// dialog page's window) over Edit1, Edit2, Memo1, MaskEdit1,
// CheckListBox1, DateEdit1 and BitBtn1, each writing "kd:NAME:KEY;",
// "ku:NAME:KEY;" and "kp:NAME:CHAR;" into the edit Log: Edit2's OnKeyDown
// cancels every key, Memo1's OnKeyPress every character.
void writeTypedPageTemplate(const QString& Path)
{
    writeLabelTemplate(Path, u8("Klávesy"), false, {}, [](TzdReport& r) {
        auto* page = new TzdDialogPage(&r);
        page->SetParent(&r);
        page->SetName(QStringLiteral("D"));
        page->SetWidth(420);
        page->SetHeight(340);
        page->OnKeyDown = QStringLiteral("KD");
        page->OnKeyUp = QStringLiteral("KU");
        page->OnKeyPress = QStringLiteral("KP");
        const auto put = [&](TzdDialogControl* c, const char* Name, int Top) {
            c->SetParent(page);
            c->SetName(QString::fromLatin1(Name));
            c->SetBounds(10, Top, 150, 30);
            c->OnKeyDown = QStringLiteral("KD");
            c->OnKeyUp = QStringLiteral("KU");
            c->OnKeyPress = QStringLiteral("KP");
            // Empty, not the name the edit took as its text.
            if (auto* e = dynamic_cast<TzdCustomEditControl*>(c))
                e->EditCtl()->SetText(QString());
        };
        put(new TzdEditControl(&r), "Edit1", 10);
        put(new TzdEditControl(&r), "Edit2", 50);
        put(new TzdMemoControl(&r), "Memo1", 90);
        put(new TzdMaskEditControl(&r), "MaskEdit1", 130);
        put(new TzdCheckListBoxControl(&r), "CheckListBox1", 170);
        put(new TzdDateEditControl(&r), "DateEdit1", 210);
        put(new TzdBitBtnControl(&r), "BitBtn1", 250);
        auto* log = new TzdEditControl(&r);
        log->SetParent(page);
        log->SetName(QStringLiteral("Log"));
        log->SetBounds(200, 10, 200, 21);
        r.ScriptText()->SetText(QStringLiteral(
            "procedure Say(What: String);\nbegin\n  Log.Text := Log.Text + What + ';';\nend;\n"
            "procedure KD(Sender: TObject; var Key: Word; Shift: Integer);\n"
            "begin\n  Say('kd:' + TComponent(Sender).Name + ':' + IntToStr(Key));\n"
            "  if TComponent(Sender).Name = 'Edit2' then Key := 0;\nend;\n"
            "procedure KU(Sender: TObject; var Key: Word; Shift: Integer);\n"
            "begin\n  Say('ku:' + TComponent(Sender).Name + ':' + IntToStr(Key));\nend;\n"
            "procedure KP(Sender: TObject; var Key: Char);\n"
            "begin\n  Say('kp:' + TComponent(Sender).Name + ':' + Key);\n"
            "  if TComponent(Sender).Name = 'Memo1' then Key := #0;\nend;\n"
            "begin\nend."));
    });
}

const char* const kTypedPageControls[] = {"Edit1",         "Edit2",     "Memo1",  "MaskEdit1",
                                          "CheckListBox1", "DateEdit1", "BitBtn1"};

class DialogPageTypedKeys : public DialogPageKeys {
protected:
    void SetUp() override
    {
        DialogPageKeys::SetUp();
        writeTypedPageTemplate(path("Ses/kody.zd3"));
    }
};

} // namespace

// ´ o, ˇ d, ˇ n and o on a Czech keyboard, typed into the page's focusable
// controls: the composed characters go through the page's OnKeyPress and
// the control's; Edit1 and MaskEdit1 take them, Edit2 (whose OnKeyDown
// cancels the keys) and Memo1 (whose OnKeyPress cancels the characters)
// take none.
TEST_F(DialogPageTypedKeys, ComposedCharactersGoThroughTheKeyHandlers)
{
    std::map<QString, QString> got, text;
    throughTisk([&](QDialog&) {
        layout("cz");
        for (const char* c : kTypedPageControls) {
            got[QString::fromLatin1(c)] =
                typedInto(c, {QStringLiteral("21"), QStringLiteral("32"), QStringLiteral("shift+21"), QStringLiteral("40"),
                              QStringLiteral("shift+21"), QStringLiteral("57"), QStringLiteral("32")},
                          true);
            QWidget* w = widget(c);
            text[QString::fromLatin1(c)] =
                w ? (w->property("text").isValid() ? w->property("text") : w->property("plainText")).toString() : QString();
        }
        layout("us");
    });
    for (const char* c : kTypedPageControls) {
        SCOPED_TRACE(c);
        const QString n = QString::fromLatin1(c), page = QStringLiteral("D");
        const bool typesNothing = n == QLatin1String("Edit2");
        const auto key = [&](int Code) { return heardKey(page, n, true, Code, 0); };
        const auto letter = [&](int Code, const char* Character) {
            QString out = heard("kd", page, n, true, Code, 0);
            if (!typesNothing)
                out += QStringLiteral("kp:D:%1\nkp:%2:%1\n").arg(QString::fromUtf8(Character), n);
            return out + heard("ku", page, n, true, Code, 0);
        };
        const QString shiftedDead = heard("kd", page, n, true, 16, 1) + heard("kd", page, n, true, 191, 1) +
                                    heard("ku", page, n, true, 16, 0) + heard("ku", page, n, true, 191, 0);
        const QString expected = withoutShift(key(191) + letter('O', "ó") + shiftedDead + letter('D', "ď") +
                                              shiftedDead + letter('N', "ň") + letter('O', "o") + key(113));
        EXPECT_EQ(got[n].toStdString(), expected.toStdString());
        if (n == QLatin1String("Edit1") || n == QLatin1String("MaskEdit1"))
            EXPECT_EQ(text[n].toStdString(), "óďňo");
        else if (n == QLatin1String("Edit2") || n == QLatin1String("Memo1"))
            EXPECT_EQ(text[n].toStdString(), "");
    }
}

// The Menu key on the page's edits and memo: the page and then the
// control hear it (93) going down and up, and then its context menu opens.
TEST_F(DialogPageTypedKeys, TheMenuKeyIsHeardOnTheEditsAndTheMemo)
{
    std::map<QString, bool> menu;
    std::map<QString, QString> got;
    const char* const controls[] = {"Edit1", "Memo1", "MaskEdit1"};
    throughTisk([&](QDialog&) {
        layout("us");
        for (const char* c : controls) {
            const QString n = QString::fromLatin1(c);
            // The control focused; the pointer comes from elsewhere
            // (xdotool's wait for it to move would last when it is there).
            run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0")});
            typedInto(c, {});
            log()->clear();
            run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Menu")});
            menu[n] = QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; });
            got[n] = log()->text();
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; });
        }
    });
    for (const char* c : controls) {
        SCOPED_TRACE(c);
        const QString n = QString::fromLatin1(c);
        EXPECT_TRUE(menu[n]);
        EXPECT_EQ(got[n].toStdString(), QStringLiteral("kd:D:93;kd:%1:93;ku:D:93;ku:%1:93;").arg(n).toStdString());
    }
}

// Czech composed characters typed into the text editor control and the
// script code editor, once the program hears the keys its input method
// keeps (as both do): each arrives once, in its place.
TEST(ComposedIntoEditors, EachCharacterArrivesOnce)
{
    TPlainMemo memo;
    TzdSyntaxMemo code;
    const struct {
        QWidget* widget;
        std::function<QString()> text;
    } editors[] = {{&memo, [&] { return memo.Text(); }}, {&code, [&] { return code.Lines().join(u'\n'); }}};
    layout("cz");
    for (const auto& e : editors) {
        e.widget->resize(300, 200);
        e.widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(e.widget));
        settledOuter(*e.widget);
        run(QStringLiteral("xdotool"),
            {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(e.widget->winId())});
        e.widget->setFocus();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == e.widget; }, test::kStateTimeoutMs));
        run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("2"),
                                        QStringLiteral("shift+21"), QStringLiteral("40"), QStringLiteral("21"),
                                        QStringLiteral("32"), QStringLiteral("shift+49"), QStringLiteral("30"),
                                        QStringLiteral("38")});
        EXPECT_TRUE(QTest::qWaitFor([&] { return e.text().trimmed().endsWith(u'a'); }, test::kStateTimeoutMs));
        EXPECT_EQ(e.text().trimmed().toStdString(), "ďóůa");
        e.widget->hide();
    }
    layout("us");
}
