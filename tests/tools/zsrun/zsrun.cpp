// zsrun LANGUAGE FILE [ANSWER...]: compiles FILE as a script of LANGUAGE and
// runs it, with the platform's adapter modules (ini files, lists, streams,
// dialogs, graphics, controls and forms) and scripted user-interface
// services. Each ANSWER is queued before the run: "msg:N" answers the next
// message box or MessageDlg with N, "input:TEXT" the next input query,
// "cancel:KIND" cancels the next dialog of that kind ("InputQuery",
// "OpenDialog", ...), "modal:N" ends the next modal form that the script
// does not close itself with the modal result N, "modal:user" leaves the
// next modal form to whoever drives the desktop. A call without an answer
// takes its default (a modal form: mrCancel) and is listed as
// "unexpected: KIND" at the end. Forms are offscreen unless QT_QPA_PLATFORM
// names a platform.
// Print(s) writes its argument as text on a line of its own. Exit 0 after a
// run; a compile error prints LINE:COLUMN: MESSAGE and exits 1; an exception
// that escapes the script prints its class name, ': ' and its message and
// exits 2.
//
// Built twice. zsrun itself has the modules without windows (ini files,
// lists, streams) and links none of the window system's libraries, whose
// loading costs a script many times its own start; a script it cannot
// compile names something of the dialogs, graphics or forms modules (or
// has an error), and it hands the run over to zsrun_windows beside it, the
// same program with every module, which compiles the script again.

#include "Application.h"
#include "Exceptions.h"
#include "ScriptedServices.h"
#include "zs_iclassesrtti.h"
#include "zs_runfixture.h"
#include "zs_script.h"
#include "zs_sysfuncs.h"

#ifdef ZSRUN_WINDOWS
#include "Modal.h"
#include <QApplication>
#include <QDialog>
#else
#include <QFileInfo>
#include <unistd.h>
#endif

#include <cstdio>
#include <deque>
#include <memory>

namespace {

constexpr int kModalByUser = -1; // "modal:user"

#ifdef ZSRUN_WINDOWS

constexpr int kModalCancel = 2; // mrCancel

// Modal forms run without a user: the form is shown and its events run; a
// form the script does not close gets the next "modal:N" answer. One
// answered "modal:user" runs as the program runs it, until it is closed.
plat::ModalRunner answeringRunner(std::deque<int>& answers, QStringList& unexpected)
{
    return [&answers, &unexpected](QDialog& dialog) {
        if (!answers.empty() && answers.front() == kModalByUser) {
            answers.pop_front();
            return dialog.exec();
        }
        dialog.show();
        QApplication::processEvents();
        if (!dialog.isVisible())
            return dialog.result();
        int result = kModalCancel;
        if (answers.empty()) {
            unexpected << QStringLiteral("ShowModal");
        } else {
            result = answers.front();
            answers.pop_front();
        }
        dialog.hide();
        return result;
    };
}

void startModules()
{
    zsStartPlatformModules();
}

#else

void startModules()
{
    zsStartIniRTTI();
    zsStartClassesRTTI();
}

// Runs zsrun_windows from the same folder with the same arguments in place
// of this process; returns only when it cannot.
void handOverToWindows(char** argv)
{
    const QByteArray self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().toLocal8Bit();
    const QByteArray windows = self.left(self.lastIndexOf('/') + 1) + "zsrun_windows";
    std::fflush(stdout);
    argv[0] = const_cast<char*>(windows.constData());
    execv(windows.constData(), argv);
    std::fprintf(stderr, "zsrun: cannot start %s\n", windows.constData());
}

#endif

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: zsrun LANGUAGE FILE [msg:N|input:TEXT|cancel:KIND|modal:N|modal:user]...\n");
        return 2;
    }
    plat::ScriptedServices ui;
    plat::ScopedServices useUi(ui);
    std::deque<int> modalAnswers;
    QStringList unexpectedModal;
#ifdef ZSRUN_WINDOWS
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Scripts may create controls and forms: the window system starts with
    // the first of them, so a script without windows never pays for it. Qt
    // sees no argument of ours.
    int qtArgc = 1;
    std::unique_ptr<QApplication> app;
    plat::SetWindowSystemStarter([&app, &qtArgc, argv] { app = std::make_unique<QApplication>(qtArgc, argv); });
    plat::ScopedModalRunner modal(answeringRunner(modalAnswers, unexpectedModal));
#endif
    for (int i = 3; i < argc; ++i) {
        const QString answer = QString::fromLocal8Bit(argv[i]);
        const QString value = answer.section(u':', 1);
        if (answer.startsWith(QLatin1String("msg:")))
            ui.AnswerMessage(value.toInt());
        else if (answer.startsWith(QLatin1String("input:")))
            ui.AnswerInput(value);
        else if (answer.startsWith(QLatin1String("cancel:")))
            ui.Cancel(value);
        else if (answer == QLatin1String("modal:user"))
            modalAnswers.push_back(kModalByUser);
        else if (answer.startsWith(QLatin1String("modal:")))
            modalAnswers.push_back(value.toInt());
        else {
            std::fprintf(stderr, "zsrun: unknown answer %s\n", argv[i]);
            return 2;
        }
    }
    const auto reportUnexpected = [&ui, &unexpectedModal] {
        for (const QString& kind : ui.Unexpected() + unexpectedModal)
            std::printf("unexpected: %s\n", kind.toUtf8().constData());
    };
    const QString language = QString::fromLocal8Bit(argv[1]);
    bool ok = false;
    const QString text = zstest::readScriptFile(QString::fromLocal8Bit(argv[2]), &ok);
    if (!ok) {
        std::fprintf(stderr, "EFOpenError: Cannot open file \"%s\"\n", argv[2]);
        return 2;
    }
    // Each line as it is printed: a test may wait for one while the script
    // runs on.
    auto print = [](const QString& s) {
        std::fputs(s.toUtf8().constData(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    };
    try {
        plat::TComponent owner(nullptr);
        auto script = std::make_unique<TzsScript>(nullptr);
        zstest::registerSystem(*script, print);
        zsRegisterSysFunctions();
        startModules();
        script->AddRTTI();
        zstest::registerDemoClasses(*script, &owner);
        auto* demo = new zstest::TDemoItem(&owner);
        demo->SetName(QStringLiteral("Demo"));
        script->AddObject(QStringLiteral("Demo"), demo);
        script->SyntaxType = language;
        script->Lines.SetText(text);
        if (!script->Compile()) {
#ifndef ZSRUN_WINDOWS
            handOverToWindows(argv);
#endif
            std::printf("%s: %s\n", script->ErrorPosition.toUtf8().constData(),
                        script->ErrorMessage.toUtf8().constData());
            return 1;
        }
        script->Execute();
        std::fflush(stdout);
        script.reset();
        reportUnexpected();
    } catch (const plat::Exception& e) {
        std::fflush(stdout);
        reportUnexpected();
        std::printf("%s: %s\n", e.className(), e.message().toUtf8().constData());
        return 2;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::printf("Exception: %s\n", e.what());
        return 2;
    }
    return 0;
}
