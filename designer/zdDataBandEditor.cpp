/*
 * Edits a data band's dataset, record count and filter in a modal dialog. entries lists the
 * report's datasets, sorted, after a first entry meaning none. SetBand fills the dialog from a
 * band. On OK, done hands the chosen entry, the count text and the filter to apply, which checks
 * them and writes them to the band; if apply throws, the dialog stays open. EditDataBand opens the
 * dialog for any component that is a data band.
 */
#include "zdDataBandEditor.h"

#include "Modal.h"
#include "Services.h"
#include "SysUtils.h"
#include "UpDown.h"
#include "zdClass_band.h"
#include "zdClass_report.h"
#include "zdClass_services.h"
#include "zdDataSets.h"
#include "zdDialogsSecondHalf.h"
#include "zdDialogsSecondHalf_p.h"
#include "zdDesignerImages.h"
#include "zdDlgUtils.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace zd::dialogs::detail;

// Entry 0 is always the "not assigned" text, so every dataset sits at index 1 or above; without a
// report, only that first entry is returned.
QStringList zd::databand::entries(TzdReport* Report)
{
    QStringList names;
    std::vector<TzdDataSet*> objects;
    if (Report)
        Report->ListReportDatasets(names, objects, false);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    names.prepend(res("dbNotAssigned"));
    return names;
}

// Both checks run before the band is touched, so a bad count or dataset leaves the band as it was.
// Example: "  5 " gives 5, while a count below zero or above kMaxRecords throws ERangeError.
void zd::databand::apply(TzdDataBand* Band, const QString& Entry, int EntryIndex, const QString& Records,
                         const QString& Filter)
{
    const int count = plat::StrToInt(Records.trimmed());
    if (count < 0 || count > kMaxRecords)
        throw plat::ERangeError(QString::fromUtf8("Počet záznamů musí být mezi 0 a %1.").arg(kMaxRecords));
    TzdDataSet* ds = nullptr;
    // EntryIndex 0 clears the band's dataset; any other index looks the name up in the report and
    // throws when it is not found.
    if (EntryIndex > 0) {
        TzdReport* report = Band->GetReport();
        ds = report ? report->GetDataset(Entry) : nullptr;
        if (!ds)
            throw plat::EConvertError(res("prInvProp"));
    }
    Band->SetDataSet(ds);
    Band->SetRowCount(count);
    Band->Filter = Filter;
}

TzdDataBandEditorForm::TzdDataBandEditorForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("zdDataBandEditorForm"));
    setWindowTitle(res(3100));
    auto* layout = new QVBoxLayout(this);
    DatasetGB = named(new QGroupBox(res(3102), this), "DatasetGB");
    auto* ds = new QVBoxLayout(DatasetGB);
    DatasetsLB = named(new QListWidget(DatasetGB), "DatasetsLB");
    ds->addWidget(DatasetsLB);
    auto* records = new QHBoxLayout;
    RecordsL = named(new QLabel(res(3101), DatasetGB), "RecordsL");
    RecordsE = named(new QLineEdit(DatasetGB), "RecordsE");
    // The arrows are the field's own: they step the number it shows.
    RecordsUD = named(new plat::TUpDown(RecordsE, 0, zd::databand::kMaxRecords, 0, DatasetGB), "RecordsUD");
    records->addWidget(RecordsL);
    records->addWidget(RecordsE, 1);
    records->addWidget(RecordsUD);
    ds->addLayout(records);
    layout->addWidget(DatasetGB);
    FilterGB = named(new QGroupBox(res(3103), this), "FilterGB");
    auto* filter = new QHBoxLayout(FilterGB);
    FilterE = named(new QLineEdit(FilterGB), "FilterE");
    FilterB = named(new QToolButton(FilterGB), "FilterB");
    FilterB->setText(QStringLiteral("..."));
    filter->addWidget(FilterE, 1);
    filter->addWidget(FilterB);
    layout->addWidget(FilterGB);
    layout->addWidget(zd::dlg::okCancelRow(this, QStringLiteral("OkB"), QStringLiteral("CancelB")));
    OkB = findChild<QPushButton*>(QStringLiteral("OkB"));
    CancelB = findChild<QPushButton*>(QStringLiteral("CancelB"));
    // A dataset drives the band by its records; "[nepřiřazeno]" leaves the
    // band to the count typed.
    connect(DatasetsLB, &QListWidget::currentRowChanged, this, [this](int Row) {
        // The flag set by SetBand stops its own row choice from zeroing the count it loads.
        // Picking a dataset by hand sets the count to 0, while picking entry 0 leaves the count
        // alone.
        if (!m_filling && Row > 0)
            RecordsE->setText(QStringLiteral("0"));
    });
    // A double click accepts through done, so the entries are still checked.
    connect(DatasetsLB, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    // The filter comes from the designer's expression editor, when the band's report has a
    // designer; an empty result keeps the current text.
    connect(FilterB, &QToolButton::clicked, this, [this] {
        TzdReport* report = m_band ? m_band->GetReport() : nullptr;
        if (TzdCustomDesigner* designer = report ? report->Designer() : nullptr)
            guarded([&] {
                const QString s = designer->EditExpression(FilterE->text());
                if (!s.isEmpty())
                    FilterE->setText(s);
            });
    });
}

