/*
 * Keeps a store of localised texts and images for the report designer. It maps case-folded keys to
 * indexes in a value list, fills that store from XML string tables and hands the script engine its
 * translated messages after each load. It also maps form classes to help pages and opens the help
 * as a local file. Button images are read lazily, once each, from gzip-compressed strips in the
 * program's resources and cut into lists. zdGetResources builds the single store on first use from
 * the built-in tables, applied in order, so a later table overrides keys set by an earlier one.
 */
#include "zdRes.h"

#include "CodePage.h"
#include "Canvas.h"
#include "Files.h"
#include "Graphics.h"
#include "Objects.h"
#include "Services.h"
#include "Streams.h"
#include "SysUtils.h"
#include "zdUtils.h"
#include "zdXML.h"
#include "zdZLib.h"
#include "zs_iinterpreter.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include <memory>

namespace {

// Pairs a class name with the page of the help that describes it.
struct HelpTopic {
    const char* className;
    const char* page;
};

// helpTopicPage searches this table, ignoring case, and the first matching class wins.
constexpr HelpTopic kHelpTopics[] = {
    {"TzdDesignerForm", "Designer.htm"},
    {"TzdOptionsEditor", "Designer_options.htm"},
    {"TzdReportEditorForm", "Report_options.htm"},
    {"TzdPageEditorForm", "Page_options.htm"},
    {"TzdCrossEditorForm", "Cross_tab_reports.htm"},
    {"TzdChartEditorForm", "Diagrams.htm"},
    {"TzdSyntaxMemo", "Script.htm"},
    {"TzdDialogPage", "Dialogue_forms.htm"},
    {"TzdDialogComponent", "Data_access_components.htm"},
    {"TzdVarEditorForm", "Variables.htm"},
    {"TzdHighlightEditorForm", "Conditional_highlighting.htm"},
    {"TzdSysMemoEditorForm", "Inserting_aggregate_function.htm"},
    {"TzdFormatEditorForm", "Values_formatting.htm"},
    {"TzdGroupEditorForm", "Report_with_groups.htm"},
    {"TzdPictureEditorForm", "Picture_object.htm"},
    {"TzdMemoEditorForm", "Text_object.htm"},
    {"TzdSQLEditorForm", "TzdADOQuery.htm"},
};

// The compiler messages of the script engine, in the order they are handed over.
constexpr const char* kScriptMessageKeys[] = {
    "SLangNotFound", "SInvalidLanguage", "SIdRedeclared",    "SUnknownType",      "SIncompatibleTypes",
    "SIdUndeclared", "SClassRequired",   "SIndexRequired",   "SStringError",      "SClassError",
    "SArrayRequired", "SVarRequired",    "SNotEnoughParams", "STooManyParams",    "SLeftCantAssigned",
    "SForError",     "SEventError",
};

// Edge of each button image and of each half of a glyph, in pixels.
constexpr int kButtonSize = 16;
constexpr int kWizardImageSize = 32;
// The glyph's see-through background (red 0, green 128, blue 128).
constexpr plat::TColor kGlyphBackground = plat::RGB(0, 128, 128);
// Qt resource path under which the program's image strips are looked up by name.
const QString kImageResourceFolder = QStringLiteral(":/images/");

// Marks where the help file ends and the page within it begins in a compound help path.
const QString kTopicSeparator = QStringLiteral("::/");
// Extension of the language files that ScanLanguageFiles lists.
const QString kLanguageExt = QStringLiteral(".zdc");
// Page opened when the help path names no page.
const QString kHelpIndexPage = QStringLiteral("index.htm");

} // namespace

// The list of languages is ready as soon as the store exists. No texts are loaded yet.
TzdResources::TzdResources()
{
    ScanLanguageFiles();
}

QString TzdResources::GetText(const QString& key) const
{
    // Lookups fold the case, so "Save" and "SAVE" are the same key.
    const auto it = m_names.constFind(plat::foldCase(key));
    // An unknown key returns the key itself, so the caller always gets a text that can be shown.
    QString text = it == m_names.constEnd() ? key : m_values.Get(it.value());
    // Only one leading '!' is removed. For example, "!Save" gives "Save" and "!!x" gives "!x".
    if (text.startsWith(u'!'))
        text.remove(0, 1);
    return text;
}

