#pragma once
// The program's data file of a given number of records, as the data file
// and label sheet benchmarks read it: made once per machine in
// $TMPDIR/sorvamet-bench/.

#include "ClientDataSet.h"
#include "CodePage.h"
#include "DataPacket.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>

#include <cstdlib>
#include <vector>

namespace benchrecords {

inline QString benchFolder()
{
    const QString dir = QDir::tempPath() + QStringLiteral("/sorvamet-bench");
    QDir().mkpath(dir);
    return dir;
}

// A data file of the program's table with Count records: a code and four
// texts each, Czech letters and escapes among them. Made once per machine,
// written a slice of records at a time.
inline QString recordFile(int Count)
{
    const QString path = benchFolder() + QStringLiteral("/records-%1.xml").arg(Count);
    if (QFileInfo::exists(path))
        return path;
    const std::vector<plat::TFieldDef> defs = plat::TClientDataSet::RecordTableDefs();
    const QByteArray empty =
        plat::WriteDataPacket(defs, 0, [](int, int) { return QStringView(); }, qint64(Count) + 1);
    const qsizetype rows = empty.indexOf("</ROWDATA>");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        std::abort();
    file.write(empty.left(rows));
    QString slice;
    for (int i = 1; i <= Count; ++i) {
        slice += QStringLiteral("<ROW id=\"%1\" kod=\"859%2\" pole1=\"%3\" pole2=\"%4\" pole3=\"%5\" pole4=\"%6\"/>")
                     .arg(i)
                     .arg(i * 7, 10, 10, QChar(u'0'))
                     .arg(plat::EscapePacketText(QStringLiteral("Šroub M%1 × 40").arg(i % 40)),
                          plat::EscapePacketText(QStringLiteral("Žluťoučký kůň %1").arg(i)),
                          plat::EscapePacketText(QStringLiteral("A<B&C")),
                          plat::EscapePacketText(QStringLiteral("Sklad %1").arg(i % 13)));
        if (i % 10000 == 0 || i == Count) {
            file.write(plat::unicodeToCp1250(slice));
            slice.clear();
        }
    }
    file.write(empty.mid(rows));
    if (!file.commit())
        std::abort();
    return path;
}

} // namespace benchrecords
