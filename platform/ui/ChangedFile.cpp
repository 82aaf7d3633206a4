/*
 * Asks before a save would overwrite a file changed since its recorded stamp, and maps the button
 * the user picks to a TOverwriteChoice.
 */
#include "ChangedFile.h"

#include "Files.h"
#include "Services.h"

namespace plat {

TOverwriteChoice AskOverwriteChanged(const QString& fileName, const FileStamp& stamp)
{
    if (!FileChangedSince(fileName, stamp))
        return TOverwriteChoice::Overwrite;
    // The order of the buttons is the order of the choices.
    const QStringList buttons{QString::fromUtf8("&Přepsat"), QString::fromUtf8("&Uložit jako..."),
                              QString::fromUtf8("&Zrušit")};
    // The index of the third button, the one that writes nothing.
    constexpr int kCancel = 2;
    const QString text = QString::fromUtf8("Soubor „%1“ byl od načtení nebo posledního uložení změněn jiným "
                                           "programem.\r\nPřepsáním se jeho změny ztratí. Chcete jej přesto "
                                           "přepsat?")
                             .arg(fileName);
    switch (Services().ChoiceBox(text, QString::fromUtf8("Varování"), MB_ICONWARNING, buttons, kCancel, kCancel)) {
    case 0: return TOverwriteChoice::Overwrite;
    case 1: return TOverwriteChoice::SaveAs;
    // Any answer other than 0 or 1, the cancel button included, maps to Cancel.
    default: return TOverwriteChoice::Cancel;
    }
}

} // namespace plat