void TzdResources::SetText(const QString& key, const QByteArray& text)
{
    // The bytes are decoded with the store's current code page, which the last LoadFromStream set
    // from the CodePage attribute.
    SetWideText(key, plat::codePageToUnicode(m_codePage, text));
}

void TzdResources::SetWideText(const QString& key, const QString& text)
{
    const QString folded = plat::foldCase(key);
    const auto it = m_names.constFind(folded);
    // An existing key is overwritten in place, which keeps its index.
    if (it != m_names.constEnd()) {
        m_values.Put(it.value(), text);
        return;
    }
    // A new key gets the next free index, so m_names and m_values stay the same length and
    // aligned.
    m_names.insert(folded, m_values.Count());
    m_values.Add(text);
}

void TzdResources::LoadFromStream(plat::TStream& stream)
{
    TzdXMLDocument doc;
    doc.LoadFromStream(stream);
    const TzdXMLItem* root = doc.Root();
    // A document whose root is not named Resources loads no texts, but the script messages are
    // still refreshed below.
    if (root->Name == "Resources") {
        m_codePage = plat::StrToInt(QString::fromUtf8(root->GetAttr(QByteArrayLiteral("CodePage"))));
        for (int i = 0; i < root->Count(); ++i) {
            const TzdXMLItem* item = root->GetItem(i);
            // Items with other names are skipped, so only StrRes items add texts.
            if (item->Name != "StrRes")
                continue;
            // Texts of string tables are escaped twice over.
            const QByteArray text = zdXMLUnescape(item->GetAttr(QByteArrayLiteral("Text")));
            SetWideText(QString::fromUtf8(item->GetAttr(QByteArrayLiteral("Name"))), QString::fromUtf8(text));
        }
    }
    // Runs after each load, so the script engine always sees the latest texts.
    LocalizeScriptMessages();
}

void TzdResources::LoadFromFile(const QString& fileName)
{
    // A missing file is ignored and the store stays as it was.
    if (!plat::FileExists(fileName))
        return;
    plat::TFileStream stream(fileName, plat::fmOpenRead | plat::fmShareDenyNone);
    LoadFromStream(stream);
}

void TzdResources::LoadFromString(const QByteArray& xml)
{
    plat::TMemoryStream stream(xml);
    LoadFromStream(stream);
}

void TzdResources::LocalizeScriptMessages()
{
    // A key this store lacks would hand the engine the bare key as its text.
    for (const char* key : kScriptMessageKeys) {
        const QString name = QString::fromLatin1(key);
        // Only keys the store holds are sent to the engine. The engine keeps its own text for the
        // others.
        if (m_names.contains(plat::foldCase(name)))
            zsSetMessage(name, GetText(name));
    }
}

void TzdResources::ShowHelp(const plat::TObject* sender)
{
    // A null sender gives an empty class name, and the help opens at its index page.
    ShowHelpForClass(sender ? sender->ClassName() : QString());
}

void TzdResources::ShowHelpForClass(const QString& className)
{
    QString topic;
    if (!className.isEmpty()) {
        const QString page = zd::helpTopicPage(className);
        if (!page.isEmpty())
            topic = kTopicSeparator + page;
    }
    zdHtmlHelp(nullptr, zdGetModuleFolder() + HelpFile + topic);
}

void TzdResources::ScanLanguageFiles()
{
    m_languages.clear();
    const QDir folder(plat::ProgramFolder());
    const QStringList files =
        folder.entryList(QStringList{QStringLiteral("*") + kLanguageExt}, QDir::Files | QDir::Readable);
    for (const QString& file : files) {
        // The case is normalised before the extension is searched, so an upper-case .ZDC is found
        // too. For example, "ENGLISH.ZDC" becomes "English".
        QString name = file.toLower();
        if (!name.isEmpty())
            name[0] = name[0].toUpper();
        const qsizetype ext = name.indexOf(kLanguageExt);
        if (ext >= 0)
            name.remove(ext, kLanguageExt.size());
        m_languages.append(name);
    }
    // The list is kept sorted by the normalised names.
    m_languages.sort();
}

