// What a report's script can reach, compared with the lists the adapter
// modules publish: every constant with its type and value, every
// enumeration and set with its element names and values, every type that
// stands for an integer, every class under its ancestor with every member
// of its own (as a property, a method, an indexed or default property or an
// event), every function with its prototype and category, and the objects.
// Besides the lists: every enumeration-typed published property of every
// registered class names a type whose values scripts know, and every
// class-typed member a class scripts know. The units start as the program
// starts them.

#include "EngineFixture.h"

#include "zdClass_report.h"
#include "zdDCtrl.h"
#include "zdDMPClass.h"
#include "zs_items.h"
#include "zs_script.h"

#include <algorithm>
#include <cstring>

namespace {

// ------------------------------------------------------------ constants

struct Constant {
    // The item's name as a script looks it up through TzsScript::Find; the test fails at once if
    // no item carries it.
    const char* name;
    // Compared as a string with the item's DeclaredType. "Integer" also means the value must be
    // held as an ordinal, and kIntegerHeld adds the listed Extended names to that rule.
    const char* type;
    // A double holds both the whole and the fractional constants, matched within 1e-9. The qint32
    // casts make the system colours negative: qint32(0xFF00000F) is 4278190095 - 4294967296 =
    // -16777201. The script must therefore hold them as signed 32-bit values.
    double value;
};

// Files and streams, the colour table, the controls' and forms' constants,
// the report's units and cursors.
const Constant kConstants[] = {
    {"fmCreate", "Integer", 65535}, {"fmOpenRead", "Integer", 0}, {"fmOpenWrite", "Integer", 1},
    {"fmOpenReadWrite", "Integer", 2}, {"fmShareExclusive", "Integer", 16}, {"fmShareDenyWrite", "Integer", 32},
    {"fmShareDenyNone", "Integer", 64}, {"soFromBeginning", "Integer", 0}, {"soFromCurrent", "Integer", 1},
    {"soFromEnd", "Integer", 2},

    {"clBlack", "Integer", 0x00000000}, {"clMaroon", "Integer", 0x00000080}, {"clGreen", "Integer", 0x00008000},
    {"clOlive", "Integer", 0x00008080}, {"clNavy", "Integer", 0x00800000}, {"clPurple", "Integer", 0x00800080},
    {"clTeal", "Integer", 0x00808000}, {"clGray", "Integer", 0x00808080}, {"clSilver", "Integer", 0x00C0C0C0},
    {"clRed", "Integer", 0x000000FF}, {"clLime", "Integer", 0x0000FF00}, {"clYellow", "Integer", 0x0000FFFF},
    {"clBlue", "Integer", 0x00FF0000}, {"clFuchsia", "Integer", 0x00FF00FF}, {"clAqua", "Integer", 0x00FFFF00},
    {"clWhite", "Integer", 0x00FFFFFF}, {"clMoneyGreen", "Integer", 0x00C0DCC0}, {"clSkyBlue", "Integer", 0x00F0CAA6},
    {"clCream", "Integer", 0x00F0FBFF}, {"clMedGray", "Integer", 0x00A4A0A0},
    {"clActiveBorder", "Integer", qint32(0xFF00000A)}, {"clActiveCaption", "Integer", qint32(0xFF000002)},
    {"clAppWorkSpace", "Integer", qint32(0xFF00000C)}, {"clBackground", "Integer", qint32(0xFF000001)},
    {"clBtnFace", "Integer", qint32(0xFF00000F)}, {"clBtnHighlight", "Integer", qint32(0xFF000014)},
    {"clBtnShadow", "Integer", qint32(0xFF000010)}, {"clBtnText", "Integer", qint32(0xFF000012)},
    {"clCaptionText", "Integer", qint32(0xFF000009)}, {"clDefault", "Integer", 0x20000000},
    {"clGradientActiveCaption", "Integer", qint32(0xFF00001B)},
    {"clGradientInactiveCaption", "Integer", qint32(0xFF00001C)}, {"clGrayText", "Integer", qint32(0xFF000011)},
    {"clHighlight", "Integer", qint32(0xFF00000D)}, {"clHighlightText", "Integer", qint32(0xFF00000E)},
    {"clHotLight", "Integer", qint32(0xFF00001A)}, {"clInactiveBorder", "Integer", qint32(0xFF00000B)},
    {"clInactiveCaption", "Integer", qint32(0xFF000003)}, {"clInactiveCaptionText", "Integer", qint32(0xFF000013)},
    {"clInfoBk", "Integer", qint32(0xFF000018)}, {"clInfoText", "Integer", qint32(0xFF000017)},
    {"clMenu", "Integer", qint32(0xFF000004)}, {"clMenuBar", "Integer", qint32(0xFF00001E)},
    {"clMenuHighlight", "Integer", qint32(0xFF00001D)}, {"clMenuText", "Integer", qint32(0xFF000007)},
    {"clNone", "Integer", 0x1FFFFFFF}, {"clScrollBar", "Integer", qint32(0xFF000000)},
    {"cl3DDkShadow", "Integer", qint32(0xFF000015)}, {"cl3DLight", "Integer", qint32(0xFF000016)},
    {"clWindow", "Integer", qint32(0xFF000005)}, {"clWindowFrame", "Integer", qint32(0xFF000006)},
    {"clWindowText", "Integer", qint32(0xFF000008)},

    {"mrNone", "Integer", 0}, {"mrOk", "Integer", 1}, {"mrCancel", "Integer", 2}, {"mrAbort", "Integer", 3},
    {"mrRetry", "Integer", 4}, {"mrIgnore", "Integer", 5}, {"mrYes", "Integer", 6}, {"mrNo", "Integer", 7},
    {"mrAll", "Integer", 8}, {"mrNoToAll", "Integer", 9}, {"mrYesToAll", "Integer", 10},
    {"crDefault", "Integer", 0}, {"crNone", "Integer", -1}, {"crArrow", "Integer", -2}, {"crCross", "Integer", -3},
    {"crIBeam", "Integer", -4}, {"crSize", "Integer", -22}, {"crSizeNESW", "Integer", -6},
    {"crSizeNS", "Integer", -7}, {"crSizeNWSE", "Integer", -8}, {"crSizeWE", "Integer", -9},
    {"crUpArrow", "Integer", -10}, {"crHourGlass", "Integer", -11}, {"crDrag", "Integer", -12},
    {"crNoDrop", "Integer", -13}, {"crHSplit", "Integer", -14}, {"crVSplit", "Integer", -15},
    {"crMultiDrag", "Integer", -16}, {"crSQLWait", "Integer", -17}, {"crNo", "Integer", -18},
    {"crAppStart", "Integer", -19}, {"crHelp", "Integer", -20}, {"crHandPoint", "Integer", -21},
    {"crSizeAll", "Integer", -22},
    {"bsNone", "Integer", 0}, {"bsSingle", "Integer", 1}, {"bsSizeable", "Integer", 2}, {"bsDialog", "Integer", 3},
    {"bsToolWindow", "Integer", 4}, {"bsSizeToolWin", "Integer", 5},
    {"VK_RBUTTON", "Integer", 2}, {"VK_CANCEL", "Integer", 3}, {"VK_MBUTTON", "Integer", 4},
    {"VK_BACK", "Integer", 8}, {"VK_TAB", "Integer", 9}, {"VK_RETURN", "Integer", 13}, {"VK_SHIFT", "Integer", 16},
    {"VK_CONTROL", "Integer", 17}, {"VK_MENU", "Integer", 18}, {"VK_PAUSE", "Integer", 19},
    {"VK_CAPITAL", "Integer", 20}, {"VK_ESCAPE", "Integer", 27}, {"VK_SPACE", "Integer", 32},
    {"VK_PRIOR", "Integer", 33}, {"VK_NEXT", "Integer", 34}, {"VK_END", "Integer", 35}, {"VK_HOME", "Integer", 36},
    {"VK_LEFT", "Integer", 37}, {"VK_UP", "Integer", 38}, {"VK_RIGHT", "Integer", 39}, {"VK_DOWN", "Integer", 40},
    {"VK_INSERT", "Integer", 45}, {"VK_DELETE", "Integer", 46}, {"VK_HELP", "Integer", 47},
    {"VK_LWIN", "Integer", 91}, {"VK_RWIN", "Integer", 92}, {"VK_APPS", "Integer", 93},
    {"VK_MULTIPLY", "Integer", 106}, {"VK_ADD", "Integer", 107}, {"VK_SEPARATOR", "Integer", 108},
    {"VK_SUBTRACT", "Integer", 109}, {"VK_DECIMAL", "Integer", 110}, {"VK_DIVIDE", "Integer", 111},
    {"VK_NUMLOCK", "Integer", 144}, {"VK_SCROLL", "Integer", 145},
    {"taLeftJustify", "Integer", 0}, {"taRightJustify", "Integer", 1}, {"taCenter", "Integer", 2},

    {"zd01cm", "Extended", 3.77953}, {"zd1cm", "Extended", 37.7953}, {"zd01in", "Extended", 9.6},
    {"zd1in", "Extended", 96}, {"zd1CharX", "Extended", 9.6}, {"zd1CharY", "Extended", 17},
    {"clTransparent", "Integer", 0x1FFFFFFF}, {"crHand", "Integer", 150}, {"crZoom", "Integer", 151},
    {"crFormat", "Integer", 152},
};

// The numbered ranges of the key codes.
struct KeyRange {
    // Generated names are this prefix followed by the decimal index, with no padding, such as
    // VK_NUMPAD0 or VK_F12.
    const char* prefix;
    // First index of the range, inclusive; the value is measured from here.
    int first;
    // Last index, inclusive, so a range covers last - first + 1 names.
    int last;
    // Value of the name at index first; each later index adds one, so the value is firstValue + i
    // - first.
    int firstValue;
};
// Worked through the formula: VK_NUMPAD0..VK_NUMPAD9 are 96..105 and VK_F1..VK_F12 are 112..123.
// All are checked as "Integer" constants together with kConstants.
const KeyRange kKeyRanges[] = {{"VK_NUMPAD", 0, 9, 96}, {"VK_F", 1, 12, 112}};

// Whole-numbered constants declared Extended are held as integers.
const char* const kIntegerHeld[] = {"zd1in", "zd1CharY"};

// ------------------------------------------------------------ enumerations

struct Enumeration {
    // The type's own name, which must be found with Kind fvtEnum; it is also the DeclaredType
    // every listed name must carry.
    const char* type;
    // True for a set: the name at position i must be worth 1 << i, a single bit. Otherwise it is
    // worth i itself.
    bool set;
    // Split by splitNames, so the position in this string fixes each value. Reordering names here
    // changes what the test expects.
    const char* names; // comma-separated, in order
};

// Find returns one item per name, and each name must carry this entry's type. A name may therefore
// appear under one type only; listing it under a second would fail one of them.
const Enumeration kEnumerations[] = {
    {"TDuplicates", false, "dupIgnore, dupAccept, dupError"},
    {"TPrinterOrientation", false, "poPortrait, poLandscape"},
    {"TOpenOptions", true,
     "ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp, ofNoValidate, ofAllowMultiSelect, "
     "ofExtensionDifferent, ofPathMustExist, ofFileMustExist, ofCreatePrompt, ofShareAware, ofNoReadOnlyReturn, "
     "ofNoTestFileCreate, ofNoNetworkButton, ofNoLongNames, ofOldStyleDialog, ofNoDereferenceLinks, "
     "ofEnableIncludeNotify, ofEnableSizing"},
    {"TFileEditStyle", false, "fsEdit, fsComboBox"},
    {"TColorDialogOptions", true, "cdFullOpen, cdPreventFullOpen, cdShowHelp, cdSolidColor, cdAnyColor"},
    {"TFontDialogOptions", true,
     "fdAnsiOnly, fdTrueTypeOnly, fdEffects, fdFixedPitchOnly, fdForceFontExist, fdNoFaceSel, fdNoOEMFonts, "
     "fdNoSimulations, fdNoSizeSel, fdNoStyleSel, fdNoVectorFonts, fdShowHelp, fdWysiwyg, fdLimitSize, "
     "fdScalableOnly, fdApplyButton"},
    {"TFontDialogDevice", false, "fdScreen, fdPrinter, fdBoth"},
    {"TPrintRange", false, "prAllPages, prSelection, prPageNums"},
    {"TPrintDialogOptions", true, "poPrintToFile, poPageNums, poSelection, poWarning, poHelp, poDisablePrintToFile"},
    {"TMsgDlgType", false, "mtWarning, mtError, mtInformation, mtConfirmation, mtCustom"},
    {"TMsgDlgButtons", true, "mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, "
                             "mbHelp"},
    {"TFontStyles", true, "fsBold, fsItalic, fsUnderline, fsStrikeout"},
    {"TFontPitch", false, "fpDefault, fpVariable, fpFixed"},
    {"TPenStyle", false, "psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame"},
    {"TPenMode", false,
     "pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot, pmMergeNotPen, pmMaskNotPen, "
     "pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor"},
    {"TBrushStyle", false, "bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross"},

    {"TShiftState", true, "ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble"},
    {"TAlign", false, "alNone, alTop, alBottom, alLeft, alRight, alClient"},
    {"TMouseButton", false, "mbLeft, mbRight, mbMiddle"},
    {"TAnchors", true, "akLeft, akTop, akRight, akBottom"},
    {"TBevelCut", false, "bvNone, bvLowered, bvRaised, bvSpace"},
    {"TTextLayout", false, "tlTop, tlCenter, tlBottom"},
    {"TEditCharCase", false, "ecNormal, ecUpperCase, ecLowerCase"},
    {"TScrollStyle", false, "ssNone, ssHorizontal, ssVertical, ssBoth"},
    {"TComboBoxStyle", false, "csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable"},
    {"TCheckBoxState", false, "cbUnchecked, cbChecked, cbGrayed"},
    {"TListBoxStyle", false, "lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable"},
    {"TWindowState", false, "wsNormal, wsMinimized, wsMaximized"},
    {"TFormStyle", false, "fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop"},
    {"TBorderIcons", true, "biSystemMenu, biMinimize, biMaximize, biHelp"},
    {"TPosition", false, "poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter"},
    {"TCloseAction", false, "caNone, caHide, caFree, caMinimize"},

    {"TzdStretchMode", false, "smDontStretch, smActualHeight, smMaxHeight"},
    {"TzdShiftMode", false, "smDontShift, smAlways, smWhenOverlapped"},
    {"TzdDuplexMode", false, "dmNone, dmVertical, dmHorizontal, dmSimplex"},
    {"TzdAlign", false, "baNone, baLeft, baRight, baCenter, baWidth, baBottom, baClient, baHidden"},
    {"TzdFrameStyle", false, "fsSolid, fsDash, fsDot, fsDashDot, fsDashDotDot, fsDouble"},
    {"TzdFrameTypes", true, "ftLeft, ftRight, ftTop, ftBottom"},
    {"TzdHAlign", false, "haLeft, haRight, haCenter, haBlock"},
    {"TzdVAlign", false, "vaTop, vaBottom, vaCenter"},
    {"TzdRestrictions", true, "rfDontModify, rfDontSize, rfDontMove, rfDontDelete"},
    {"TzdShapeKind", false, "skRectangle, skRoundRectangle, skEllipse, skTriangle, skDiamond, skDiagonal1, skDiagonal2"},
    {"TzdPreviewButtons", true,
     "pbPrint, pbLoad, pbSave, pbExport, pbZoom, pbFind, pbOutline, pbPageSetup, pbTools, pbEdit, pbNavigator, "
     "pbExportQuick, pbNoClose, pbNoFullScreen, pbNoEmail"},
    {"TzdZoomMode", false, "zmDefault, zmWholePage, zmPageWidth, zmManyPages"},
    {"TzdPrintPages", false, "ppAll, ppOdd, ppEven"},
    {"TzdDMPFontStyles", true,
     "fsxBold, fsxItalic, fsxUnderline, fsxSuperScript, fsxSubScript, fsxCondensed, fsxWide, fsx12cpi, fsx15cpi"},
    {"TzdRangeBegin", false, "rbFirst, rbCurrent"},
    {"TzdRangeEnd", false, "reLast, reCurrent, reCount"},
    {"TzdFieldType", false, "fftNumeric, fftString, fftBoolean"},
    {"TzdFormatKind", false, "fkText, fkNumeric, fkDateTime, fkBoolean"},
    {"TzdFillType", false, "ftBrush, ftGradient, ftGlass"},
    {"TzdPrintMode", false, "pmDefault, pmSplit, pmJoin, pmScale"},
    {"TzdVisibilityTypes", true, "vsPreview, vsExport, vsPrint"},
};

// Types that scripts see as plain integers.
const char* const kIntegerTypes[] = {"TFormBorderStyle", "TBorderStyle", "TAlignment", "TLeftRight"};

// ------------------------------------------------------------ classes

// Members, blank-separated: Name is a property, Name() a method (a
// constructor for Create), Name[] an indexed property, Name[]! the class's
// default property, Name^ an event; -Name is one the class must not have.
// Published properties are listed where scripts rely on them.
struct Published {
    // Looked up with FindClass and then required to carry exactly this spelling as its Name.
    const char* cls;
    // Compared without regard to case. The empty string means the class must have no ancestor at
    // all, as for TObject.
    const char* ancestor;
    // Split on blanks and checked one by one by memberFault; an empty string checks only the class
    // and its ancestor.
    const char* members;
};

// The platform's modules: ini files, classes, dialogs, graphics, forms.
const Published kPlatform[] = {
    {"TCustomIniFile", "TObject",
     "Create() ReadInteger() WriteInteger() ReadBool() WriteBool() ReadDate() WriteDate() ReadDateTime() "
     "WriteDateTime() ReadFloat() WriteFloat() ReadTime() WriteTime() ReadBinaryStream() WriteBinaryStream() "
     "SectionExists() ValueExists() WriteTStrings() ReadTStrings() FileName"},
    {"TMemIniFile", "TCustomIniFile",
     "Create() WriteString() ReadString() ReadSectionValuesEx() DeleteKey() ReadSection() ReadSections() "
     "ReadSectionValues() EraseSection() Clear() GetStrings() SetStrings() SaveIniFileToStream() "
     "LoadIniFileFromStream()"},
    {"TIniFile", "TCustomIniFile",
     "WriteString() ReadString() ReadSectionValuesEx() DeleteKey() ReadSection() ReadSections() ReadSectionValues() "
     "EraseSection() SaveIniFileToStream() LoadIniFileFromStream() -Clear -GetStrings -SetStrings"},
    {"TObject", "", "Create() Free() ClassName()"},
    {"TPersistent", "TObject", "Assign()"},
    {"TCollectionItem", "TPersistent", ""},
    {"TCollection", "TPersistent", "Clear() Count Items[]!"},
    {"TList", "TObject", "Add() Clear() Delete() IndexOf() Insert() Remove() Count Items[]!"},
    {"TStrings", "TPersistent",
     "Create() Add() AddObject() Clear() Delete() IndexOf() IndexOfName() IndexOfObject() Insert() InsertObject() "
     "LoadFromFile() LoadFromStream() SaveToFile() Move() SaveToStream() CommaText Count Names[] Objects[] Values[] "
     "Strings[]! Text"},
    {"TStringList", "TStrings", "Find() Sort() Duplicates Sorted"},
    {"TStream", "TObject", "Read() Write() Seek() CopyFrom() Position Size"},
    {"TFileStream", "TStream", "Create()"},
    {"TMemoryStream", "TStream", "Clear() LoadFromStream() LoadFromFile() SaveToStream() SaveToFile()"},
    {"TComponent", "TPersistent", "Create() Owner Name Tag"},
    {"TzsXMLItem", "TObject",
     "Create() AddItem() Clear() InsertItem() Add() Find() FindItem() Root() Data Count Items[]! Prop[] Name Parent "
     "Text"},
    {"TzsXMLDocument", "TObject", "Create() SaveToStream() LoadFromStream() SaveToFile() LoadFromFile() Root"},
    {"TCommonDialog", "TComponent", "Execute()"},
    {"TOpenDialog", "TCommonDialog", "FileName Filter Options"},
    {"TSaveDialog", "TCommonDialog", "FileName"},
    {"TColorDialog", "TCommonDialog", "Color"},
    {"TFontDialog", "TCommonDialog", "Font"},
    {"TPrintDialog", "TCommonDialog", ""},
    {"TPrinterSetupDialog", "TCommonDialog", ""},
    {"TFont", "TPersistent", "Create() Name Size Color Style Charset Height Pitch"},
    {"TPen", "TPersistent", "Create() Color Mode Style Width"},
    {"TBrush", "TPersistent", "Create() Color Style"},
    {"TCanvas", "TPersistent",
     "Create() Draw() Ellipse() LineTo() MoveTo() Rectangle() RoundRect() StretchDraw() TextHeight() TextOut() "
     "TextWidth() Pixels[] Brush CopyMode Font Pen"},
    {"TGraphic", "TPersistent", "Create() LoadFromFile() SaveToFile() Height Width"},
    {"TPicture", "TPersistent", "LoadFromFile() SaveToFile() Height Width"},
    {"TMetafile", "TGraphic", ""},
    {"TMetafileCanvas", "TCanvas", "Create()"},
    {"TBitmap", "TGraphic", "Canvas Width Height"},
    {"TControl", "TComponent",
     "Parent Hide() Show() SetBounds() OnCanResize^ OnClick^ OnDblClick^ OnMouseDown^ OnMouseMove^ OnMouseUp^ "
     "OnResize^ Left Top Width Height Caption Color Font Visible Enabled Hint"},
    {"TWinControl", "TControl", "SetFocus() Invalidate() OnEnter^ OnExit^ OnKeyDown^ OnKeyUp^ OnKeyPress^"},
    {"TCustomControl", "TWinControl", ""},
    {"TGraphicControl", "TControl", ""},
    {"TGroupBox", "TWinControl", ""},
    {"TLabel", "TControl", ""},
    {"TEdit", "TWinControl", "Text"},
    {"TMemo", "TWinControl", "Lines"},
    {"TCustomComboBox", "TWinControl", "DroppedDown ItemIndex OnChange^ OnDropDown^ OnCloseUp^ Items"},
    {"TComboBox", "TCustomComboBox", ""},
    {"TButton", "TWinControl", "ModalResult"},
    {"TCheckBox", "TWinControl", "Checked"},
    {"TRadioButton", "TWinControl", "Checked"},
    {"TCustomListBox", "TWinControl", "ItemIndex SelCount Selected[] Items"},
    {"TListBox", "TCustomListBox", ""},
    {"TControlScrollBar", "TPersistent", ""},
    {"TScrollingWinControl", "TWinControl", ""},
    {"TScrollBox", "TScrollingWinControl", ""},
    {"TCustomForm", "TScrollingWinControl",
     "Close() Hide() Show() ShowModal() OnActivate^ OnClose^ OnCloseQuery^ OnCreate^ OnDestroy^ OnDeactivate^ "
     "OnHide^ OnPaint^ OnShow^ Canvas ModalResult"},
    {"TForm", "TCustomForm", ""},
    {"TDataModule", "TComponent", ""},
    {"TApplication", "TComponent", "Minimize() ProcessMessages() Restore() ExeName"},
};

// The report classes' module, with the classes the engine, the dot-matrix
// export and the dialog controls announce to it.
const Published kReport[] = {
    {"TJPEGImage", "TGraphic", ""},
    {"TPNGObject", "TGraphic", ""},
    {"TzdHyperlink", "TPersistent", "Kind"},
    {"TzdCustomFill", "TPersistent", ""},
    {"TzdBrushFill", "TzdCustomFill", ""},
    {"TzdGradientFill", "TzdCustomFill", ""},
    {"TzdGlassFill", "TzdCustomFill", "Orientation"},
    {"TzdFillGaps", "TPersistent", ""},
    {"TWideStrings", "TPersistent",
     "Create() Add() AddObject() Clear() Delete() IndexOf() Insert() LoadFromFile() LoadFromStream() SaveToFile() "
     "SaveToStream() Count Objects[] Strings[]! Text"},
    {"TzdDataSet", "TComponent",
     "Open() Close() First() Next() Prior() Eof() FieldsCount() RecordCount() IsBlobField() GetFieldList() "
     "HasField() DisplayText[] DisplayWidth[] FieldType[] Value[] RecNo"},
    {"TzdUserDataSet", "TzdDataSet", ""},
    {"TzdCustomDBDataSet", "TzdDataSet", ""},
    {"TzdComponent", "TComponent",
     "Clear() LoadFromStream() SaveToStream() FindObject() SetBounds() Objects AllObjects Parent Page AbsLeft "
     "AbsTop"},
    {"TzdReportComponent", "TzdComponent", ""},
    {"TzdDialogComponent", "TzdReportComponent", ""},
    {"TzdDialogControl", "TzdReportComponent", "SetFocus()"},
    {"TzdFrameLine", "TPersistent", ""},
    {"TzdFrame", "TPersistent", ""},
    {"TzdView", "TzdReportComponent", "TagStr"},
    {"TzdShapeView", "TzdView", ""},
    {"TzdStretcheable", "TzdView", "CalcHeight()"},
    {"TzdHighlight", "TPersistent", ""},
    {"TzdFormat", "TPersistent", ""},
    {"TzdCustomMemoView", "TzdStretcheable", "CalcWidth() Text AnsiText Lines Value"},
    {"TzdMemoView", "TzdCustomMemoView", ""},
    {"TzdSysMemoView", "TzdCustomMemoView", ""},
    {"TzdDMPMemoView", "TzdCustomMemoView", ""},
    {"TzdCustomLineView", "TzdStretcheable", ""},
    {"TzdLineView", "TzdCustomLineView", ""},
    {"TzdDMPLineView", "TzdCustomLineView", ""},
    {"TzdDMPCommand", "TzdView", ""},
    {"TzdPictureView", "TzdView", "LoadFromFile()"},
    {"TzdSubreport", "TzdView", ""},
    {"TzdBand", "TzdReportComponent", "AlignChildren() Overflow"},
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
    {"TzdDialogPage", "TzdPage", "ShowModal() ModalResult Caption"},
    {"TzdDMPPage", "TzdReportPage", ""},
    {"TzdDataPage", "TzdPage", ""},
    {"TzdEngineOptions", "TPersistent", "DestroyForms NewSilentMode"},
    {"TzdPrintOptions", "TPersistent", ""},
    {"TzdPreviewOptions", "TPersistent", ""},
    {"TzdReportOptions", "TPersistent", ""},
    {"TzdVariable", "TCollectionItem", ""},
    {"TzdVariables", "TCollection", "Create() Variables[]!"},
    {"TzdStyleItem", "TCollectionItem", ""},
    {"TzdStyles", "TCollection",
     "Create() Items[]! Add() Find() Apply() GetList() LoadFromFile() LoadFromStream() SaveToFile() SaveToStream()"},
    {"TzdArray", "TCollection", "Create() Variables[]!"},
    {"TzdReport", "TzdComponent",
     "Calc() GetDataset() LoadFromFile() SaveToFile() ShowReport() Terminated Variables Styles Preview"},
    // The preview control under the preview base the report's Preview is
    // declared with, a control of the platform that scripts place on forms.
    {"TzdCustomPreview", "TCustomControl", "Parent Align Visible"},
    {"TzdPreview", "TzdCustomPreview", "OutlineVisible ThumbnailVisible BackColor Parent Align OnClick^ Create()"},
    {"TzdCustomEngine", "TPersistent",
     "NewPage() NewColumn() ShowBand() FreeSpace() StopReport() AddAnchor() GetAnchorPage()"},
    {"TzdEngine", "TzdCustomEngine", ""},
    {"TzdCustomOutline", "TPersistent", "AddItem() LevelRoot() LevelUp()"},
    {"TzdOutline", "TzdCustomOutline", ""},
    // The dialog controls, with the list members that are no properties.
    {"TzdListBoxControl", "TzdDialogControl", "Items ItemIndex"},
    {"TzdComboBoxControl", "TzdDialogControl", "Items ItemIndex Text"},
    {"TzdMemoControl", "TzdDialogControl", "Lines"},
    {"TzdCheckListBoxControl", "TzdDialogControl", "Items Checked[] State[] ItemIndex"},
    {"TzdBevelControl", "TzdDialogControl", "Shape Style"},
    {"TzdBitBtnControl", "TzdDialogControl", "Kind Layout"},
    {"TzdDateEditControl", "TzdDialogControl", "DateFormat Kind"},
};

// ------------------------------------------------------------ functions and objects

struct Function {
    // The function's name is read from this text as the second blank-separated word up to '('. The
    // whole text must equal the method's Syntax character for character, so spacing and parameter
    // names matter.
    const char* prototype;
    // Compared as a string with the method's Category.
    const char* category;
};

// Every prototype starts with "function " followed by the name, which the name extraction depends
// on.
const Function kFunctions[] = {
    {"function MessageDlg(Msg: string; DlgType: TMsgDlgType; Buttons: TMsgDlgButtons; HelpCtx: Longint): Integer",
     "ctOther"},
    {"function InputBox(ACaption, APrompt, ADefault: string): string", "ctOther"},
    {"function InputQuery(ACaption, APrompt: string; var Value: string): Boolean", "ctOther"},
    {"function DayOf(Date: TDateTime): Integer", "ctDate"},
    {"function MonthOf(Date: TDateTime): Integer", "ctDate"},
    {"function YearOf(Date: TDateTime): Integer", "ctDate"},
    {"function IIF(Expr: Boolean; TrueValue, FalseValue: Variant): Variant", "ctOther"},
    {"function SUM(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant", "ctAggregate"},
    {"function AVG(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant", "ctAggregate"},
    {"function MIN(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant", "ctAggregate"},
    {"function MAX(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant", "ctAggregate"},
    {"function COUNT(Band: Variant = 0; Flags: Integer = 0): Variant", "ctAggregate"},
};

// A global object a script can use by name without creating it.
struct Object {
    // The name looked up with Find.
    const char* name;
    // Must equal the item's DeclaredType exactly, and the item's value must resolve to a live
    // object.
    const char* cls;
};
// Each entry is checked both for its declared class and for holding an object, not only for being
// declared.
const Object kObjects[] = {{"Application", "TApplication"}, {"zdGlobalVariables", "TzdVariables"}};

// ------------------------------------------------------------ checks

QStringList splitNames(const char* names)
{
    // Splits on commas, dropping empty parts, then trims each part. For example, "dupIgnore,
    // dupAccept, dupError" gives three names with no blanks.
    QStringList out;
    for (const QString& n : QString::fromLatin1(names).split(u',', Qt::SkipEmptyParts))
        out << n.trimmed();
    // Order is kept, because positions become the expected values.
    return out;
}

// The class that scripts see as the default property of cls, if any.
TzsCustomHelper* defaultPropertyOf(TzsScript& script, TzsClassVariable* cls)
{
    // Walks up the ancestor chain by name. It stops when a class is not found, when the chain
    // ends, or after 64 levels, so an ancestor cycle cannot hang the test.
    for (int depth = 0; cls && depth < 64; ++depth) {
        // The nearest class that has a default property wins, so a class's own default hides one
        // from an ancestor.
        if (cls->DefaultProperty)
            return cls->DefaultProperty;
        // An empty Ancestor marks the root and ends the walk.
        cls = cls->Ancestor.isEmpty() ? nullptr : script.FindClass(cls->Ancestor);
    }
    // Reached when no class in the chain has a default property. A Default member then fails,
    // since the helper it found cannot equal null.
    return nullptr;
}

// What is wrong with one member of the notation above, or nothing.
QString memberFault(TzsScript& script, TzsClassVariable* cls, QString member)
{
    // For "-Name", the fault is that the member exists. For example, TIniFile must not answer to
    // Clear, GetStrings or SetStrings.
    if (member.startsWith(u'-'))
        return cls->Find(member.mid(1)) ? QStringLiteral(" is there") : QString();
    // A bare name, with no suffix, is expected to be a property.
    enum Kind { Property, Method, Indexed, Default, Event } kind = Property;
    // Each suffix is chopped before the lookup, so "Items[]!" is looked up as "Items" and
    // "OnClick^" as "OnClick".
    if (member.endsWith(QLatin1String("[]!")))
        kind = Default, member.chop(3);
    else if (member.endsWith(QLatin1String("[]")))
        kind = Indexed, member.chop(2);
    else if (member.endsWith(QLatin1String("()")))
        kind = Method, member.chop(2);
    else if (member.endsWith(u'^'))
        kind = Event, member.chop(1);
    // A missing member is reported before any kind check, so a member never gets two faults.
    TzsCustomHelper* found = cls->Find(member);
    if (!found)
        return QStringLiteral(" is missing");
    // Shared by the method, indexed and default cases. Plain methods and indexed properties are
    // both method helpers, told apart by IndexMethod.
    auto* method = dynamic_cast<TzsMethodHelper*>(found);
    switch (kind) {
    case Property:
        if (!dynamic_cast<TzsPropertyHelper*>(found))
            return QStringLiteral(" is no property");
        break;
    case Method:
        // A method helper with IndexMethod set is an indexed property, not a callable method.
        if (!method || method->IndexMethod)
            return QStringLiteral(" is no method");
        // Create must be a constructor, and no other name may be one. For example, "Free()" found
        // with Kind fvtConstructor fails, and so does "Create()" found as an ordinary method.
        if ((member == u"Create") != (found->Kind == fvtConstructor))
            return QStringLiteral(" is no constructor");
        break;
    case Indexed:
    case Default:
        // Indexed and default members must both be method helpers flagged IndexMethod.
        if (!method || !method->IndexMethod)
            return QStringLiteral(" is no indexed property");
        // Compared by pointer with the first default property found up the ancestor chain. The
        // member must be that very helper, not just one of the same name.
        if (kind == Default && defaultPropertyOf(script, cls) != found)
            return QStringLiteral(" is not the default property");
        break;
    case Event:
        // Events are their own helper type; a property of the same name would not pass.
        if (!dynamic_cast<TzsEventHelper*>(found))
            return QStringLiteral(" is no event");
        break;
    }
    // An object member is usable only when its class is known.
    if (found->Kind == fvtClass && !script.FindClass(found->DeclaredType))
        return QStringLiteral(": unknown class ") + found->DeclaredType;
    // An empty string means no fault; the caller adds only non-empty results.
    return {};
}

// Collects one text line per fault over [first, last). The caller can then compare the joined text
// with "" and see every fault at once instead of stopping at the first.
QStringList classFaults(TzsScript& script, const Published* first, const Published* last)
{
    QStringList faults;
    for (const Published* p = first; p != last; ++p) {
        const QString name = QString::fromLatin1(p->cls);
        // A missing class skips its members, since there is no class to look them up in.
        TzsClassVariable* cls = script.FindClass(name);
        if (!cls) {
            faults << name + QStringLiteral(" is missing");
            continue;
        }
        // Catches a class found under a different spelling from the one listed.
        if (cls->Name != name)
            faults << name + QStringLiteral(" is named ") + cls->Name;
        // The ancestor's case is ignored here; whether that ancestor resolves is checked on the
        // next line.
        if (cls->Ancestor.compare(QLatin1String(p->ancestor), Qt::CaseInsensitive) != 0)
            faults << name + QStringLiteral(" is under ") + cls->Ancestor;
        // The first test fails when one side has an ancestor and the other has none. The second
        // fails when a listed ancestor is not itself a class scripts can find. For example,
        // TObject with "" passes only if its Ancestor is empty.
        if (!p->ancestor[0] != cls->Ancestor.isEmpty() || (p->ancestor[0] && !script.FindClass(cls->Ancestor)))
            faults << name + QStringLiteral(": unknown ancestor ") + cls->Ancestor;
        // Each fault is prefixed "Class.member" so the message names where it arose.
        for (const QString& member : QString::fromLatin1(p->members).split(u' ', Qt::SkipEmptyParts))
            if (const QString fault = memberFault(script, cls, member); !fault.isEmpty())
                faults << name + u'.' + member + fault;
    }
    return faults;
}

// The engine fixture, plus the dialog-control and dot-matrix units started before any test looks
// at the script's items.
struct AllUnits : enginetest::Fixture {
    AllUnits()
    {
        // A function-local static is initialised once per process. The units are started by the
        // first fixture only, and later fixtures skip the calls.
        static const bool units = [] {
            // Started before the dot-matrix unit; the test keeps this order.
            zd::startDialogControlsUnit();
            // Together with the dialog controls, this adds the classes listed with the report
            // module, such as TzdDMPPage and the dialog controls.
            zd::startDotMatrixUnit();
            // The value only gives the static something to hold; the lambda runs for its calls.
            return true;
        }();
        (void)units;
    }
};

// Members are built in declaration order. units must come before report, which takes its host, and
// report before script, which refers into it.
class ReportScriptItems : public ::testing::Test {
protected:
    // Built first for each test, so the units are started before the report exists.
    AllUnits units;
    // A fresh report per test, on the fixture's host.
    TzdReport report{&units.host};
    // A reference, valid only while report lives, which is the whole test.
    TzsScript& script = *report.Script();
};

// Each module's list is checked on its own. A failure in one does not hide the other's faults.
TEST_F(ReportScriptItems, EveryClassAndMemberTheAdaptersPublishIsReachable)
{
    // An empty joined string means no faults; otherwise every fault appears on its own line in the
    // failure message.
    EXPECT_EQ(classFaults(script, std::begin(kPlatform), std::end(kPlatform)).join(u'\n').toStdString(), "");
    // The report module's list, including the classes the dialog and dot-matrix units add.
    EXPECT_EQ(classFaults(script, std::begin(kReport), std::end(kReport)).join(u'\n').toStdString(), "");
}

TEST_F(ReportScriptItems, EveryConstantHasItsTypeAndValue)
{
    // A copy, so the generated key-code names can be appended without touching the table.
    std::vector<Constant> all(std::begin(kConstants), std::end(kConstants));
    // Holds the storage for the generated names. It is filled in full before any pointer into it
    // is taken and outlives all, so the names in all stay valid.
    std::vector<QByteArray> rangeNames;
    for (const KeyRange& r : kKeyRanges)
        for (int i = r.first; i <= r.last; ++i)
            rangeNames.push_back(QByteArray(r.prefix) + QByteArray::number(i));
    // Walks rangeNames in the same order as the first pass, so name and value line up.
    size_t n = 0;
    for (const KeyRange& r : kKeyRanges)
        for (int i = r.first; i <= r.last; ++i)
            all.push_back({rangeNames[n++].constData(), "Integer", double(r.firstValue + i - r.first)});
    for (const Constant& c : all) {
        SCOPED_TRACE(c.name);
        // Missing constants stop this constant's checks at once through ASSERT_NE, with the name
        // shown by SCOPED_TRACE.
        TzsCustomVariable* item = script.Find(QString::fromLatin1(c.name));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->DeclaredType.toStdString(), c.type);
        // Every constant must be read-only to scripts.
        EXPECT_TRUE(item->ReadOnly);
        const plat::Variant v = item->GetValue();
        // The tolerance lets 3.77953 and 37.7953 match as doubles while still telling apart any
        // two listed whole values.
        EXPECT_NEAR(v.toDouble(), c.value, 1e-9);
        // Integer-typed constants, plus zd1in (96) and zd1CharY (17) from kIntegerHeld, must be
        // ordinal. Fractional Extended ones such as zd01cm (3.77953) must not be.
        const bool integer = std::strcmp(c.type, "Integer") == 0 ||
                             std::any_of(std::begin(kIntegerHeld), std::end(kIntegerHeld),
                                         [&](const char* n) { return std::strcmp(n, c.name) == 0; });
        // The value's kind is checked as well as its number, so 96 held as a float would fail
        // here.
        EXPECT_EQ(plat::VarIsOrdinal(v), integer) << "held as an integer";
    }
    // The key codes begin at VK_RBUTTON; a VK_LBUTTON item must not exist.
    EXPECT_EQ(script.Find(QStringLiteral("VK_LBUTTON")), nullptr);
}

