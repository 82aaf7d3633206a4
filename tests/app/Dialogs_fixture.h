#pragma once
// The fixture of the dialog tests: a main window over a temporary program
// folder, the scripted services, and a queue of steps that stand in for the
// user of each modal window, so that no test waits on one.

#include "ClientDataSet.h"
#include "Dialogy.h"
#include "Hlavni_f.h"
#include "Modal.h"
#include "ScriptedServices.h"
#include "../TestUtil.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace dialogtest {

inline QString u8(const char* s) { return QString::fromUtf8(s); }

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Text typed into a widget one character at a time, as a keyboard layout
// or an input method delivers characters that have no key of their own
// (Cyrillic, Chinese, a symbol beyond the basic plane as one character).
inline void typeText(QWidget* widget, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, n);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, character);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, character);
        QApplication::sendEvent(widget, &release);
        i += n - 1;
    }
}

class DialogTest : public ::testing::Test {
protected:
    using Step = std::function<int(QDialog&)>;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The user's settings of this test: "config/sorvamet/" in its folder.
        configHome.emplace("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
        previousRunner = plat::SetModalRunner([this](QDialog& d) { return runStep(d); });
        window = std::make_unique<THlavni>(dir.path());
        window->show();
    }
    void TearDown() override
    {
        window.reset();
        plat::SetModalRunner(previousRunner);
        EXPECT_TRUE(steps.empty()) << steps.size() << " modal windows expected but not shown";
        EXPECT_TRUE(unexpectedWindows.isEmpty()) << unexpectedWindows.join(u' ').toStdString();
        EXPECT_TRUE(ui.Unexpected().isEmpty()) << ui.Unexpected().join(u'\n').toStdString();
        EXPECT_FALSE(ui.BusyCursor()) << "the hourglass stayed on";
    }

    // The next modal window runs this step (shown, not blocking) and closes
    // with what it returns, or with its own result when the step closed it.
    void onModal(Step step) { steps.push_back(std::move(step)); }
    int runStep(QDialog& d)
    {
        if (steps.empty()) {
            unexpectedWindows << d.objectName();
            return QDialog::Rejected;
        }
        Step step = std::move(steps.front());
        steps.pop_front();
        d.show();
        const int result = step(d);
        d.hide();
        return result;
    }

    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // The user's settings file, and the one beside the program.
    QString ini() const { return dir.filePath(QStringLiteral("config/sorvamet/Sorvamet.ini")); }
    QString iniBeside() const { return dir.filePath(QStringLiteral("Sorvamet.ini")); }
    plat::TClientDataSet& table() const { return *window->ClientDataSet1; }

    // A new, empty data file opened in the main window.
    void newFile(const char* name = "data.xml")
    {
        ui.AnswerFile({path(name)});
        window->Akce_NovyExecute();
        ASSERT_TRUE(table().Active());
    }
    void addRecord(const QString& code, const QString& pole1 = {}, const QString& pole2 = {})
    {
        table().Append();
        table().FieldByName(QStringLiteral("kod")).SetAsString(code);
        table().FieldByName(QStringLiteral("pole1")).SetAsString(pole1);
        table().FieldByName(QStringLiteral("pole2")).SetAsString(pole2);
        table().Post();
    }
    QStringList column(const char* field) const
    {
        QStringList values;
        const int f = table().FieldIndex(QString::fromLatin1(field));
        for (int r = 0; r < table().RecordCount(); ++r)
            values << table().RecordText(r, f);
        return values;
    }
    QString current(const char* field) const { return table().FieldByName(QString::fromLatin1(field)).AsString(); }
    // Queues the "OK" of information boxes.
    void ok(int boxes = 1)
    {
        for (int i = 0; i < boxes; ++i)
            ui.AnswerMessage(plat::IDOK);
    }
    QStringList messages() const
    {
        QStringList texts;
        for (const plat::ServiceCall& c : ui.CallsOf(QStringLiteral("MessageBox")))
            texts << c.text;
        return texts;
    }
    int beeps() const { return int(ui.CallsOf(QStringLiteral("Beep")).size()); }

    template <class T>
    static T* child(QObject& parent, const char* name)
    {
        T* w = parent.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    plat::ScriptedServices ui;
    plat::ScopedServices use{ui};
    QTemporaryDir dir;
    std::optional<ScopedEnv> configHome;
    std::unique_ptr<THlavni> window;
    std::deque<Step> steps;
    QStringList unexpectedWindows;
    plat::ModalRunner previousRunner;
};

} // namespace dialogtest
