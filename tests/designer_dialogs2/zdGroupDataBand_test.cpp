// The group and data band dialogs: what they open on, what OK writes to the
// template, bad record counts that keep the dialog open, and Cancel.

#include "Dialogs2TestUtil.h"
#include "zdDataBandEditor.h"
#include "zdDialogsSecondHalf.h"
#include "zdGroupEditor.h"
#include "zdRes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

using namespace dlg2;

namespace {

// Two datasets are set up: "Zakaznici" with the field Mesto, and the orders added by addOrders.
// GroupHeader1 is then placed on the page.
struct GroupDialog : Fixture {
    TzdGroupHeader* header = nullptr;
    GroupDialog()
    {
        addDataSet("Zakaznici", {QStringLiteral("Mesto")});
        addOrders();
        header = add<TzdGroupHeader>(page, "GroupHeader1");
    }
};

TEST_F(GroupDialog, OpensOnAFieldReferenceOrOnAnExpression)
{
    // A condition of the form Dataset."Field" opens as a field choice, with the dataset and field
    // split apart. Anything else, such as the Copy call below, opens as an expression kept word
    // for word.
    header->Condition = QStringLiteral("Orders.\"Name\"");
    zd::group::Fields f = zd::group::load(header);
    EXPECT_TRUE(f.ByField);
    EXPECT_EQ(f.DataSet, QStringLiteral("Orders"));
    EXPECT_EQ(f.Field, QStringLiteral("Name"));

    header->Condition = QStringLiteral("Copy(<Orders.\"Name\">, 1, 1)");
    f = zd::group::load(header);
    EXPECT_FALSE(f.ByField);
    EXPECT_EQ(f.Expression, header->Condition);

    header->Condition.clear();
    // With an empty condition, this fixture opens on "Zakaznici".
    EXPECT_EQ(zd::group::load(header).DataSet, QStringLiteral("Zakaznici"));
}

TEST_F(GroupDialog, OkWritesTheFieldConditionAndTheOutlineFromIt)
{
    header->OutlineText = QStringLiteral("stary popis");
    Runner run([](QDialog& d) {
        child<QComboBox>(d, "DataSetCB")->setCurrentText(QStringLiteral("Orders"));
        auto* fields = child<QComboBox>(d, "DataFieldCB");
        // After Orders is chosen, the field list shows Orders' two fields.
        EXPECT_EQ(fields->count(), 2);
        fields->setCurrentText(QStringLiteral("Amount"));
        child<QCheckBox>(d, "KeepGroupTogetherCB")->setChecked(true);
        // The outline box is already ticked when the dialog opens on this header.
        EXPECT_TRUE(child<QCheckBox>(d, "OutlineCB")->isChecked());
        child<QPushButton>(d, "OKB")->click();
    });
    ASSERT_TRUE(zd::dialogs::EditGroupHeader(header));
    EXPECT_EQ(header->Condition, QStringLiteral("Orders.\"Amount\""));
    // With the outline ticked, the old outline text is replaced by the new condition.
    EXPECT_EQ(header->OutlineText, header->Condition);
    EXPECT_TRUE(header->KeepTogether);
    const QByteArray xml = saved();
    // In the saved XML, the quotes of the condition are written as &#34;.
    EXPECT_TRUE(xml.contains("Condition=\"Orders.&#34;Amount&#34;\"")) << xml.constData();

    Runner untick([](QDialog& d) {
        // The second dialog opens on the field stored by the first.
        EXPECT_EQ(child<QComboBox>(d, "DataFieldCB")->currentText(), QStringLiteral("Amount"));
        child<QCheckBox>(d, "OutlineCB")->setChecked(false);
        child<QRadioButton>(d, "ExpressionRB")->click();
        child<QLineEdit>(d, "ExpressionE")->setText(QStringLiteral("<Orders.\"Amount\"> > 100"));
        child<QPushButton>(d, "OKB")->click();
    });
    ASSERT_TRUE(zd::dialogs::EditGroupHeader(header));
    EXPECT_EQ(header->Condition, QStringLiteral("<Orders.\"Amount\"> > 100"));
    // An expression is stored as typed. Unticking the outline clears OutlineText.
    EXPECT_TRUE(header->OutlineText.isEmpty());
}

TEST_F(GroupDialog, CancelLeavesTheTemplateByteIdentical)
{
    header->Condition = QStringLiteral("Orders.\"Name\"");
    const QByteArray before = saved();
    Runner run([](QDialog& d) {
        // Switching to an expression and ticking reset are changes that would show in the bytes if
        // Cancel wrote anything back.
        child<QRadioButton>(d, "ExpressionRB")->click();
        child<QCheckBox>(d, "ResetCB")->setChecked(true);
        child<QPushButton>(d, "CancelB")->click();
    });
    EXPECT_FALSE(zd::dialogs::EditGroupHeader(header));
    EXPECT_EQ(saved(), before);
}

struct DataBandDialog : Fixture {
    TzdMasterData* band = nullptr;
    DataBandDialog()
    {
        addDataSet("Zakaznici", {QStringLiteral("Mesto")});
        addOrders();
        // The data band dialog starts from the same two datasets, with an unbound MasterData1.
        band = add<TzdMasterData>(page, "MasterData1");
    }
};

TEST_F(DataBandDialog, OkBindsTheChosenDatasetAndFilter)
{
    Runner run([](QDialog& d) {
        auto* list = child<QListWidget>(d, "DatasetsLB");
        // Three rows: "[nepřiřazeno]" first, then the two datasets, with Orders in row 1.
        ASSERT_EQ(list->count(), 3);
        EXPECT_EQ(list->item(0)->text(), QStringLiteral("[nepřiřazeno]"));
        EXPECT_EQ(list->item(1)->text(), QStringLiteral("Orders"));
        // Each dataset beside designer image 53, see-through around it; the
        // first entry has no picture.
        EXPECT_TRUE(list->item(0)->icon().isNull());
        EXPECT_EQ(list->item(1)->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32),
                  zdGetResources()->GetDesignerButtonImages()[53].convertToFormat(QImage::Format_ARGB32));
        list->setCurrentRow(1);
        child<QLineEdit>(d, "FilterE")->setText(QStringLiteral("<Orders.\"Amount\"> > 0"));
        child<QPushButton>(d, "OkB")->click();
    });
    ASSERT_TRUE(zd::dialogs::EditDataBand(band));
    EXPECT_EQ(band->DataSet(), orders);
    // Binding a dataset leaves the record count at 0.
    EXPECT_EQ(band->RowCount(), 0);
    const QByteArray xml = saved();
    // In the saved XML, the angle brackets and quotes of the filter are written as numeric
    // entities.
    EXPECT_TRUE(xml.contains("Filter=\"&#60;Orders.&#34;Amount&#34;&#62; &#62; 0\"")) << xml.constData();
    EXPECT_EQ(band->Filter, QStringLiteral("<Orders.\"Amount\"> > 0"));
}