TEST_F(ReportScriptItems, EveryEnumerationAndSetNamesItsValues)
{
    // SCOPED_TRACE names the type in any failure inside the loop.
    for (const Enumeration& e : kEnumerations) {
        SCOPED_TRACE(e.type);
        const QString type = QString::fromLatin1(e.type);
        TzsCustomVariable* t = script.Find(type);
        ASSERT_NE(t, nullptr);
        // The type's own item must be an enumeration, not just any item of that name.
        EXPECT_EQ(t->Kind, fvtEnum);
        const QStringList names = splitNames(e.names);
        for (int i = 0; i < names.size(); ++i) {
            // A missing name stops this type's checks with the name in the message.
            TzsCustomVariable* v = script.Find(names[i]);
            ASSERT_NE(v, nullptr) << names[i].toStdString();
            // The value's DeclaredType must be the enumeration's name, which ties each name to a
            // single type.
            EXPECT_EQ(v->DeclaredType, type) << names[i].toStdString();
            // Position gives the value. In TFontStyles, fsStrikeout at index 3 must be 1 << 3 = 8;
            // in TFontPitch, fpFixed at index 2 must be 2.
            EXPECT_EQ(v->GetValue().toInteger(), e.set ? 1 << i : i) << names[i].toStdString();
        }
    }
    // These types must be integers to scripts (Kind fvtInt), not enumerations.
    for (const char* name : kIntegerTypes) {
        TzsCustomVariable* t = script.Find(QString::fromLatin1(name));
        ASSERT_NE(t, nullptr) << name;
        EXPECT_EQ(t->Kind, fvtInt) << name;
    }
}