// ---------------------------------------------------------------------------
// Button images

const zd::ImageList& TzdResources::loadedImages(ImageStrip& strip, const char* resourceName, int size,
                                                zd::ImageList* disabled)
{
    // A list is only loaded while it is empty and no earlier attempt was made. After a Set call
    // fills it, the program's strip is no longer read.
    if (!strip.images.isEmpty() || strip.loadTried)
        return strip.images;
    strip.loadTried = true; // a strip the program lacks is not looked for again
    plat::TBitmap bitmap;
    // When the strip is missing, the list stays empty and later calls return it without searching
    // again.
    if (zd::readProgramStrip(QLatin1String(resourceName), bitmap))
        zdSplitImageStrip(bitmap, size, size, disabled, strip.images);
    return strip.images;
}

const zd::ImageList& TzdResources::GetDesignerButtonImages()
{
    return loadedImages(m_designerImages, "DesgnButtons", kButtonSize, &m_disabledImages);
}

const zd::ImageList& TzdResources::GetDisabledButtonImages()
{
    // The designer strip fills the disabled list as it is split, so it must be loaded first.
    GetDesignerButtonImages();
    return m_disabledImages;
}

const zd::ImageList& TzdResources::GetObjectButtonImages()
{
    return loadedImages(m_objectImages, "ObjectButtons", kButtonSize, nullptr);
}

const zd::ImageList& TzdResources::GetPreviewButtonImages()
{
    return loadedImages(m_previewImages, "PreviewButtons", kButtonSize, nullptr);
}

const zd::ImageList& TzdResources::GetWizardButtonImages()
{
    return loadedImages(m_wizardImages, "WizardButtons", kWizardImageSize, nullptr);
}

void TzdResources::SetDesignerButtonImages(const plat::TBitmap& strip, bool replace)
{
    // Without replace, the new images are appended after the ones already present, which moves no
    // existing index.
    if (replace) {
        m_designerImages.images.clear();
        // The disabled list is cleared together with the designer list, so indexes in both stay
        // matched.
        m_disabledImages.clear();
    }
    zdSplitImageStrip(strip, kButtonSize, kButtonSize, &m_disabledImages, m_designerImages.images);
}

void TzdResources::SetObjectButtonImages(const plat::TBitmap& strip, bool replace)
{
    if (replace)
        m_objectImages.images.clear();
    zdSplitImageStrip(strip, kButtonSize, kButtonSize, nullptr, m_objectImages.images);
}

void TzdResources::SetPreviewButtonImages(const plat::TBitmap& strip, bool replace)
{
    if (replace)
        m_previewImages.images.clear();
    zdSplitImageStrip(strip, kButtonSize, kButtonSize, nullptr, m_previewImages.images);
}

void TzdResources::SetWizardButtonImages(const plat::TBitmap& strip, bool replace)
{
    if (replace)
        m_wizardImages.images.clear();
    zdSplitImageStrip(strip, kWizardImageSize, kWizardImageSize, nullptr, m_wizardImages.images);
}

QImage TzdResources::ButtonGlyphImage(int index)
{
    // The glyph is twice a button wide: the enabled image is on the left and the disabled image on
    // the right.
    QImage glyph(2 * kButtonSize, kButtonSize, QImage::Format_RGB32);
    glyph.fill(plat::ToQColor(kGlyphBackground));
    const zd::ImageList& images = GetDesignerButtonImages();
    const zd::ImageList& disabled = GetDisabledButtonImages();
    QPainter painter(&glyph);
    // An index outside a list leaves that half filled with the background colour.
    if (index >= 0 && index < images.size())
        painter.drawImage(0, 0, images[index]);
    if (index >= 0 && index < disabled.size())
        painter.drawImage(kButtonSize, 0, disabled[index]);
    return glyph;
}

