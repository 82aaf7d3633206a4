// What a report's script can reach, compared with what the adapter modules
// publish: every class under its ancestor, and every member through the
// class or its ancestors (its own registrations and published properties).
// The units start as the program starts them.

#include "EngineFixture.h"

#include "zdClass_report.h"
#include "zdDCtrl.h"
#include "zdDMPClass.h"
#include "zs_items.h"
#include "zs_script.h"

namespace {

struct Published {
    const char* cls;
    const char* ancestor;
    const char* members; // blank-separated
};

// The platform's modules: ini files, classes, dialogs, graphics, forms.
const Published kPlatform[] = {
    {"TCustomIniFile", "TObject",
     "Create ReadInteger WriteInteger ReadBool WriteBool ReadDate WriteDate ReadDateTime WriteDateTime ReadFloat "
     "WriteFloat ReadTime WriteTime ReadBinaryStream WriteBinaryStream SectionExists ValueExists WriteTStrings "
     "ReadTStrings FileName"},
    {"TMemIniFile", "TCustomIniFile",
     "Create WriteString ReadString ReadSectionValuesEx DeleteKey ReadSection ReadSections ReadSectionValues "
     "EraseSection Clear GetStrings SetStrings SaveIniFileToStream LoadIniFileFromStream"},
    {"TIniFile", "TCustomIniFile",
     "WriteString ReadString ReadSectionValuesEx DeleteKey ReadSection ReadSections ReadSectionValues EraseSection "
     "SaveIniFileToStream LoadIniFileFromStream"},
    {"TObject", "", "Create Free ClassName"},
    {"TPersistent", "TObject", "Assign"},
    {"TCollectionItem", "TPersistent", ""},
    {"TCollection", "TPersistent", "Clear Count Items"},
    {"TList", "TObject", "Add Clear Delete IndexOf Insert Remove Count Items"},
    {"TStrings", "TPersistent",
     "Create Add AddObject Clear Delete IndexOf IndexOfName IndexOfObject Insert InsertObject LoadFromFile "
     "LoadFromStream SaveToFile Move SaveToStream CommaText Count Names Objects Values Strings Text"},
    {"TStringList", "TStrings", "Find Sort Duplicates Sorted"},
    {"TStream", "TObject", "Read Write Seek CopyFrom Position Size"},
    {"TFileStream", "TStream", "Create"},
    {"TMemoryStream", "TStream", "Clear LoadFromStream LoadFromFile SaveToStream SaveToFile"},
    {"TComponent", "TPersistent", "Create Owner Name Tag"},
    {"TzsXMLItem", "TObject",
     "Create AddItem Clear InsertItem Add Find FindItem Root Data Count Items Prop Name Parent Text"},
    {"TzsXMLDocument", "TObject", "Create SaveToStream LoadFromStream SaveToFile LoadFromFile Root"},
    {"TCommonDialog", "TComponent", "Execute"},
    {"TOpenDialog", "TCommonDialog", "FileName Filter Options"},
    {"TSaveDialog", "TCommonDialog", "FileName"},
    {"TColorDialog", "TCommonDialog", "Color"},
    {"TFontDialog", "TCommonDialog", "Font"},
    {"TPrintDialog", "TCommonDialog", ""},
    {"TPrinterSetupDialog", "TCommonDialog", ""},
    {"TFont", "TPersistent", "Create Name Size Color Style Charset Height Pitch"},
    {"TPen", "TPersistent", "Create Color Mode Style Width"},
    {"TBrush", "TPersistent", "Create Color Style"},
    {"TCanvas", "TPersistent",
     "Create Draw Ellipse LineTo MoveTo Rectangle RoundRect StretchDraw TextHeight TextOut TextWidth Pixels Brush "
     "Pen Font"},
    {"TGraphic", "TPersistent", "Create LoadFromFile SaveToFile Height Width"},
    {"TPicture", "TPersistent", "LoadFromFile SaveToFile Height Width"},
    {"TMetafile", "TGraphic", ""},
    {"TMetafileCanvas", "TCanvas", "Create"},
    {"TBitmap", "TGraphic", "Canvas Width Height"},
    {"TControl", "TComponent",
     "Parent Hide Show SetBounds OnCanResize OnClick OnDblClick OnMouseDown OnMouseMove OnMouseUp OnResize Left Top "
     "Width Height Caption Color Font Visible Enabled Hint"},
    {"TWinControl", "TControl", "SetFocus Invalidate OnEnter OnExit OnKeyDown OnKeyUp OnKeyPress"},
    {"TCustomControl", "TWinControl", ""},
    {"TGraphicControl", "TControl", ""},
    {"TGroupBox", "TWinControl", ""},
    {"TLabel", "TControl", ""},
    {"TEdit", "TWinControl", "Text"},
    {"TMemo", "TWinControl", "Lines"},
    {"TCustomComboBox", "TWinControl", "DroppedDown ItemIndex OnChange OnDropDown OnCloseUp Items"},
    {"TComboBox", "TCustomComboBox", ""},
    {"TButton", "TWinControl", "ModalResult"},
    {"TCheckBox", "TWinControl", "Checked"},
    {"TRadioButton", "TWinControl", "Checked"},
    {"TCustomListBox", "TWinControl", "ItemIndex SelCount Selected Items"},
    {"TListBox", "TCustomListBox", ""},
    {"TControlScrollBar", "TPersistent", ""},
    {"TScrollingWinControl", "TWinControl", ""},
    {"TScrollBox", "TScrollingWinControl", ""},
    {"TCustomForm", "TScrollingWinControl",
     "Close Hide Show ShowModal OnActivate OnClose OnCloseQuery OnCreate OnDestroy OnDeactivate OnHide OnPaint "
     "OnShow Canvas ModalResult"},
    {"TForm", "TCustomForm", ""},
    {"TDataModule", "TComponent", ""},
    {"TApplication", "TComponent", "Minimize ProcessMessages Restore ExeName"},
};

// The report classes' module, with the classes the engine, the dot-matrix
// export and the dialog controls announce to it.
const Published kReport[] = {
    {"TJPEGImage", "TGraphic", ""},
    {"TPNGObject", "TGraphic", ""},
    {"TzdHyperlink", "TPersistent", ""},
    {"TzdCustomFill", "TPersistent", ""},
    {"TzdBrushFill", "TzdCustomFill", ""},
    {"TzdGradientFill", "TzdCustomFill", ""},
    {"TzdGlassFill", "TzdCustomFill", ""},
    {"TzdFillGaps", "TPersistent", ""},
    {"TWideStrings", "TPersistent",
     "Create Add AddObject Clear Delete IndexOf Insert LoadFromFile LoadFromStream SaveToFile SaveToStream Count "
     "Objects Strings Text"},
    {"TzdDataSet", "TComponent",
     "Open Close First Next Prior Eof FieldsCount RecordCount IsBlobField GetFieldList HasField DisplayText "
     "DisplayWidth FieldType Value RecNo"},
    {"TzdUserDataSet", "TzdDataSet", ""},
    {"TzdCustomDBDataSet", "TzdDataSet", ""},
    {"TzdComponent", "TComponent",
     "Clear LoadFromStream SaveToStream FindObject SetBounds Objects AllObjects Parent Page AbsLeft AbsTop"},
    {"TzdReportComponent", "TzdComponent", ""},
    {"TzdDialogComponent", "TzdReportComponent", ""},
    {"TzdDialogControl", "TzdReportComponent", "SetFocus"},
    {"TzdFrameLine", "TPersistent", ""},
    {"TzdFrame", "TPersistent", ""},
    {"TzdView", "TzdReportComponent", "TagStr"},
    {"TzdShapeView", "TzdView", ""},
    {"TzdStretcheable", "TzdView", "CalcHeight"},
    {"TzdHighlight", "TPersistent", ""},
    {"TzdFormat", "TPersistent", ""},
    {"TzdCustomMemoView", "TzdStretcheable", "CalcWidth Text AnsiText Lines Value"},
    {"TzdMemoView", "TzdCustomMemoView", ""},
    {"TzdSysMemoView", "TzdCustomMemoView", ""},
    {"TzdDMPMemoView", "TzdCustomMemoView", ""},
    {"TzdCustomLineView", "TzdStretcheable", ""},
    {"TzdLineView", "TzdCustomLineView", ""},
    {"TzdDMPLineView", "TzdCustomLineView", ""},
    {"TzdDMPCommand", "TzdView", ""},
    {"TzdPictureView", "TzdView", "LoadFromFile"},
    {"TzdSubreport", "TzdView", ""},
    {"TzdBand", "TzdReportComponent", "AlignChildren Overflow"},
    {"TzdDataBand", "TzdBand", ""},
    {"TzdHeader", "TzdBand", ""},
    {"TzdFooter", "TzdBand", ""},
    {"TzdPageHeader", "TzdBand", ""},
    {"TzdPageFooter", "TzdBand", ""},
    {"TzdColumnHeader", "TzdBand", ""},
    {"TzdColumnFooter", "TzdBand", ""},
    {"TzdGroupHeader", "TzdBand", ""},
    {"TzdGroupFooter", "TzdBand", ""},
    {"TzdReportTitle", "TzdBand", ""},
    {"TzdReportSummary", "TzdBand", ""},
    {"TzdChild", "TzdBand", ""},
    {"TzdOverlay", "TzdBand", ""},
    {"TzdMasterData", "TzdDataBand", ""},
    {"TzdDetailData", "TzdDataBand", ""},
    {"TzdSubdetailData", "TzdDataBand", ""},
    {"TzdDataBand4", "TzdDataBand", ""},
    {"TzdDataBand5", "TzdDataBand", ""},
    {"TzdDataBand6", "TzdDataBand", ""},
    {"TzdPage", "TzdComponent", ""},
    {"TzdReportPage", "TzdPage", ""},
    {"TzdDialogPage", "TzdPage", "ShowModal ModalResult Caption"},
    {"TzdDMPPage", "TzdReportPage", ""},
    {"TzdDataPage", "TzdPage", ""},
    {"TzdEngineOptions", "TPersistent", "DestroyForms"},
    {"TzdPrintOptions", "TPersistent", ""},
    {"TzdPreviewOptions", "TPersistent", ""},
    {"TzdReportOptions", "TPersistent", ""},
    {"TzdVariable", "TCollectionItem", ""},
    {"TzdVariables", "TCollection", "Create Variables"},
    {"TzdStyleItem", "TCollectionItem", ""},
    {"TzdStyles", "TCollection",
     "Create Items Add Find Apply GetList LoadFromFile LoadFromStream SaveToFile SaveToStream"},
    {"TzdArray", "TCollection", "Create Variables"},
    // Preview is declared TzdCustomPreview, which scripts do not know: they
    // reach it as TzdPreview(Report.Preview).
    {"TzdReport", "TzdComponent", "Calc GetDataset LoadFromFile SaveToFile ShowReport Terminated Variables Styles"},
    {"TzdPreview", "TControl", "OutlineVisible ThumbnailVisible BackColor"},
    {"TzdCustomEngine", "TPersistent",
     "NewPage NewColumn ShowBand FreeSpace StopReport AddAnchor GetAnchorPage"},
    {"TzdEngine", "TzdCustomEngine", ""},
    {"TzdCustomOutline", "TPersistent", "AddItem LevelRoot LevelUp"},
    {"TzdOutline", "TzdCustomOutline", ""},
    // The dialog controls, with the list members that are no properties.
    {"TzdListBoxControl", "TzdDialogControl", "Items ItemIndex"},
    {"TzdComboBoxControl", "TzdDialogControl", "Items ItemIndex Text"},
    {"TzdMemoControl", "TzdDialogControl", "Lines"},
    {"TzdCheckListBoxControl", "TzdDialogControl", "Items Checked State ItemIndex"},
};

QStringList unreachable(TzsScript& script, const Published* first, const Published* last)
{
    QStringList missing;
    for (const Published* p = first; p != last; ++p) {
        const QString cls = QString::fromLatin1(p->cls);
        TzsClassVariable* item = script.FindClass(cls);
        if (!item) {
            missing << cls;
            continue;
        }
        if (item->Ancestor.compare(QLatin1String(p->ancestor), Qt::CaseInsensitive) != 0)
            missing << cls + QStringLiteral(" under ") + item->Ancestor;
        for (const QString& member : QString::fromLatin1(p->members).split(u' ', Qt::SkipEmptyParts)) {
            TzsCustomHelper* found = item->Find(member);
            if (!found)
                missing << cls + u'.' + member;
            // An object member is usable only when its class is known.
            else if (found->Kind == fvtClass && !script.FindClass(found->DeclaredType))
                missing << cls + u'.' + member + QStringLiteral(": ") + found->DeclaredType;
        }
    }
    return missing;
}

struct AllUnits : enginetest::Fixture {
    AllUnits()
    {
        static const bool units = [] {
            zd::startDialogControlsUnit();
            zd::startDotMatrixUnit();
            return true;
        }();
        (void)units;
    }
};

TEST(ReportScriptItems, EveryClassAndMemberTheAdaptersPublishIsReachable)
{
    // A report made after the units started has every module.
    AllUnits units;
    TzdReport report(&units.host);
    TzsScript& script = *report.Script();
    EXPECT_EQ(unreachable(script, std::begin(kPlatform), std::end(kPlatform)).join(u'\n').toStdString(), "");
    EXPECT_EQ(unreachable(script, std::begin(kReport), std::end(kReport)).join(u'\n').toStdString(), "");
    // Functions, objects, types and (the first and last of each table) constants.
    for (const char* name :
         {"MessageDlg", "InputBox", "InputQuery", "DayOf", "MonthOf", "YearOf", "IIF", "SUM", "AVG", "MIN", "MAX",
          "COUNT", "Application", "zdGlobalVariables", "TDuplicates", "TPrinterOrientation", "TOpenOptions",
          "TFileEditStyle", "TColorDialogOptions", "TFontDialogOptions", "TFontDialogDevice", "TPrintRange",
          "TPrintDialogOptions", "TMsgDlgType", "TMsgDlgButtons", "TFontStyles", "TFontPitch", "TPenStyle", "TPenMode",
          "TBrushStyle", "TFormBorderStyle", "TBorderStyle", "TAlignment", "TLeftRight", "TShiftState", "TAlign",
          "TMouseButton", "TAnchors", "TBevelCut", "TTextLayout", "TEditCharCase", "TScrollStyle", "TComboBoxStyle",
          "TCheckBoxState", "TListBoxStyle", "TWindowState", "TFormStyle", "TBorderIcons", "TPosition", "TCloseAction",
          "TzdStretchMode", "TzdShiftMode", "TzdDuplexMode", "TzdAlign", "TzdFrameStyle", "TzdFrameTypes", "TzdHAlign",
          "TzdVAlign", "TzdRestrictions", "TzdShapeKind", "TzdPreviewButtons", "TzdZoomMode", "TzdPrintPages",
          "TzdDMPFontStyles", "TzdRangeBegin", "TzdRangeEnd", "TzdFieldType", "TzdFormatKind", "TzdFillType",
          "TzdPrintMode", "TzdVisibilityTypes", "fmCreate", "soFromEnd", "clBlack", "clWindowText", "mrNone",
          "mrYesToAll", "crDefault", "crSizeAll", "bsSizeToolWin", "VK_RBUTTON", "VK_SCROLL", "taCenter", "zd01cm",
          "zd1CharY", "clTransparent", "crHand", "crFormat"})
        EXPECT_NE(script.Find(QString::fromLatin1(name)), nullptr) << name;
}

} // namespace