TEST_F(ReportScriptItems, EveryFunctionHasItsPrototypeAndCategoryAndTheObjectsTheirClass)
{
    // Each prototype names the function, and that method must carry both the text and the
    // category.
    for (const Function& f : kFunctions) {
        const QString prototype = QString::fromLatin1(f.prototype);
        // For "function IIF(Expr: ...", section(' ', 1) keeps everything from "IIF(Expr:" on, and
        // section('(', 0, 0) cuts that to "IIF".
        const QString name = prototype.section(u' ', 1).section(u'(', 0, 0);
        // An item that is not a method gives null here and fails the assert.
        auto* m = dynamic_cast<TzsMethodHelper*>(script.Find(name));
        ASSERT_NE(m, nullptr) << f.prototype;
        // Exact text equality, so a default such as "Band: Variant = 0" must match as written.
        EXPECT_EQ(m->Syntax, prototype);
        EXPECT_EQ(m->Category.toStdString(), f.category) << f.prototype;
    }
    for (const Object& o : kObjects) {
        // Looked up by its plain name, as a script would use it.
        TzsCustomVariable* item = script.Find(QString::fromLatin1(o.name));
        ASSERT_NE(item, nullptr) << o.name;
        // The declared class must match exactly, as a string.
        EXPECT_EQ(item->DeclaredType.toStdString(), o.cls);
        // The item's value must resolve to an object; a declared but empty object fails.
        EXPECT_NE(zs::objectOf(item->GetValue()), nullptr) << o.name;
    }
}