void TzdResources::SetButtonGlyph(QAbstractButton* button, int index)
{
    if (!button)
        return;
    // The halves of the glyph with its background see-through, as a
    // two-state glyph is shown.
    QImage glyph = ButtonGlyphImage(index).convertToFormat(QImage::Format_ARGB32);
    // Only pixels exactly equal to the background colour become transparent. Close shades stay
    // opaque.
    const QRgb background = plat::ToQColor(kGlyphBackground).rgb();
    for (int y = 0; y < glyph.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(glyph.scanLine(y));
        for (int x = 0; x < glyph.width(); ++x)
            if (row[x] == background)
                row[x] = 0;
    }
    QIcon icon;
    // The two halves become the icon's normal and disabled states.
    icon.addPixmap(QPixmap::fromImage(glyph.copy(0, 0, kButtonSize, kButtonSize)), QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(glyph.copy(kButtonSize, 0, kButtonSize, kButtonSize)), QIcon::Disabled);
    button->setIcon(icon);
    button->setIconSize(QSize(kButtonSize, kButtonSize));
}

TzdResources* zdGetResources()
{
    // The function-local static is built once, on the first call, and lives until the program
    // ends.
    static const std::unique_ptr<TzdResources> resources = [] {
        auto store = std::make_unique<TzdResources>();
        for (int i = 0; i < zd::kBuiltinStringTableCount; ++i) {
            const zd::BuiltinStringTable& table = zd::kBuiltinStringTables[i];
            // fromRawData does not copy the table. The parser reads it in place from the built-in
            // data.
            store->LoadFromString(QByteArray::fromRawData(reinterpret_cast<const char*>(table.data),
                                                          static_cast<qsizetype>(table.size)));
        }
        return store;
    }();
    return resources.get();
}

QString zdGetResText(int id)
{
    // A numeric id is looked up as its decimal text. An unknown id therefore returns the digits
    // themselves.
    return zdGetResources()->GetText(QString::number(id));
}

bool zdHtmlHelp(QObject* /*window*/, const QString& path)
{
    // "<folder>/Name.chm::/Page.htm" -> "<folder>/Name/Page.htm"
    QString file = path;
    QString page = kHelpIndexPage;
    // Example: "Help/Name.chm::/Page.htm" splits into the file "Help/Name.chm" and the page
    // "Page.htm". Without the separator, the page is index.htm.
    const qsizetype sep = file.indexOf(kTopicSeparator);
    if (sep >= 0) {
        page = file.mid(sep + kTopicSeparator.size());
        file.truncate(sep);
    }
    // Removing the extension turns the help file's name into the folder that holds its pages,
    // giving "Help/Name/Page.htm".
    const QString folder = plat::ChangeFileExt(file, QString());
    const QString local = plat::IncludeTrailingPathDelimiter(folder) + page;
    // Returns false without the platform services, or when the shell cannot open the page.
    return plat::HasServices() && plat::Services().ShellOpen(local);
}

namespace zd {

void loadImageStrip(const QByteArray& member, plat::TBitmap& strip)
{
    plat::TMemoryStream source(member);
    plat::TMemoryStream plain;
    QByteArray name;
    // Strips are stored gzip-compressed. The name stored in the gzip header is read but not used.
    zdGZipDecompress(source, plain, name);
    strip.LoadFromBytes(plain.bytes());
}

bool readProgramStrip(const QString& name, plat::TBitmap& strip)
{
    QFile resource(kImageResourceFolder + name);
    // Returns false when the program has no resource of that name. A strip that cannot be
    // decompressed is not caught here.
    if (!resource.open(QIODevice::ReadOnly))
        return false;
    loadImageStrip(resource.readAll(), strip);
    return true;
}

ImageList programImages(const QString& name, int width, int height)
{
    ImageList images;
    plat::TBitmap strip;
    // A missing strip gives an empty list.
    if (readProgramStrip(name, strip))
        zdSplitImageStrip(strip, width, height, nullptr, images);
    return images;
}

QString helpTopicPage(const QString& className)
{
    for (const HelpTopic& topic : kHelpTopics)
        if (plat::SameText(className, QString::fromLatin1(topic.className)))
            return QString::fromLatin1(topic.page);
    // An empty page means the help opens without a topic, at its index page.
    return {};
}

} // namespace zd