TEST_F(DataBandDialog, NotAssignedKeepsTheTypedRecordCount)
{
    band->SetDataSet(orders);
    Runner run([](QDialog& d) {
        // A band bound to Orders opens on row 1.
        EXPECT_EQ(child<QListWidget>(d, "DatasetsLB")->currentRow(), 1);
        child<QListWidget>(d, "DatasetsLB")->setCurrentRow(0);
        // With no dataset chosen, the typed count becomes the band's RowCount and the band is
        // unbound.
        child<QLineEdit>(d, "RecordsE")->setText(QStringLiteral("5"));
        child<QPushButton>(d, "OkB")->click();
    });
    ASSERT_TRUE(zd::dialogs::EditDataBand(band));
    EXPECT_EQ(band->DataSet(), nullptr);
    EXPECT_EQ(band->RowCount(), 5);
}

TEST_F(DataBandDialog, BadRecordCountsKeepTheDialogOpenAndTheBandUnchanged)
{
    const QByteArray before = saved();
    // A count out of range is told in Czech; a text that is no number in the
    // platform's own words.
    const std::pair<const char*, const char*> cases[] = {
        {"pět", "'pět' is not a valid integer value"},
        {"-1", "Počet záznamů musí být mezi 0 a 32767."},
        {"32768", "Počet záznamů musí být mezi 0 a 32767."},
        {"", "'' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        const char* bad = c.first;
        const char* message = c.second;
        ui.Reset();
        bool stayedOpen = false;
        Runner run([&](QDialog& d) {
            child<QListWidget>(d, "DatasetsLB")->setCurrentRow(1);
            child<QLineEdit>(d, "FilterE")->setText(QStringLiteral("x"));
            child<QLineEdit>(d, "RecordsE")->setText(QString::fromUtf8(bad));
            child<QPushButton>(d, "OkB")->click();
            // Read right after OK and before Cancel. A rejected count leaves the dialog
            // unaccepted.
            stayedOpen = d.result() != QDialog::Accepted;
            child<QPushButton>(d, "CancelB")->click();
        });
        // Every case ends with Cancel, so the call returns false. The template bytes show the band
        // kept nothing from the rejected OK.
        EXPECT_FALSE(zd::dialogs::EditDataBand(band)) << bad;
        EXPECT_TRUE(stayedOpen) << bad;
        ASSERT_EQ(messages().size(), 1) << bad;
        // Only the start of the message is compared.
        EXPECT_TRUE(messages()[0].startsWith(QString::fromUtf8(message))) << messages()[0].toStdString();
        EXPECT_EQ(saved(), before) << bad;
    }
}

} // namespace