// Values of the platform's types that the lists leave out of scripts.
const char* const kValuesLeftOut[] = {"alCustom", "poMainFormCenter", "poOwnerFormCenter", "rfDontEdit",
                                      "fsAltDot", "fsSquare", "bcGS1Code128"};

// Beyond the lists: a published property of any registered class that is
// an enumeration or a set has a type whose values scripts can name, with
// the platform's names and values; a class-typed one a class scripts know.
TEST_F(ReportScriptItems, EveryPublishedPropertyHasATypeScriptsKnow)
{
    // Faults from every class are gathered so that one comparison reports them all.
    QStringList faults;
    // Goes over every item the script knows; only class items are checked.
    for (int i = 0; i < script.GetCount(); ++i) {
        auto* cls = dynamic_cast<TzsClassVariable*>(script.GetItem(i));
        if (!cls)
            continue;
        // The class's published properties, read from the platform's type information rather than
        // from the script's member lists.
        for (const plat::TPropInfo* prop : cls->ClassRef->SortedProperties()) {
            // The "Class.Property" prefix of any fault for this property.
            const QString where = cls->Name + u'.' + prop->Name();
            const plat::TTypeInfo* type = prop->PropType();
            // A class-typed property is checked only for its class being known to scripts, then
            // left.
            if (prop->Kind() == plat::tkClass) {
                // A property with no class type gives no fault.
                if (type->ClassType() && !script.FindClass(type->ClassType()->ClassName()))
                    faults << where + QStringLiteral(": class ") + type->ClassType()->ClassName();
                continue;
            }
            // For a set, the element names come from its component type, while the name looked up
            // below stays the set type's own.
            const bool set = prop->Kind() == plat::tkSet;
            if (set)
                type = type->CompType();
            // Only enumerations and sets go on. Boolean enumerations are skipped, so Boolean
            // values are not expected as script items.
            if ((prop->Kind() != plat::tkEnumeration && !set) || type->IsBoolean())
                continue;
            // Taken from the element type, in declaration order, which fixes each expected value.
            const std::vector<QString>& names = type->EnumNames();
            // The property's declared type must be a script item: for a set, the set type itself
            // rather than its element type.
            if (!script.Find(prop->PropType()->Name())) {
                faults << where + QStringLiteral(": type ") + prop->PropType()->Name();
                continue;
            }
            // Each element's position gives its value, as in the list test: 1 << n for sets and n
            // otherwise.
            for (size_t n = 0; n < names.size(); ++n) {
                // Values in kValuesLeftOut are skipped and need not exist in scripts.
                if (std::any_of(std::begin(kValuesLeftOut), std::end(kValuesLeftOut),
                                [&](const char* left) { return names[n] == QLatin1String(left); }))
                    continue;
                TzsCustomVariable* v = script.Find(names[n]);
                // For example, the third element (n = 2) of a set must be 4, and of an enumeration
                // 2.
                const int expected = set ? 1 << n : int(n);
                // Fails both when the name is missing and when it holds another value, such as a
                // name declared first by a different type.
                if (!v || v->GetValue().toInteger() != expected)
                    faults << where + QStringLiteral(": value ") + names[n];
            }
        }
    }
    // Each fault line appears once in the message even when the same line is produced again.
    faults.removeDuplicates();
    // An empty string means every published enumeration, set and class type is usable from
    // scripts.
    EXPECT_EQ(faults.join(u'\n').toStdString(), "");
}

} // namespace
