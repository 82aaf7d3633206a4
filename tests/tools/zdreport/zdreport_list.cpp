// zdreport prepare TEMPLATE [--data PACKET.xml] [--clock ISO] [--zp3 OUT]
//                           [--png DIR --dpi N] [--dump OUT|-] [--dialog STEPS]
//                           [--bind-by-name]
// The template is loaded, bound and prepared through the report list's own
// components, as the program prints it.

#include "zdreport_list.h"
#include "zdreport_template.h"

#include "Canvas.h"
#include "ClientDataSet.h"
#include "Exceptions.h"
#include "KnihovnaSestav.h"
#include "Modal.h"
#include "ScriptedServices.h"
#include "ToolCommandLine.h"
#include "zdClass_band.h"
#include "zdDBSet.h"
#include "zdDCtrl.h"
#include "zdPreviewPages.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QCheckBox>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <cstdio>

namespace zdtool {

namespace {

void writePngs(TzdPreviewPages& Pages, const QString& Dir, int Dpi)
{
    QDir().mkpath(Dir);
    const long double scale = Dpi / 96.0L;
    for (int p = 0; p < Pages.GetPageCount(); ++p) {
        const QSize size = Pages.GetPageSize(p);
        QImage image(int(size.width() * scale), int(size.height() * scale), QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            plat::TCanvas canvas(&image);
            Pages.DrawPage(p, &canvas, scale, scale, 0, 0);
        }
        const QString file = QDir(Dir).filePath(QStringLiteral("page%1.png").arg(p + 1, 3, 10, QChar(u'0')));
        if (!image.save(file, "PNG", kFastPng))
            throw plat::Exception(QStringLiteral("Cannot write %1").arg(file));
    }
}

} // namespace

void startProgramLibrary()
{
    // Never ended: the tool's process ends with them.
    static const zd::ReportLibraryUnits* units = new zd::ReportLibraryUnits;
    (void)units;
}

ListReport::ListReport(const QString& DataFile)
{
    startProgramLibrary();
    m_table = std::make_unique<plat::TClientDataSet>(nullptr);
    if (DataFile.isEmpty()) {
        m_table->FieldDefs() = plat::TClientDataSet::RecordTableDefs();
        m_table->CreateDataSet();
    } else {
        QFile f(DataFile);
        if (!f.open(QIODevice::ReadOnly))
            throw plat::Exception(QStringLiteral("Cannot open the data file %1").arg(DataFile));
        m_table->LoadFromBytes(f.readAll());
    }
    // The settings file beside the tool, as the program keeps it beside itself.
    m_parts = std::make_unique<TKomponentySestav>(m_table.get(), QCoreApplication::applicationDirPath() + u'/');
}

ListReport::~ListReport() = default;

bool ListReport::Load(const QString& Template)
{
    return Report().LoadFromFile(Template, true) && Report().LastLoad() != zd::TemplateLoad::Refused;
}

MessagesToStandardError::~MessagesToStandardError()
{
    for (const plat::ServiceCall& call : m_ui.Calls())
        if (call.kind == QLatin1String("MessageBox") || call.kind == QLatin1String("MessageDlg"))
            std::fprintf(stderr, "zdreport: %s\n", qPrintable(call.text));
}

void ListReport::BindByName()
{
    TzdDBDataset* data = m_parts->zdDBDataset1;
    if (!Report().DataSets()->FindByDataSet(data))
        Report().DataSets()->AddDataSet(data);
    for (TzdComponent* c : Report().AllObjects())
        if (auto* d = dynamic_cast<TzdDataBand*>(c);
            d && !d->DataSet() && d->DataSetName().compare(u"zdDBDataset1", Qt::CaseInsensitive) == 0)
            d->SetDataSet(data);
}

namespace {

// Where a user clicks the widget: check boxes and radio buttons on their
// box and caption (only there do they take a click), anything else in the
// middle.
QPoint userClickPoint(QWidget* w)
{
    QStyle::SubElement clickRect = QStyle::SE_CustomBase;
    if (qobject_cast<QRadioButton*>(w))
        clickRect = QStyle::SE_RadioButtonClickRect;
    else if (qobject_cast<QCheckBox*>(w))
        clickRect = QStyle::SE_CheckBoxClickRect;
    if (clickRect != QStyle::SE_CustomBase) {
        auto* button = static_cast<QAbstractButton*>(w);
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        const QRect r = w->style()->subElementRect(clickRect, &option, w);
        if (r.isValid())
            return r.center();
    }
    return w->rect().center();
}

// The modal runner of --dialog: the steps run on the shown dialog page,
// "type NAME TEXT" puts the keyboard focus on the control NAME and types
// TEXT key by key, "click NAME" clicks it with the mouse; steps are
// separated by ';'. The events take a user's road (spontaneous, to the
// focused widget), so focus, key preview and the controls' own handling
// see what they see of a user. What the steps leave decides the page's
// result (a button's modal result ends the run).
plat::ModalRunner dialogRunner(TzdReport& Report, const QString& Steps)
{
    return [&Report, Steps](QDialog& dialog) {
        dialog.show();
        dialog.activateWindow();
        QApplication::processEvents();
        const auto widgetOf = [&Report](const QString& name) -> QWidget* {
            auto* c = dynamic_cast<TzdDialogControl*>(Report.FindObject(name));
            if (!c || !c->Control())
                throw plat::Exception(QStringLiteral("No dialog control %1").arg(name));
            return c->Control()->Widget();
        };
        for (const QString& step : Steps.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString verb = step.trimmed().section(QLatin1Char(' '), 0, 0);
            const QString name = step.trimmed().section(QLatin1Char(' '), 1, 1);
            QWidget* w = widgetOf(name);
            if (verb == u"type") {
                w->setFocus();
                QApplication::processEvents();
                QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : w;
                QTest::keyClicks(target, step.trimmed().section(QLatin1Char(' '), 2));
            } else if (verb == u"click") {
                QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, userClickPoint(w));
            } else {
                throw plat::Exception(QStringLiteral("Unknown dialog step: %1").arg(step));
            }
            QApplication::processEvents();
        }
        QApplication::processEvents();
        const int result = dialog.isVisible() ? 0 : dialog.result();
        dialog.hide();
        return result;
    };
}

} // namespace