// Band must not be null, since it is used without a check.
void TzdDataBandEditorForm::SetBand(TzdDataBand* Band)
{
    m_band = Band;
    m_filling = true;
    TzdReport* report = Band->GetReport();
    DatasetsLB->clear();
    const QStringList list = zd::databand::entries(report);
    DatasetsLB->addItem(list.front());
    for (int i = 1; i < list.size(); ++i) {
        auto* item = new QListWidgetItem(list[i], DatasetsLB);
        item->setIcon(zd::designerIcon(zd::imgDatabase));
    }
    int row = 0;
    if (Band->DataSet() && report) {
        const int found = int(list.indexOf(report->AliasOfDataset(Band->DataSet())));
        // A dataset whose alias is not in the list selects entry 0.
        row = found > 0 ? found : 0;
    }
    DatasetsLB->setCurrentRow(row);
    RecordsUD->SetPosition(Band->RowCount());
    // A count out of range shows as it is; OK tells what is wrong with it.
    RecordsE->setText(QString::number(Band->RowCount()));
    FilterE->setText(Band->Filter);
    m_filling = false;
}

void TzdDataBandEditorForm::done(int result)
{
    if (result == QDialog::Accepted && m_band) {
        const int row = DatasetsLB->currentRow();
        // With no row selected the entry is empty and its index is 0, so the band's dataset is
        // cleared.
        const QString entry = row >= 0 ? DatasetsLB->item(row)->text() : QString();
        // When apply fails, the dialog stays open with the focus on the record count, whichever
        // check failed.
        if (!guarded([&] { zd::databand::apply(m_band, entry, std::max(row, 0), RecordsE->text(), FilterE->text()); })) {
            RecordsE->setFocus();
            return;
        }
    }
    QDialog::done(result);
}

void TzdDataBandEditorForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        zdGetResources()->ShowHelpForClass(QStringLiteral("TzdDataBandEditorForm"));
        return;
    }
    QDialog::keyPressEvent(event);
}

// Returns false without showing a dialog for a component that is not a data band; otherwise
// returns whether the dialog closed with OK, which means apply has changed the band.
bool zd::dialogs::EditDataBand(TzdComponent* Band)
{
    auto* band = dynamic_cast<TzdDataBand*>(Band);
    if (!band)
        return false;
    // The dialog's parent comes from the services when they exist; otherwise it has no parent.
    TzdDataBandEditorForm form(plat::HasServices() ? plat::Services().DialogParent() : nullptr);
    form.SetBand(band);
    return plat::ExecModal(form) == QDialog::Accepted;
}
