/*
 * Provides the report layer's windows through the TzdReportWindows interface: one progress window
 * owned by the service, preview windows shown modeless or inside a modal dialog, the designer
 * through the DesignerShower callback, and two modal questions. The report refers to a preview
 * window only by its window reference, which FormOf maps back to the form; when that gives null,
 * the preview calls do nothing. ShowDesigner likewise does nothing while DesignerShower is empty.
 * startPreviewUnit creates the single instance and registers it with zdSetReportWindows.
 */
#include "zdReportWindows.h"

#include "Application.h"
#include "Modal.h"
#include "zdClass_report.h"
#include "zdInheritError.h"
#include "zdPassw.h"
#include "zdPreview.h"
#include "zdPreviewForm.h"
#include "zdProgress.h"
#include "zdRes.h"

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

// ---------------------------------------------------------------------------
// The windows service

zd::PreviewReportWindows::PreviewReportWindows() = default;

zd::PreviewReportWindows::~PreviewReportWindows() = default;

// A new progress window replaces any open one, whose destructor re-enables the window it disabled.
// It is shown with the Cancel button, no bar and an empty message.
void zd::PreviewReportWindows::OpenProgress(zd::ReportDocument*)
{
    m_progress = std::make_unique<TzdProgress>();
    m_progress->Execute(0, QString(), true, false);
}

void zd::PreviewReportWindows::SetProgressMessage(const QString& Text)
{
    if (m_progress)
        m_progress->SetMessage(Text);
}

bool zd::PreviewReportWindows::ProgressCancelled()
{
    // False when no progress window is open.
    return m_progress && m_progress->Terminated();
}

void zd::PreviewReportWindows::CloseProgress()
{
    m_progress.reset();
}

TzdPreviewForm* zd::PreviewReportWindows::FormOf(plat::TComponent* Window)
{
    return TzdPreviewForm::FromWindowRef(Window);
}

plat::TComponent* zd::PreviewReportWindows::CreatePreviewWindow(zd::ReportDocument* Report,
                                                                 TzdCustomPreviewPages* Pages,
                                                                 TzdCustomPreview*& Control)
{
    auto* form = new TzdPreviewForm();
    form->Init(Report ? Report->Report() : nullptr, Pages);
    Control = form->Preview()->Service();
    // The control keeps the form's window reference, the same value that is returned to the
    // report.
    Control->PreviewForm = form->WindowRef();
    return form->WindowRef();
}

void zd::PreviewReportWindows::ShowPreviewWindow(plat::TComponent* Window, bool Modal, bool Maximized, bool)
{
    TzdPreviewForm* form = FormOf(Window);
    if (!form)
        return;
    // A maximized window keeps its designed place; any other is centred.
    if (!Maximized)
        if (QScreen* screen = QGuiApplication::primaryScreen())
            form->move(screen->availableGeometry().center() - form->rect().center());
    if (!Modal) {
        // A modeless window frees itself when closed; the service keeps no owner for it.
        form->FreeOnClose = true;
        plat::PlaceAboveOpener(*form);
        form->show();
        return;
    }
    // The modal loop runs through the platform's runner: the window sits in
    // a dialog that ends when the window closes.
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("zdPreviewDialog"));
    dialog.setWindowTitle(form->windowTitle());
    dialog.resize(form->size());
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    // Embedding the form as a plain child makes it part of the dialog's layout instead of a window
    // of its own.
    form->setParent(&dialog, Qt::Widget);
    layout->addWidget(form);
    // The dialog ends when the window closes; the window manager's close of
    // the dialog is the window's close (refused while the report runs). The
    // dialog's caption is the window's, also when a file opened there
    // renames it.
    struct WindowWatch : QObject {
        QDialog* dialog;
        TzdPreviewForm* form;
        WindowWatch(QDialog* d, TzdPreviewForm* f) : dialog(d), form(f) {}
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (watched == form && event->type() == QEvent::WindowTitleChange)
                dialog->setWindowTitle(form->windowTitle());
            if (watched == form && event->type() == QEvent::Hide && dialog->isVisible())
                dialog->done(QDialog::Rejected);
            // The dialog's own close is always consumed and the form's close decides. When the
            // form's close succeeds, its hide ends the dialog through done.
            if (watched == dialog && event->type() == QEvent::Close) {
                if (form->isVisible() && !form->close())
                    event->ignore();
                return true;
            }
            return false;
        }
    } watch(&dialog, form);
    form->installEventFilter(&watch);
    dialog.installEventFilter(&watch);
    plat::ExecModal(dialog);
    // The filters come off before the form is deleted, so events sent while it is torn down no
    // longer reach the watch.
    dialog.removeEventFilter(&watch);
    form->removeEventFilter(&watch);
    delete form;
}

void zd::PreviewReportWindows::ClosePreviewWindow(plat::TComponent* Window)
{
    if (TzdPreviewForm* form = FormOf(Window))
        form->close();
}

void zd::PreviewReportWindows::SetPreviewMessage(plat::TComponent* Window, const QString& Text, bool SecondPanel)
{
    if (TzdPreviewForm* form = FormOf(Window))
        form->SetMessage(Text, SecondPanel);
}

void zd::PreviewReportWindows::ShowDesigner(TzdCustomDesigner* Designer, bool Modal, bool MDIChild)
{
    if (DesignerShower)
        DesignerShower(Designer, Modal, MDIChild);
}

// 0 when the form is cancelled, 1 with DeleteRB checked, else 2.
int zd::PreviewReportWindows::AskInheritDuplicates()
{
    TzdInheritErrorForm form(plat::ActiveOpener());
    if (plat::ExecModal(form) != QDialog::Accepted)
        return 0;
    return form.DeleteRB->isChecked() ? 1 : 2;
}

bool zd::PreviewReportWindows::AskPassword(QString& Password)
{
    TzdPasswordForm form(plat::ActiveOpener());
    if (plat::ExecModal(form) != QDialog::Accepted)
        return false;
    // Password is left unchanged when the form is cancelled.
    Password = form.PasswordE->text();
    return true;
}

zd::PreviewReportWindows* zd::startPreviewUnit()
{
    // One instance for the process; each call registers the same object again.
    static PreviewReportWindows windows;
    zdSetReportWindows(&windows);
    return &windows;
}