bool loadAndPrepare(ListReport& List, const QString& Template, const QString& ClockIso,
                    const QString& DialogSteps, bool BindByName)
{
    if (!List.Load(Template))
        throw plat::Exception(QStringLiteral("Cannot open the template %1").arg(Template));
    if (BindByName)
        List.BindByName();
    TzdReport& report = List.Report();
    QStringList errors;
    std::unique_ptr<plat::ScopedModalRunner> runner;
    if (!DialogSteps.isEmpty())
        runner = std::make_unique<plat::ScopedModalRunner>(dialogRunner(report, DialogSteps));
    const bool ok = prepare(report, ClockIso, &errors);
    for (const QString& e : errors)
        std::fprintf(stderr, "zdreport: %s\n", qPrintable(e));
    return ok && storeOf(report);
}

int prepareCommand(const ToolCommandLine& cl)
{
    if (cl.positional.size() != 1)
        return -1;
    // Messages and questions the library would put in a window go to
    // standard error: a shell tool never waits on one.
    plat::ScriptedServices ui;
    plat::ScopedServices use(ui);
    const MessagesToStandardError messages(ui);
    ListReport list(cl.value(QStringLiteral("data")));
    if (cl.has(QStringLiteral("picture-cache-in-file")))
        list.Report().PreviewOptions()->PictureCacheInFile = true;
    const bool ok = loadAndPrepare(list, cl.positional[0], cl.value(QStringLiteral("clock")),
                                   cl.value(QStringLiteral("dialog")), cl.has(QStringLiteral("bind-by-name")));
    TzdPreviewPages* pages = storeOf(list.Report());
    if (!ok || !pages)
        return 1;
    if (cl.has(QStringLiteral("zp3")))
        pages->SaveToFile(cl.value(QStringLiteral("zp3")));
    if (cl.has(QStringLiteral("png")))
        writePngs(*pages, cl.value(QStringLiteral("png")),
                  cl.has(QStringLiteral("dpi")) ? cl.value(QStringLiteral("dpi")).toInt() : 96);
    if (cl.has(QStringLiteral("dump"))) {
        const QByteArray dump = dumpPages(*pages).toUtf8();
        const QString target = cl.value(QStringLiteral("dump"));
        if (target == u"-") {
            std::fwrite(dump.constData(), 1, size_t(dump.size()), stdout);
        } else {
            QFile f(target);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(dump) != dump.size())
                throw plat::Exception(QStringLiteral("Cannot write %1").arg(target));
        }
    }
    std::printf("pages: %d\n", pages->GetPageCount());
    return 0;
}

} // namespace zdtool
