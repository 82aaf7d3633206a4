// The dialog controls' script access: every class by name under
// TzdDialogControl (their published properties come with it), and the list
// members that are no published properties.

#include "Exceptions.h"
#include "StdCtrls.h"
#include "zdDCtrl.h"
#include "zs_iadapter.h"
#include "zs_items.h"
#include "zs_script.h"

namespace {

using plat::Variant;

QString S(const char* text)
{
    return QString::fromLatin1(text);
}

// Answers the list members that are no published properties. ITEMINDEX works for both list
// controls and needs no Caller, so the ItemIndex getters can pass null. The CHECKED and STATE
// names, with their .GET or .SET ending, use Caller's first parameter as the item index and
// AssignedValue as the new value.
Variant listMember(plat::TObject* Instance, const plat::TClass*, const QString& Name, TzsMethodHelper* Caller)
{
    plat::TCustomListBox* list = nullptr;
    plat::TCheckListBox* checks = nullptr;
    // A check list box is also a list box, so both pointers are set for it; only list is set for a
    // plain list box.
    if (auto* l = dynamic_cast<TzdListBoxControl*>(Instance))
        list = l->Ctl();
    else if (auto* c = dynamic_cast<TzdCheckListBoxControl*>(Instance))
        list = checks = c->Ctl();
    // An instance of any other class reads as 0 rather than raising an error.
    if (!list)
        return Variant(0);
    if (Name == QLatin1String("ITEMINDEX")) {
        return Variant(list->ItemIndex());
    }
    // On a plain list box, the Checked and State names fall through to 0.
    if (!checks)
        return Variant(0);
    // Indexes outside the list raise the list index error into the script.
    if (Name == QLatin1String("CHECKED.GET"))
        return Variant(checks->Checked(Caller->GetParam(0).toInteger()));
    if (Name == QLatin1String("CHECKED.SET")) {
        checks->SetChecked(Caller->GetParam(0).toInteger(), Caller->AssignedValue.toBoolean());
        return Variant(0);
    }
    if (Name == QLatin1String("STATE.GET"))
        return Variant(int(checks->State(Caller->GetParam(0).toInteger())));
    if (Name == QLatin1String("STATE.SET")) {
        const int state = Caller->AssignedValue.toInteger();
        // A value outside cbUnchecked..cbGrayed raises the range error into the script before the
        // cast could make a state that does not exist.
        if (state < plat::cbUnchecked || state > plat::cbGrayed)
            throw plat::ERangeError(QStringLiteral("Range check error"));
        checks->SetState(Caller->GetParam(0).toInteger(), static_cast<plat::TCheckBoxState>(state));
        return Variant(0);
    }
    // Any other name reads as 0.
    return Variant(0);
}

class TzdDialogControlsRTTI : public TzsRTTIModule {
public:
    // Builds this unit's registrations into the script it is given: first the enum types, then the
    // classes, then the hand-made list members.
    explicit TzdDialogControlsRTTI(TzsScript* AScript) : TzsRTTIModule(AScript)
    {
        // The types of the controls' published properties that no
        // platform module registers.
        zs::addEnumOf<plat::TBevelShape>(Script);
        zs::addEnumOf<plat::TBevelStyle>(Script);
        zs::addEnumOf<plat::TBitBtnKind>(Script);
        zs::addEnumOf<plat::TButtonLayout>(Script);
        zs::addEnumOf<plat::TDTDateFormat>(Script);
        zs::addEnumOf<plat::TDateTimeKind>(Script);
        // The base class is added under TzdReportComponent only when no other module has added it,
        // so the loop below always has a parent to name.
        if (!Script->FindClass(S("TzdDialogControl")))
            Script->AddClass(TzdDialogControl::StaticClass(), S("TzdReportComponent"));
        const plat::TClass* const classes[] = {
            TzdLabelControl::StaticClass(),      TzdEditControl::StaticClass(),
            TzdMemoControl::StaticClass(),       TzdButtonControl::StaticClass(),
            TzdCheckBoxControl::StaticClass(),   TzdRadioButtonControl::StaticClass(),
            TzdListBoxControl::StaticClass(),    TzdComboBoxControl::StaticClass(),
            TzdPanelControl::StaticClass(),      TzdGroupBoxControl::StaticClass(),
            TzdDateEditControl::StaticClass(),   TzdImageControl::StaticClass(),
            TzdBevelControl::StaticClass(),      TzdBitBtnControl::StaticClass(),
            TzdSpeedButtonControl::StaticClass(), TzdMaskEditControl::StaticClass(),
            TzdCheckListBoxControl::StaticClass()};
        for (const plat::TClass* cls : classes)
            Script->AddClass(cls, S("TzdDialogControl"));
        // ItemIndex is added by hand. Reading goes through listMember, and writing sets the
        // platform list's index directly.
        if (TzsClassVariable* list = Script->FindClass(S("TzdListBoxControl")))
            list->AddProperty(
                S("ItemIndex"), S("Integer"),
                [](plat::TObject* Instance, const plat::TClass* Cls, const QString& Name) {
                    return listMember(Instance, Cls, Name, nullptr);
                },
                [](plat::TObject* Instance, const plat::TClass*, const QString&, const Variant& Value) {
                    if (auto* l = dynamic_cast<TzdListBoxControl*>(Instance))
                        l->Ctl()->SetItemIndex(Value.toInteger());
                });
        // Checked and State are indexed by an Integer item number. listMember answers both their
        // reads and their writes.
        if (TzsClassVariable* checks = Script->FindClass(S("TzdCheckListBoxControl"))) {
            checks->AddIndexProperty(S("Checked"), S("Integer"), S("Boolean"), listMember);
            checks->AddIndexProperty(S("State"), S("Integer"), S("TCheckBoxState"), listMember);
            checks->AddProperty(
                S("ItemIndex"), S("Integer"),
                [](plat::TObject* Instance, const plat::TClass* Cls, const QString& Name) {
                    return listMember(Instance, Cls, Name, nullptr);
                },
                [](plat::TObject* Instance, const plat::TClass*, const QString&, const Variant& Value) {
                    // The check list box takes its own ItemIndex, written the same way as on the
                    // plain list box.
                    if (auto* l = dynamic_cast<TzdCheckListBoxControl*>(Instance))
                        l->Ctl()->SetItemIndex(Value.toInteger());
                });
        }
    }
};

} // namespace

// Registration goes by module class, so the end call takes out exactly the module the start call
// added.
void zdStartDialogControlsRTTI()
{
    zsAddRTTIModule(zsModuleClass<TzdDialogControlsRTTI>());
}

void zdEndDialogControlsRTTI()
{
    zsRemoveRTTIModule(zsModuleClass<TzdDialogControlsRTTI>());
}
