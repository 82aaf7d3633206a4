// The script adapter of the report classes: the geometry constants, the
// enumerations and sets of report objects, the classes with the members
// report scripts and expressions use while a report is prepared, the
// program-wide variables and the report functions.

#include "zdClass.h"

#include "DateUtils.h"
#include "Handles.h"
#include "SysUtils.h"
#include "zdClass_band.h"
#include "zdClass_fill.h"
#include "zdClass_highlight.h"
#include "zdClass_memo.h"
#include "zdClass_options.h"
#include "zdClass_page.h"
#include "zdClass_picture.h"
#include "zdClass_report.h"
#include "zdClass_services.h"
#include "zdClass_shape.h"
#include "zdClass_style.h"
#include "zdClass_view.h"
#include "StdCtrls.h"
#include "zdDataSets.h"
#include "zdDialogControl.h"
#include "zdReportComponent.h"
#include "zdVariables.h"
#include "CodePage.h"
#include "RtlObjects.h"
#include "zdWideStrings.h"
#include "zs_iadapter.h"
#include "zs_items.h"
#include "zs_script.h"

#include <vector>

namespace {

using plat::Variant;

// Converts a C string literal to a QString by reading its bytes as Latin-1. The names, type names
// and member declarations handed to the script below are written as plain ASCII literals, so each
// byte becomes one character.
QString S(const char* text)
{
    return QString::fromLatin1(text);
}


// Pairs a class from a higher layer with the name of the script class to register it under.
// registerScriptClass records these pairs, and addClasses registers them after all the report
// classes.
struct LateClass {
    // The class handed to Script->AddClass. It also serves as the key that registerScriptClass
    // checks for duplicates.
    const plat::TClass* cls;
    // The ancestor's script name, passed unchanged as the second argument of AddClass.
    QString ancestor;
};

// Classes of the layers above (engine, exports) that scripts see too.
std::vector<LateClass>& lateClasses()
{
    // A function-local static, so the list exists on the first call to registerScriptClass
    // whenever that happens. The list lives in the anonymous namespace and is only appended to.
    // Each module built afterwards replays every entry in it.
    static std::vector<LateClass> classes;
    return classes;
}

// A script must not load, clear or free the report (or the objects it
// prepares from) while that report is being prepared or its script runs:
// the engine and the running script still use them.
void refuseWhileRunning(TzdComponent* obj, const char* action)
{
    // Without an object, or for a component that belongs to no report, nothing is running that
    // could be disturbed, so the call returns and the action proceeds.
    TzdReport* report = obj ? obj->GetReport() : nullptr;
    if (!report)
        return;
    const TzsScript* script = report->Script();
    // The action is refused in either case: the engine is preparing, or the report's own script is
    // executing. For a page named Page1 and the action "free", the message reads "Cannot free
    // Page1 while the report is running".
    if (report->EngineRunning() || (script && script->Running))
        throw plat::EInvalidOperation(
            QStringLiteral("Cannot %1 %2 while the report is running").arg(S(action), obj->Name()));
}

// Object-valued results: the checked instance of T.
template <class T>
T* self(plat::TObject* Instance)
{
    // Every member callback below reaches its native object through this helper, so the instance
    // check happens in one place, in zs::instanceAs. Callbacks that must tolerate other instances
    // use dynamic_cast instead (see Terminated).
    return zs::instanceAs<T>(Instance);
}

// Copies the pointers from the vector into a new TList at the moment of the call. Objects added or
// removed afterwards do not change a list the script already holds. The list is handed to the
// script through zs::adoptScriptObject and the resulting value goes into out. The raw pointer is
// also returned, though the callers here use only out.
plat::obj::TList* snapshot(TzsScript* script, const std::vector<TzdComponent*>& objects, Variant& out)
{
    auto* list = new plat::obj::TList();
    for (TzdComponent* obj : objects)
        list->Add(static_cast<plat::TObject*>(obj));
    out = zs::adoptScriptObject(script, list);
    return list;
}

// Accepts 0 to count-1. With count 3, index 3 or -1 raises "List index out of bounds (3)" or
// "(-1)". Insert passes Count()+1 so that appending at the end is accepted.
void checkIndex(int index, int count)
{
    if (index < 0 || index >= count)
        throw plat::EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

// Script module built for a TzsScript. It declares the report constants, enumerations, classes and
// functions on that script. Every member callback receives the native instance and the member's
// upper-case name, and most classes route all of their members through one dispatch lambda keyed
// on that name.
class TzdClassRTTI : public TzsRTTIModule {
public:
    // Enumerations come before the classes, because class members are declared with those enum
    // types (FieldType of TzdFieldType, for example). Classes come before the functions.
    explicit TzdClassRTTI(TzsScript* AScript) : TzsRTTIModule(AScript)
    {
        addConstants();
        addEnums();
        addClasses();
        addFunctions();
    }

private:
    // Each value is given with the script type it is declared as. zd1cm is ten times zd01cm, zd1in
    // is ten times zd01in, and zd1CharX equals zd01in.
    void addConstants()
    {
        Script->AddConst(S("zd01cm"), S("Extended"), Variant(3.77953));
        Script->AddConst(S("zd1cm"), S("Extended"), Variant(37.7953));
        Script->AddConst(S("zd01in"), S("Extended"), Variant(9.6));
        Script->AddConst(S("zd1in"), S("Extended"), Variant(96));
        Script->AddConst(S("zd1CharX"), S("Extended"), Variant(9.6));
        Script->AddConst(S("zd1CharY"), S("Extended"), Variant(17));
        Script->AddConst(S("clTransparent"), S("Integer"), Variant(0x1FFFFFFF));
        Script->AddConst(S("crHand"), S("Integer"), Variant(150));
        Script->AddConst(S("crZoom"), S("Integer"), Variant(151));
        Script->AddConst(S("crFormat"), S("Integer"), Variant(152));
    }

    void addEnums()
    {
        // One row per type. The set flag decides between an enumeration and a set of that
        // enumeration, and the names are a single comma-separated string that the script splits.
        const struct {
            const char* type;
            bool set;
            const char* names;
        } kinds[] = {
            {"TzdStretchMode", false, "smDontStretch, smActualHeight, smMaxHeight"},
            {"TzdShiftMode", false, "smDontShift, smAlways, smWhenOverlapped"},
            {"TzdDuplexMode", false, "dmNone, dmVertical, dmHorizontal, dmSimplex"},
            {"TzdAlign", false, "baNone, baLeft, baRight, baCenter, baWidth, baBottom, baClient, baHidden"},
            {"TzdFrameStyle", false, "fsSolid, fsDash, fsDot, fsDashDot, fsDashDotDot, fsDouble"},
            {"TzdFrameTypes", true, "ftLeft, ftRight, ftTop, ftBottom"},
            {"TzdHAlign", false, "haLeft, haRight, haCenter, haBlock"},
            {"TzdVAlign", false, "vaTop, vaBottom, vaCenter"},
            {"TzdRestrictions", true, "rfDontModify, rfDontSize, rfDontMove, rfDontDelete"},
            {"TzdShapeKind", false,
             "skRectangle, skRoundRectangle, skEllipse, skTriangle, skDiamond, skDiagonal1, skDiagonal2"},
            {"TzdPreviewButtons", true,
             "pbPrint, pbLoad, pbSave, pbExport, pbZoom, pbFind, pbOutline, pbPageSetup, pbTools, pbEdit, "
             "pbNavigator, pbExportQuick, pbNoClose, pbNoFullScreen, pbNoEmail"},
            {"TzdZoomMode", false, "zmDefault, zmWholePage, zmPageWidth, zmManyPages"},
            {"TzdPrintPages", false, "ppAll, ppOdd, ppEven"},
            {"TzdDMPFontStyles", true,
             "fsxBold, fsxItalic, fsxUnderline, fsxSuperScript, fsxSubScript, fsxCondensed, fsxWide, fsx12cpi, "
             "fsx15cpi"},
            {"TzdRangeBegin", false, "rbFirst, rbCurrent"},
            {"TzdRangeEnd", false, "reLast, reCurrent, reCount"},
            {"TzdFieldType", false, "fftNumeric, fftString, fftBoolean"},
            {"TzdFormatKind", false, "fkText, fkNumeric, fkDateTime, fkBoolean"},
            {"TzdFillType", false, "ftBrush, ftGradient, ftGlass"},
            {"TzdPrintMode", false, "pmDefault, pmSplit, pmJoin, pmScale"},
            {"TzdVisibilityTypes", true, "vsPreview, vsExport, vsPrint"},
        };
        // Rows are registered in table order; no type refers to another here, so the order of rows
        // does not matter.
        for (const auto& k : kinds) {
            if (k.set)
                Script->AddEnumSet(S(k.type), S(k.names));
            else
                Script->AddEnum(S(k.type), S(k.names));
        }
        // The types of published properties of the classes below, so that
        // scripts can name their values.
        zs::addEnumOf<TzdHyperlinkKind>(Script);
        // These three come from the native enum types through zs::addEnumOf, not from a name list,
        // so their names follow the C++ declarations.
        zs::addEnumOf<TzdSilentMode>(Script);
        zs::addEnumOf<TzdGlassFillOrientation>(Script);
    }

    // AddClass yields no item when the script already knows the class, for instance when another
    // adapter registered TObject or TComponent first. The existing entry is then looked up by
    // class name, so the add*Members calls still receive an item to extend.
    TzsClassVariable* add(const plat::TClass* cls, const char* ancestor)
    {
        TzsClassVariable* item = Script->AddClass(cls, S(ancestor));
        if (!item)
            item = Script->FindClass(cls->ClassName());
        return item;
    }

    void addClasses()
    {
        // The platform's base classes, when no platform adapter gave them.
        const bool hasPersistent = Script->FindClass(S("TPersistent")) != nullptr;
        // hasPersistent is read before TPersistent is registered here, so it records whether
        // another adapter had already supplied it. Ancestors are registered before descendants
        // throughout this method, with each class naming its parent by its script name.
        add(plat::TObject::StaticClass(), "");
        add(plat::TPersistent::StaticClass(), "TObject");
        add(plat::TComponent::StaticClass(), "TPersistent");

        add(plat::TJPEGImage::StaticClass(), "TGraphic");
        // The PNG class is registered under the script name TPNGObject rather than its own class
        // name, so scripts use that name.
        Script->AddClassNamed(plat::TPngImage::StaticClass(), S("TPNGObject"), S("TGraphic"));
        add(TzdHyperlink::StaticClass(), "TPersistent");
        add(TzdCustomFill::StaticClass(), "TPersistent");
        add(TzdBrushFill::StaticClass(), "TzdCustomFill");
        add(TzdGradientFill::StaticClass(), "TzdCustomFill");
        add(TzdGlassFill::StaticClass(), "TzdCustomFill");
        add(TzdFillGaps::StaticClass(), "TPersistent");
        // TWideStrings gets its members only when TPersistent existed beforehand and AddClass
        // returned a new item. An already-known TWideStrings therefore does not receive a second
        // set of members.
        if (hasPersistent)
            if (TzsClassVariable* c = Script->AddClass(zd::TWideStrings::StaticClass(), S("TPersistent")))
                addWideStringsMembers(c);

        // The member helpers take the item returned by add, so each class's members attach to
        // whichever entry the script holds for it.
        addDataSetMembers(add(TzdDataSet::StaticClass(), "TComponent"));
        add(TzdUserDataSet::StaticClass(), "TzdDataSet");
        add(TzdCustomDBDataSet::StaticClass(), "TzdDataSet");

        addComponentMembers(add(TzdComponent::StaticClass(), "TComponent"));
        add(TzdReportComponent::StaticClass(), "TzdComponent");
        add(TzdDialogComponent::StaticClass(), "TzdReportComponent");
        addDialogControlMembers(add(TzdDialogControl::StaticClass(), "TzdReportComponent"));
        add(TzdFrameLine::StaticClass(), "TPersistent");
        add(TzdFrame::StaticClass(), "TPersistent");
        addViewMembers(add(TzdView::StaticClass(), "TzdReportComponent"));
        add(TzdShapeView::StaticClass(), "TzdView");
        TzsClassVariable* stretcheable = add(TzdStretcheable::StaticClass(), "TzdView");
        // Registered directly on the stretcheable item, so memo and line views inherit CalcHeight
        // through their ancestor. The Extended result is converted to double for the Variant.
        stretcheable->AddMethod(S("function CalcHeight: Extended"),
                                [](plat::TObject* Instance, const plat::TClass*, const QString&, TzsMethodHelper*) {
                                    return Variant(double(self<TzdStretcheable>(Instance)->CalcHeight()));
                                });
        add(TzdHighlight::StaticClass(), "TPersistent");
        add(TzdFormat::StaticClass(), "TPersistent");
        addMemoMembers(add(TzdCustomMemoView::StaticClass(), "TzdStretcheable"));
        add(TzdMemoView::StaticClass(), "TzdCustomMemoView");
        add(TzdSysMemoView::StaticClass(), "TzdCustomMemoView");
        add(TzdCustomLineView::StaticClass(), "TzdStretcheable");
        add(TzdLineView::StaticClass(), "TzdCustomLineView");
        addPictureMembers(add(TzdPictureView::StaticClass(), "TzdView"));
        add(TzdSubreport::StaticClass(), "TzdView");
        addBandMembers(add(TzdBand::StaticClass(), "TzdReportComponent"));
        int count = 0;
        // count is filled by bandKindTable; the loop reads only the first count entries of the
        // returned table.
        const plat::TClass* const* kinds = zd::bandKindTable(count);
        // TzdDataBand is added before the loop so that band kinds deriving from it find their
        // ancestor already registered.
        add(TzdDataBand::StaticClass(), "TzdBand");
        // The table may list TzdDataBand itself, so the loop skips it. Every other kind is
        // registered under TzdDataBand if it inherits from it, and under TzdBand otherwise.
        for (int i = 0; i < count; ++i)
            if (kinds[i] != TzdDataBand::StaticClass())
                add(kinds[i], kinds[i]->InheritsFrom(S("TzdDataBand")) ? "TzdDataBand" : "TzdBand");
        add(TzdPage::StaticClass(), "TzdComponent");
        add(TzdReportPage::StaticClass(), "TzdPage");
        addDialogPageMembers(add(TzdDialogPage::StaticClass(), "TzdPage"));
        add(TzdDataPage::StaticClass(), "TzdPage");
        addEngineOptionsMembers(add(TzdEngineOptions::StaticClass(), "TPersistent"));
        add(TzdPrintOptions::StaticClass(), "TPersistent");
        add(TzdPreviewOptions::StaticClass(), "TPersistent");
        add(TzdReportOptions::StaticClass(), "TPersistent");
        add(TzdVariable::StaticClass(), "TCollectionItem");
        addVariablesMembers(add(TzdVariables::StaticClass(), "TCollection"));
        add(TzdStyleItem::StaticClass(), "TCollectionItem");
        addStylesMembers(add(TzdStyles::StaticClass(), "TCollection"));
        addArrayMembers(add(TzdArray::StaticClass(), "TCollection"));
        // The global variables object is exposed after the TzdVariables class is declared, so
        // scripts see it with that class's members.
        Script->AddObject(S("zdGlobalVariables"), zdGlobalVariables());
        // TzdReport is added after TzdVariables and TzdStyles, the types of its Variables and
        // Styles properties.
        addReportMembers(add(TzdReport::StaticClass(), "TzdComponent"));
        // The report's Preview is declared with the preview's base, which
        // scripts know so that they can keep it and cast it to the control.
        add(TzdCustomPreview::StaticClass(), "TCustomControl");
        // The engine and outline get only the members added here; their concrete classes arrive
        // through the late-class list below.
        addEngineMembers(add(TzdCustomEngine::StaticClass(), "TPersistent"));
        addOutlineMembers(add(TzdCustomOutline::StaticClass(), "TPersistent"));
        // Classes of the engine and export layers (the dot-matrix objects,
        // the preview control, the engine and its outline), as those layers
        // announced them, after the ancestors they name.
        for (const LateClass& late : lateClasses())
            Script->AddClass(late.cls, late.ancestor);
    }

    static void addViewMembers(TzsClassVariable* c)
    {
        // The setter converts any Variant to a string with VarToStr, so a script may assign a
        // number to TagStr as well as text.
        c->AddProperty(
            S("TagStr"), S("String"),
            [](plat::TObject* Instance, const plat::TClass*, const QString&) {
                return Variant(self<TzdView>(Instance)->TagStr());
            },
            [](plat::TObject* Instance, const plat::TClass*, const QString&, const Variant& Value) {
                self<TzdView>(Instance)->SetTagStr(plat::VarToStr(Value));
            });
    }

    static void addPictureMembers(TzsClassVariable* c)
    {
        c->AddMethod(S("procedure LoadFromFile(filename: String)"),
                     [](plat::TObject* Instance, const plat::TClass*, const QString&, TzsMethodHelper* Caller) {
                         // The first script argument is read as text and passed to the view's
                         // Picture. A failure while loading raises from LoadFromFile itself.
                         self<TzdPictureView>(Instance)->Picture()->LoadFromFile(zs::paramText(Caller, 0));
                         return Variant(0);
                     });
    }

    static void addBandMembers(TzsClassVariable* c)
    {
        c->AddMethod(S("procedure AlignChildren"),
                     [](plat::TObject* Instance, const plat::TClass*, const QString&, TzsMethodHelper*) {
                         self<TzdBand>(Instance)->AlignChildren();
                         return Variant(0);
                     });
        // Only a getter is given, so Overflow is read-only to scripts.
        c->AddProperty(S("Overflow"), S("Boolean"), [](plat::TObject* Instance, const plat::TClass*, const QString&) {
            return Variant(self<TzdBand>(Instance)->Overflow);
        });
    }

    static void addDialogControlMembers(TzsClassVariable* c)
    {
        // A control that cannot take the focus (not windowed, hidden or
        // disabled) ignores the call.
        c->AddMethod(S("procedure SetFocus"),
                     [](plat::TObject* Instance, const plat::TClass*, const QString&, TzsMethodHelper*) {
                         // The cast yields null when the control is not a windowed control, which
                         // the existing comment counts among the cases that are ignored.
                         auto* w = dynamic_cast<plat::TWinControl*>(self<TzdDialogControl>(Instance)->Control());
                         if (w && w->CanFocus())
                             w->SetFocus();
                         return Variant(0);
                     });
    }

    static void addDialogPageMembers(TzsClassVariable* c)
    {
        c->AddMethod(S("function ShowModal: Integer"),
                     [](plat::TObject* Instance, const plat::TClass*, const QString&, TzsMethodHelper*) {
                         // Returns the page's ShowModal result unchanged as an Integer.
                         return Variant(self<TzdDialogPage>(Instance)->ShowModal());
                     });
        // The form's modal result: assigning a non-zero value closes the
        // page while it is shown.
        c->AddProperty(
            S("ModalResult"), S("Integer"),
            [](plat::TObject* Instance, const plat::TClass*, const QString&) {
                return Variant(self<TzdDialogPage>(Instance)->Form()->ModalResult());
            },
            [](plat::TObject* Instance, const plat::TClass*, const QString&, const Variant& Value) {
                // The Variant is converted with toInteger before it reaches the form.
                self<TzdDialogPage>(Instance)->Form()->SetModalResult(Value.toInteger());
            });
    }

    static void addEngineOptionsMembers(TzsClassVariable* c)
    {
        c->AddProperty(
            S("DestroyForms"), S("Boolean"),
            [](plat::TObject* Instance, const plat::TClass*, const QString&) {
                // A plain field read and written directly, with no setter on the native side.
                return Variant(self<TzdEngineOptions>(Instance)->DestroyForms);
            },
            [](plat::TObject* Instance, const plat::TClass*, const QString&, const Variant& Value) {
                self<TzdEngineOptions>(Instance)->DestroyForms = Value.toBoolean();
            });
    }

    static void addDataSetMembers(TzsClassVariable* c)
    {
        // One callback serves every data set member. It is selected by the member name in upper
        // case; index-property reads arrive with a ".GET" suffix, as in "VALUE.GET". Procedures
        // fall through to the final return, and so does any name not listed.
        const auto call = [](plat::TObject* Instance, const plat::TClass*, const QString& Name,
                             TzsMethodHelper* Caller) -> Variant {
            auto* ds = self<TzdDataSet>(Instance);
            // Kept lazy so that members without parameters, such as Open or Eof, never read
            // argument 0.
            const auto field = [Caller] { return zs::paramText(Caller, 0); };
            if (Name == QLatin1String("OPEN"))
                ds->Open();
            else if (Name == QLatin1String("CLOSE"))
                ds->Close();
            else if (Name == QLatin1String("FIRST"))
                ds->First();
            else if (Name == QLatin1String("NEXT"))
                ds->Next();
            else if (Name == QLatin1String("PRIOR"))
                ds->Prior();
            else if (Name == QLatin1String("EOF"))
                return Variant(ds->Eof());
            else if (Name == QLatin1String("FIELDSCOUNT"))
                return Variant(ds->FieldsCount());
            else if (Name == QLatin1String("RECORDCOUNT"))
                return Variant(ds->RecordCount());
            else if (Name == QLatin1String("ISBLOBFIELD"))
                return Variant(ds->IsBlobField(field()));
            else if (Name == QLatin1String("GETFIELDLIST"))
                ds->GetFieldList(*zs::objectParam<plat::TStrings>(Caller, 0));
            else if (Name == QLatin1String("HASFIELD"))
                return Variant(ds->HasField(field()));
            else if (Name == QLatin1String("VALUE.GET"))
                return ds->GetValue(field());
            else if (Name == QLatin1String("DISPLAYTEXT.GET"))
                return plat::Variant::fromOleStr(ds->GetDisplayText(field()));
            else if (Name == QLatin1String("DISPLAYWIDTH.GET"))
                return Variant(ds->GetDisplayWidth(field()));
            else if (Name == QLatin1String("FIELDTYPE.GET"))
                return Variant(int(ds->GetFieldType(field())));
            // Reached by procedures after they run, and by index-property writes, which no branch
            // handles.
            return Variant(0);
        };
        // Every declaration here maps to a branch of call by its upper-cased name.
        for (const char* p : {"procedure Open", "procedure Close", "procedure First", "procedure Next",
                              "procedure Prior", "function Eof: Boolean", "function FieldsCount: Integer",
                              "function RecordCount: Integer", "function IsBlobField(const fName: String): Boolean",
                              "procedure GetFieldList(List: TStrings)", "function HasField(const fName: String): Boolean"})
            c->AddMethod(S(p), call);
        // Each index property is keyed by a field name passed as a String. Only its ".GET" name is
        // handled by call.
        c->AddIndexProperty(S("DisplayText"), S("String"), S("String"), call, true);
        c->AddIndexProperty(S("DisplayWidth"), S("String"), S("Integer"), call, true);
        c->AddIndexProperty(S("FieldType"), S("String"), S("TzdFieldType"), call, true);
        c->AddIndexProperty(S("Value"), S("String"), S("Variant"), call, true);
        // Read-only, like Overflow: RecNo is read from the field with no setter.
        c->AddProperty(S("RecNo"), S("Integer"), [](plat::TObject* Instance, const plat::TClass*, const QString&) {
            return Variant(self<TzdDataSet>(Instance)->RecNo);
        });
    }

    void addComponentMembers(TzsClassVariable* c)
    {
        // Shared dispatcher for TzdComponent and therefore for all report objects. This method is
        // not static because the Objects and AllObjects getters capture Script.
        const auto call = [](plat::TObject* Instance, const plat::TClass*, const QString& Name,
                             TzsMethodHelper* Caller) -> Variant {
            auto* obj = self<TzdComponent>(Instance);
            if (Name == QLatin1String("FINDOBJECT"))
                return plat::ObjectToVariant(obj->FindObject(zs::paramText(Caller, 0)));
            if (Name == QLatin1String("SETBOUNDS")) {
                // All four arguments are converted to double before SetBounds, so integer
                // arguments from the script are accepted.
                obj->SetBounds(zs::param(Caller, 0).toDouble(), zs::param(Caller, 1).toDouble(), zs::param(Caller, 2).toDouble(),
                               zs::param(Caller, 3).toDouble());
            } else if (Name == QLatin1String("CLEAR")) {
                // The check comes before Clear, so a refused call leaves the object untouched.
                refuseWhileRunning(obj, "clear");
                obj->Clear();
            } else if (Name == QLatin1String("LOADFROMSTREAM")) {
                refuseWhileRunning(obj, "load");
                obj->LoadFromStream(*zs::objectParam<plat::TStream>(Caller, 0));
            } else if (Name == QLatin1String("SAVETOSTREAM")) {
                // SaveChildren comes from argument 1, which the declaration defaults to True. The
                // two remaining flags are always passed as false.
                obj->SaveToStream(*zs::objectParam<plat::TStream>(Caller, 0), zs::param(Caller, 1).toBoolean(), false,
                                  false);
            } else if (Name == QLatin1String("FREE")) {
                // The report and its pages hold what the engine works on.
                if (dynamic_cast<TzdReport*>(obj) || dynamic_cast<TzdPage*>(obj))
                    refuseWhileRunning(obj, "free");
                // Objects other than reports and pages are freed even while the report runs.
                zs::freeScriptObject(obj);
            }
            return Variant(0);
        };
        c->AddMethod(S("procedure Clear"), call);
        c->AddMethod(S("procedure LoadFromStream(Stream: TStream)"), call);
        c->AddMethod(S("procedure SaveToStream(Stream: TStream; SaveChildren: Boolean = True)"), call);
        c->AddMethod(S("function FindObject(s: String): TzdComponent"), call);
        c->AddMethod(S("procedure SetBounds(ALeft, ATop, AWidth, AHeight: Extended)"), call);
        c->AddMethod(S("procedure Free"), call);
        // Each read builds a new list from the current container objects, so two reads give two
        // separate lists.
        c->AddProperty(S("Objects"), S("TList"),
                       [script = Script](plat::TObject* Instance, const plat::TClass*, const QString&) {
                           Variant out;
                           snapshot(script, self<TzdComponent>(Instance)->GetContainerObjects(), out);
                           return out;
                       });
        // Like Objects, but filled from AllObjects(), the component's whole set of objects rather
        // than its container objects.
        c->AddProperty(S("AllObjects"), S("TList"),
                       [script = Script](plat::TObject* Instance, const plat::TClass*, const QString&) {
                           Variant out;
                           snapshot(script, self<TzdComponent>(Instance)->AllObjects(), out);
                           return out;
                       });
        c->AddProperty(
            S("Parent"), S("TzdComponent"),
            [](plat::TObject* Instance, const plat::TClass*, const QString&) {
                return plat::ObjectToVariant(self<TzdComponent>(Instance)->Parent());
            },
            [](plat::TObject* Instance, const plat::TClass*, const QString&, const Variant& Value) {
                // The assigned value is unwrapped to an object and checked as a TzdComponent
                // before it is handed to SetParent.
                self<TzdComponent>(Instance)->SetParent(zs::instanceAs<TzdComponent>(zs::objectOf(Value)));
            });
        // Read-only; it gives the page GetPage finds for the component.
        c->AddProperty(S("Page"), S("TzdPage"), [](plat::TObject* Instance, const plat::TClass*, const QString&) {
            return plat::ObjectToVariant(self<TzdComponent>(Instance)->GetPage());
        });
        // AbsLeft and AbsTop are read-only and converted to double for the script's Extended.
        c->AddProperty(S("AbsLeft"), S("Extended"), [](plat::TObject* Instance, const plat::TClass*, const QString&) {
            return Variant(double(self<TzdComponent>(Instance)->GetAbsLeft()));
        });
        c->AddProperty(S("AbsTop"), S("Extended"), [](plat::TObject* Instance, const plat::TClass*, const QString&) {
            return Variant(double(self<TzdComponent>(Instance)->GetAbsTop()));
        });
    }

    static void addMemoMembers(TzsClassVariable* c)
    {
        c->AddMethod(S("function CalcWidth: Extended"),
                     [](plat::TObject* Instance, const plat::TClass*, const QString&, TzsMethodHelper*) {
                         return Variant(double(self<TzdCustomMemoView>(Instance)->CalcWidth()));
                     });
        c->AddProperty(
            S("Text"), S("String"),
            [](plat::TObject* Instance, const plat::TClass*, const QString&) {
                // The getter returns the wide text through fromOleStr.
                return Variant::fromOleStr(self<TzdCustomMemoView>(Instance)->Text());
            },
            [](plat::TObject* Instance, const plat::TClass*, const QString&, const Variant& Value) {
                auto* memo = self<TzdCustomMemoView>(Instance);
                // The font's charset decides how an 8-bit assignment is read.
                const int charset = memo->Font()->Charset();
                // An 8-bit text is in the code page of the font's charset.
                if (Value.type() == plat::varString && charset != plat::DEFAULT_CHARSET)
                    memo->SetText(zdAnsiToWide(plat::unicodeToCp1250(Value.toString()), charset));
                else
                    memo->SetText(plat::VarToStr(Value));
            });
        c->AddProperty(
            S("AnsiText"), S("String"),
            [](plat::TObject* Instance, const plat::TClass*, const QString&) {
                // AnsiText converts through cp1250 in both directions, so the stored 8-bit text
                // and the script's string map one to one under that code page.
                return Variant(plat::cp1250ToUnicode(self<TzdCustomMemoView>(Instance)->AnsiText()));
            },
            [](plat::TObject* Instance, const plat::TClass*, const QString&, const Variant& Value) {
                self<TzdCustomMemoView>(Instance)->SetAnsiText(plat::unicodeToCp1250(plat::VarToStr(Value)));
            });
        c->AddProperty(
            S("Lines"), S("TWideStrings"),
            [](plat::TObject* Instance, const plat::TClass*, const QString&) {
                return plat::ObjectToVariant(self<TzdCustomMemoView>(Instance)->Memo());
            },
            [](plat::TObject* Instance, const plat::TClass*, const QString&, const Variant& Value) {
                // The assigned object must be a TWideStrings; SetMemo receives it rather than the
                // text.
                self<TzdCustomMemoView>(Instance)->SetMemo(zs::instanceAs<zd::TWideStrings>(zs::objectOf(Value)));
            });
        c->AddProperty(S("Value"), S("Variant"), [](plat::TObject* Instance, const plat::TClass*, const QString&) {
            // CurrentValue is returned as a Variant without conversion and cannot be assigned from
            // a script.
            return self<TzdCustomMemoView>(Instance)->CurrentValue;
        });
    }

    void addVariablesMembers(TzsClassVariable* c)
    {
        c->AddConstructor(S("constructor Create"),
                          [script = Script](plat::TObject*, const plat::TClass*, const QString&, TzsMethodHelper*) {
                              // A variables collection created from a script is handed to
                              // zs::adoptScriptObject, as the other script-created objects are.
                              return zs::adoptScriptObject(script, new TzdVariables());
                          });
        // The default property lets scripts write vars['name'] without naming Variables.
        c->AddDefaultProperty(S("Variables"), S("String"), S("Variant"),
                              [](plat::TObject* Instance, const plat::TClass*, const QString& Name,
                                 TzsMethodHelper* Caller) -> Variant {
                                  auto* vars = self<TzdVariables>(Instance);
                                  const QString key = zs::paramText(Caller, 0);
                                  // Any name other than VARIABLES.GET is treated as a write, with
                                  // the value taken from Caller->AssignedValue.
                                  if (Name == QLatin1String("VARIABLES.GET"))
                                      return vars->GetVariables(key);
                                  vars->SetVariables(key, Caller->AssignedValue);
                                  return Variant(0);
                              });
    }

    void addArrayMembers(TzsClassVariable* c)
    {
        c->AddConstructor(S("constructor Create"),
                          [script = Script](plat::TObject*, const plat::TClass*, const QString&, TzsMethodHelper*) {
                              return zs::adoptScriptObject(script, new TzdArray());
                          });
        // Unlike TzdVariables, the index is a Variant and is passed on unconverted, so numbers and
        // strings both reach GetVariables and SetVariables.
        c->AddDefaultProperty(S("Variables"), S("Variant"), S("Variant"),
                              [](plat::TObject* Instance, const plat::TClass*, const QString& Name,
                                 TzsMethodHelper* Caller) -> Variant {
                                  auto* array = self<TzdArray>(Instance);
                                  if (Name == QLatin1String("VARIABLES.GET"))
                                      return array->GetVariables(zs::param(Caller, 0));
                                  array->SetVariables(zs::param(Caller, 0), Caller->AssignedValue);
                                  return Variant(0);
                              });
    }

    void addStylesMembers(TzsClassVariable* c)
    {
        // Captures Script so that the constructor branch can adopt the new collection.
        const auto call = [script = Script](plat::TObject* Instance, const plat::TClass*, const QString& Name,
                                            TzsMethodHelper* Caller) -> Variant {
            // CREATE is handled before self is called, because a constructor has no instance to
            // check.
            if (Name == QLatin1String("CREATE"))
                return zs::adoptScriptObject(script,
                                             new TzdStyles(zs::optionalObjectParam<TzdReport>(Caller, 0)));
            auto* styles = self<TzdStyles>(Instance);
            if (Name == QLatin1String("ITEMS.GET"))
                return plat::ObjectToVariant(styles->Items(zs::param(Caller, 0).toInteger()));
            if (Name == QLatin1String("ADD"))
                return plat::ObjectToVariant(styles->Add());
            if (Name == QLatin1String("FIND"))
                return plat::ObjectToVariant(styles->Find(zs::paramText(Caller, 0)));
            if (Name == QLatin1String("APPLY"))
                styles->Apply();
            else if (Name == QLatin1String("GETLIST"))
                styles->GetList(*zs::objectParam<plat::TStrings>(Caller, 0));
            else if (Name == QLatin1String("LOADFROMFILE"))
                styles->LoadFromFile(zs::paramText(Caller, 0));
            else if (Name == QLatin1String("LOADFROMSTREAM"))
                styles->LoadFromStream(*zs::objectParam<plat::TStream>(Caller, 0));
            else if (Name == QLatin1String("SAVETOFILE"))
                styles->SaveToFile(zs::paramText(Caller, 0));
            else if (Name == QLatin1String("SAVETOSTREAM"))
                styles->SaveToStream(*zs::objectParam<plat::TStream>(Caller, 0));
            // Writing Items has no effect.
            return Variant(0);
        };
        // Each declaration shares the same dispatcher, which tells them apart by name.
        c->AddConstructor(S("constructor Create(AReport: TzdReport)"), call);
        c->AddDefaultProperty(S("Items"), S("Integer"), S("TzdStyleItem"), call);
        for (const char* p : {"function Add: TzdStyleItem", "function Find(const Name: String): TzdStyleItem",
                              "procedure Apply", "procedure GetList(List: TStrings)",
                              "procedure LoadFromFile(const FileName: String)",
                              "procedure LoadFromStream(Stream: TStream)",
                              "procedure SaveToFile(const FileName: String)",
                              "procedure SaveToStream(Stream: TStream)"})
            c->AddMethod(S(p), call);
    }

    void addWideStringsMembers(TzsClassVariable* c)
    {
        // One dispatcher for the whole TWideStrings class; it captures Script for the constructor.
        const auto call = [script = Script](plat::TObject* Instance, const plat::TClass*, const QString& Name,
                                            TzsMethodHelper* Caller) -> Variant {
            // The constructor branch comes first, since there is no instance to check yet.
            if (Name == QLatin1String("CREATE"))
                return zs::adoptScriptObject(script, new zd::TWideStrings());
            auto* list = self<zd::TWideStrings>(Instance);
            // Evaluated only by members that read or write an existing entry. It rejects indices
            // outside 0 to Count-1 before the list is touched.
            const auto index = [list, Caller] {
                const int i = zs::param(Caller, 0).toInteger();
                checkIndex(i, list->Count());
                return i;
            };
            if (Name == QLatin1String("ADD"))
                return Variant(list->Add(zs::paramText(Caller, 0)));
            if (Name == QLatin1String("ADDOBJECT"))
                return Variant(list->AddObject(zs::paramText(Caller, 0),
                                               zs::optionalObjectParam<plat::TObject>(Caller, 1)));
            if (Name == QLatin1String("INDEXOF"))
                return Variant(list->IndexOf(zs::paramText(Caller, 0)));
            if (Name == QLatin1String("OBJECTS.GET"))
                return plat::ObjectToVariant(static_cast<plat::TObject*>(list->GetObject(index())));
            if (Name == QLatin1String("STRINGS.GET"))
                return Variant::fromOleStr(list->Get(index()));
            if (Name == QLatin1String("CLEAR"))
                list->Clear();
            else if (Name == QLatin1String("DELETE"))
                list->Delete(zs::param(Caller, 0).toInteger());
            else if (Name == QLatin1String("INSERT")) {
                // The index may equal Count, which appends. With Count 2, Insert(2, 'x') is
                // accepted and Insert(3, 'x') raises "List index out of bounds (3)".
                const int i = zs::param(Caller, 0).toInteger();
                checkIndex(i, list->Count() + 1);
                list->Insert(i, zs::paramText(Caller, 1));
            } else if (Name == QLatin1String("LOADFROMFILE"))
                list->LoadFromFile(zs::paramText(Caller, 0));
            else if (Name == QLatin1String("LOADFROMSTREAM"))
                list->LoadFromStream(*zs::objectParam<plat::TStream>(Caller, 0));
            else if (Name == QLatin1String("SAVETOFILE"))
                list->SaveToFile(zs::paramText(Caller, 0));
            else if (Name == QLatin1String("SAVETOSTREAM"))
                list->SaveToStream(*zs::objectParam<plat::TStream>(Caller, 0));
            else if (Name == QLatin1String("OBJECTS.SET"))
                list->PutObject(index(), zs::optionalObjectParam<plat::TObject>(Caller, 1));
            else if (Name == QLatin1String("STRINGS.SET"))
                list->Put(index(), zs::paramText(Caller, 1));
            // Reached by every procedure and by any unlisted name.
            return Variant(0);
        };
        c->AddConstructor(S("constructor Create"), call);
        for (const char* p : {"function Add(const S: string): Integer",
                              "function AddObject(const S: string; AObject: TObject): Integer", "procedure Clear",
                              "procedure Delete(Index: Integer)", "function IndexOf(const S: string): Integer",
                              "procedure Insert(Index: Integer; const S: string)",
                              "procedure LoadFromFile(const FileName: string)",
                              "procedure LoadFromStream(Stream: TStream)",
                              "procedure SaveToFile(const FileName: string)",
                              "procedure SaveToStream(Stream: TStream)"})
            c->AddMethod(S(p), call);
        // Count is read-only and comes straight from the list.
        c->AddProperty(S("Count"), S("Integer"), [](plat::TObject* Instance, const plat::TClass*, const QString&) {
            return Variant(self<zd::TWideStrings>(Instance)->Count());
        });
        // Objects is keyed by Integer. Its reads and writes go to OBJECTS.GET and OBJECTS.SET.
        c->AddIndexProperty(S("Objects"), S("Integer"), S("TObject"), call);
        // As the default property, Strings lets scripts write list[i] for both reads and writes.
        c->AddDefaultProperty(S("Strings"), S("Integer"), S("string"), call);
        c->AddProperty(
            S("Text"), S("string"),
            [](plat::TObject* Instance, const plat::TClass*, const QString&) {
                // Text joins or splits the whole list through the native Text and SetText.
                return Variant::fromOleStr(self<zd::TWideStrings>(Instance)->Text());
            },
            [](plat::TObject* Instance, const plat::TClass*, const QString&, const Variant& Value) {
                self<zd::TWideStrings>(Instance)->SetText(plat::VarToStr(Value));
            });
    }

    static void addReportMembers(TzsClassVariable* c)
    {
        // Dispatcher for the report's methods.
        const auto call = [](plat::TObject* Instance, const plat::TClass*, const QString& Name,
                             TzsMethodHelper* Caller) -> Variant {
            auto* report = self<TzdReport>(Instance);
            if (Name == QLatin1String("CALC"))
                return report->Calc(zs::param(Caller, 0).toString(), TzdReport::ReportScriptCall);
            if (Name == QLatin1String("GETDATASET"))
                return plat::ObjectToVariant(report->GetDataset(zs::param(Caller, 0).toString()));
            if (Name == QLatin1String("LOADFROMFILE")) {
                // Reloading a report that is being prepared or scripted is refused before any file
                // is read.
                refuseWhileRunning(report, "load");
                // Returns LoadFromFile's Boolean result; the second argument is always false here.
                return Variant(report->LoadFromFile(zs::paramText(Caller, 0), false));
            }
            if (Name == QLatin1String("SAVETOFILE"))
                report->SaveToFile(zs::param(Caller, 0).toString());
            else if (Name == QLatin1String("SHOWREPORT"))
                report->ShowReport(true);
            return Variant(0);
        };
        c->AddMethod(S("function Calc(const Expr: String): Variant"), call);
        c->AddMethod(S("function GetDataset(const Alias: String): TzdDataset"), call);
        c->AddMethod(S("function LoadFromFile(const FileName: String): Boolean"), call);
        c->AddMethod(S("procedure SaveToFile(const FileName: String)"), call);
        c->AddMethod(S("procedure ShowReport"), call);
        c->AddProperty(
            S("Terminated"), S("Boolean"),
            [](plat::TObject* Instance, const plat::TClass*, const QString&) {
                // Uses dynamic_cast instead of self, so an instance that is not a TzdReport reads
                // as False and ignores writes instead of failing the check.
                auto* report = dynamic_cast<TzdReport*>(Instance);
                return Variant(report && report->Terminated);
            },
            [](plat::TObject* Instance, const plat::TClass*, const QString&, const Variant& Value) {
                if (auto* report = dynamic_cast<TzdReport*>(Instance))
                    report->SetTerminated(Value.toBoolean());
            });
        c->AddProperty(S("Variables"), S("TzdVariables"),
                       [](plat::TObject* Instance, const plat::TClass*, const QString&) {
                           auto* report = dynamic_cast<TzdReport*>(Instance);
                           // For an instance that is not a TzdReport, Variables gives 0 rather
                           // than an object. Styles does the same.
                           return report ? plat::ObjectToVariant(report->Variables()) : Variant(0);
                       });
        c->AddProperty(S("Styles"), S("TzdStyles"), [](plat::TObject* Instance, const plat::TClass*, const QString&) {
            auto* report = dynamic_cast<TzdReport*>(Instance);
            return report ? plat::ObjectToVariant(report->Styles()) : Variant(0);
        });
    }

    static void addEngineMembers(TzsClassVariable* c)
    {
        const auto call = [](plat::TObject* Instance, const plat::TClass*, const QString& Name,
                             TzsMethodHelper* Caller) -> Variant {
            auto* engine = self<TzdCustomEngine>(Instance);
            // The anchor is stored at the engine's current CurY. It is recorded only when there
            // are active preview pages; otherwise the call does nothing.
            if (Name == QLatin1String("ADDANCHOR")) {
                if (engine->ActivePreviewPages)
                    engine->ActivePreviewPages->AddAnchor(zs::paramText(Caller, 0), engine->CurY);
                return Variant(0);
            }
            // Without active preview pages, the result is page 1.
            if (Name == QLatin1String("GETANCHORPAGE"))
                return Variant(engine->ActivePreviewPages
                                   ? engine->ActivePreviewPages->GetAnchorPage(zs::paramText(Caller, 0))
                                   : 1);
            if (Name == QLatin1String("NEWPAGE"))
                engine->NewPage();
            else if (Name == QLatin1String("NEWCOLUMN"))
                engine->NewColumn();
            else if (Name == QLatin1String("SHOWBAND"))
                engine->ShowBand(zs::objectParam<TzdBand>(Caller, 0));
            else if (Name == QLatin1String("FREESPACE"))
                return Variant(double(engine->FreeSpace()));
            else if (Name == QLatin1String("STOPREPORT"))
                engine->StopReport();
            return Variant(0);
        };
        for (const char* p : {"procedure NewPage", "procedure NewColumn", "procedure ShowBand(Band: TzdBand)",
                              "function FreeSpace: Extended", "procedure StopReport",
                              "procedure AddAnchor(const Text: String)",
                              "function GetAnchorPage(const Text: String): Integer"})
            c->AddMethod(S(p), call);
    }

    static void addOutlineMembers(TzsClassVariable* c)
    {
        const auto call = [](plat::TObject* Instance, const plat::TClass*, const QString& Name,
                             TzsMethodHelper* Caller) -> Variant {
            auto* outline = self<TzdCustomOutline>(Instance);
            if (Name == QLatin1String("ADDITEM")) {
                TzdCustomEngine* engine = outline->GetEngine();
                // The outline position is the engine's CurY rounded with nearbyint in the current
                // rounding mode. Under the default mode, 120.5 becomes 120 and 121.5 becomes 122.
                // Without an engine the position is 0.
                outline->AddItem(zs::paramText(Caller, 0), engine ? int(std::nearbyint(double(engine->CurY))) : 0);
            } else if (Name == QLatin1String("LEVELROOT")) {
                // LevelRoot and LevelUp take no arguments.
                outline->LevelRoot();
            } else if (Name == QLatin1String("LEVELUP")) {
                outline->LevelUp();
            }
            return Variant(0);
        };
        for (const char* p : {"procedure AddItem(const Text: String)", "procedure LevelRoot", "procedure LevelUp"})
            c->AddMethod(S(p), call);
    }

    void addFunctions()
    {
        const auto datePart = [](plat::TObject*, const plat::TClass*, const QString& Name,
                                 TzsMethodHelper* Caller) -> Variant {
            // DayOf formats with "d" and MonthOf with "m"; YearOf, and any other name, formats
            // with "yyyy". A date in the third month gives "3" under "m", and toInt turns that
            // into 3.
            const QString format = Name == QLatin1String("DAYOF")     ? S("d")
                                   : Name == QLatin1String("MONTHOF") ? S("m")
                                                                      : S("yyyy");
            return Variant(plat::FormatDateTime(format, zs::param(Caller, 0).toDouble()).toInt());
        };
        // All three share the datePart callback and are listed under the ctDate category.
        Script->AddMethod(S("function DayOf(Date: TDateTime): Integer"), datePart, S("ctDate"));
        Script->AddMethod(S("function MonthOf(Date: TDateTime): Integer"), datePart, S("ctDate"));
        Script->AddMethod(S("function YearOf(Date: TDateTime): Integer"), datePart, S("ctDate"));
        // A report's own script registers these as macro functions, which its
        // calls reach first; here they give the names their categories.
        const auto zero = [](plat::TObject*, const plat::TClass*, const QString&, TzsMethodHelper*) {
            return Variant(0);
        };
        // IIF takes the ctOther category and the aggregates take ctAggregate. The zero callback
        // only answers when no macro function of the same name is reached first.
        Script->AddMethod(S("function IIF(Expr: Boolean; TrueValue, FalseValue: Variant): Variant"), zero,
                          S("ctOther"));
        // Band and Flags default to 0 in every aggregate declaration, so scripts may omit them.
        for (const char* p : {"function SUM(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant",
                              "function AVG(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant",
                              "function MIN(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant",
                              "function MAX(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant",
                              "function COUNT(Band: Variant = 0; Flags: Integer = 0): Variant"})
            Script->AddMethod(S(p), zero, S("ctAggregate"));
    }
};

} // namespace

namespace zd {

void registerScriptClass(const plat::TClass* Class, const QString& Ancestor)
{
    // A class that is already listed is ignored, so its first ancestor is kept. The class reaches
    // scripts whose module runs addClasses after this call.
    for (const LateClass& late : lateClasses())
        if (late.cls == Class)
            return;
    lateClasses().push_back({Class, Ancestor});
}

void startReportRTTIUnit()
{
    // Hands TzdClassRTTI to the script library as a module class; endReportRTTIUnit withdraws the
    // same class.
    zsAddRTTIModule(zsModuleClass<TzdClassRTTI>());
}

void endReportRTTIUnit()
{
    // Removes the class registered by startReportRTTIUnit. The late-class list is left as it is.
    zsRemoveRTTIModule(zsModuleClass<TzdClassRTTI>());
}

} // namespace zd
