/*
 * Builds the about dialog as a column of labels above a default OK button that accepts it. Each
 * line a host adds with a nonzero tag gets a pointing cursor and the dialog as its event filter,
 * so a mouse release on it reaches OpenLine with the label's tag and text; a line with tag 0 is
 * inert.
 */
#include "zdAbout.h"

#include "Services.h"
#include "zdClass_report.h"
#include "zdDlgUtils.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The maker of the report library, whose name its settings keys carry.
constexpr const char* kMaker = "Rure Viroraz";
} // namespace

TzdAboutForm::TzdAboutForm(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("TzdAboutForm"));
    setWindowTitle(zd::dlg::res(2600, "O programu"));
    m_lines = new QVBoxLayout;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_lines);
    AddLine(QStringLiteral("ZazaDuzudi"));
    AddLine(zd::dlg::res(2601, "Verze") + u' ' + TzdReport::LibraryVersion());
    AddLine(QString::fromLatin1(kMaker));
    auto* ok = new QPushButton(zd::dlg::res(1, "OK"), this);
    ok->setObjectName(QStringLiteral("OkB"));
    ok->setDefault(true);
    layout->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

QLabel* TzdAboutForm::AddLine(const QString& Text, int Tag)
{
    auto* label = new QLabel(Text, this);
    // The name uses the count before the label is added: the first line becomes Label1, the fourth
    // Label4.
    label->setObjectName(QStringLiteral("Label%1").arg(m_lines->count() + 1));
    label->setProperty("tag", Tag);
    if (Tag) {
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
    }
    m_lines->addWidget(label);
    return label;
}

bool TzdAboutForm::OpenLine(int Tag, const QString& Text)
{
    // Tag 2 puts mailto: before the text; any tag other than 1 or 2 opens nothing and returns
    // false.
    if (Tag == 1)
        return plat::Services().ShellOpen(Text);
    if (Tag == 2)
        return plat::Services().ShellOpen(QStringLiteral("mailto:") + Text);
    return false;
}

bool TzdAboutForm::eventFilter(QObject* Watched, QEvent* Event)
{
    // The release is consumed even when OpenLine does nothing, so the label sees no click of its
    // own.
    if (Event->type() == QEvent::MouseButtonRelease)
        if (auto* label = qobject_cast<QLabel*>(Watched)) {
            zd::dlg::guard([&] { OpenLine(label->property("tag").toInt(), label->text()); });
            return true;
        }
    return QDialog::eventFilter(Watched, Event);
}
