#pragma once
// The designer's button images and cursors. Every picture comes from the
// image strips of the resources store: the designer images ("DesgnButtons")
// for toolbars, menus and tool cursors, the object images ("ObjectButtons")
// for the palette. This unit only says which picture each control shows.

#include <QString>

class QCursor;
class QIcon;
class QPixmap;
struct TzdObjectItem;
struct TzdWizardItem;

namespace zd {

// Indexes into the designer images.
enum DesignerImage {
    imgNone = -1,
    imgNew = 0, imgOpen = 1, imgSave = 2, imgPreview = 3, imgNewPage = 4, imgNewDialog = 5,
    imgCopy = 6, imgPaste = 7, imgDeletePage = 8, imgPageSettings = 9, imgCut = 10, imgUndo = 11,
    imgRedo = 12, imgGroup = 13, imgUngroup = 14,
    imgBold = 15, imgItalic = 16, imgUnderline = 17, imgHighlight = 18, imgRotate = 19,
    imgTextLeft = 20, imgTextCenter = 21, imgTextRight = 22, imgFontColor = 23, imgTextBlock = 24,
    imgWordWrap = 25, imgTextTop = 26, imgTextMiddle = 27, imgTextBottom = 28,
    imgFrameEdit = 29, imgFillEdit = 30, imgFrameStyle = 31, imgFrameTop = 32, imgFrameBottom = 33,
    imgFrameLeft = 34, imgFrameRight = 35, imgFrameAll = 36, imgFrameNo = 37, imgFillColor = 38,
    imgFrameColor = 39,
    imgShowGrid = 40, imgAlignToGrid = 41, imgSetToGrid = 42, imgAlignLefts = 43, imgAlignHorzCenters = 44,
    imgAlignRights = 45, imgAlignTops = 46, imgAlignVertCenters = 47, imgAlignBottoms = 48,
    imgSpaceHorz = 49, imgSpaceVert = 50, imgCenterHorz = 51, imgCenterVert = 57, imgSameWidth = 58,
    imgSameHeight = 60,
    imgDatabase = 53, imgField = 54, imgCancel = 55, imgOk = 56, imgFont = 59, imgPosition = 62, imgSize = 63,
    imgSelectTool = 61, imgHandTool = 64, imgZoomTool = 71, imgTextTool = 75, imgFormatTool = 76,
    imgBands = 77,
    imgRunScript = 83, imgRunToCursor = 84, imgStepScript = 86, imgStopScript = 87, imgEvaluate = 90,
    imgBreakpoint = 91, imgHandGrab = 92, imgPencil = 93,
    // the editor dialogs' tool bars
    imgNewCategory = 65, imgNewVariable = 67, imgEdit = 68, imgEditList = 69, imgExpression = 70,
    imgDelete = 81, imgClear = 82, imgAggregate = 85, imgDeleteItem = 88, imgAdd = 89, imgAddWatch = 97,
    imgDeleteWatch = 98, imgAncestor = 99, imgUp = 100, imgDown = 101
};

// The designer image with its disabled copy; an empty icon for an index
// the strip lacks.
QIcon designerIcon(int Image);
// The image by the name of the control that shows it ("BoldB",
// "SelectToolB"); imgNone when the control has no image of its own.
DesignerImage designerImageOf(const QString& ControlName);
// A colour button's image with the colour bar from (1, 13) to (16, 16)
// (0x00BBGGRR colour; "no colour" leaves the bar hollow).
QIcon colorBarIcon(DesignerImage Image, quint32 Color);
// The palette picture of an object registry entry: its object image, or
// the bitmap the registering unit supplied instead of an index.
QIcon objectIcon(const TzdObjectItem& Item);
// The extra-tools button picture of a toolbar wizard.
QIcon wizardToolIcon(const TzdWizardItem& Item);
// A picture of the 32 x 32 wizard images; report templates show
// kTemplateImage.
constexpr int kTemplateImage = 5;
constexpr int kWizardImageSize = 32;
QIcon wizardIcon(int Image);
// The preview images' printer, beside the names of printers.
QIcon printerIcon();

enum DesignerCursor {
    crHand, crHandGrab, crZoom, crText, crFormatPainter, crPencil,
    crSizeNWSE, crSizeNESW, crSizeWE, crSizeNS, crSplitV, crSplitH
};
// The tools and the line pencil have cursors made from their designer
// images; text, sizing and splitting use the platform's own cursors.
QCursor designerCursor(DesignerCursor Cursor);
// The picture of a cursor made from a designer image, for checks; a null
// pixmap for the platform's cursors.
QPixmap designerCursorPixmap(DesignerCursor Cursor);

} // namespace zd
