#pragma once
// The XML data packet: the file form of the record table.
//
// Written as one line in code page 1250:
//   <?xml version="1.0" standalone="yes"?>  <DATAPACKET Version="2.0">
//   <METADATA><FIELDS><FIELD .../>...</FIELDS><PARAMS AUTOINCVALUE="n"/></METADATA>
//   <ROWDATA><ROW id="1" kod="..."/>...</ROWDATA></DATAPACKET>
// with < > & ' " CR LF TAB and backslash escaped in attribute values, and
// other control characters and characters that code page 1250 cannot hold as
// decimal character references, so nothing is lost.
//
// Read leniently: code page 1250 or UTF-8 (by the declaration or a byte-order
// mark), either quote, any spacing, comments, unknown attributes and
// elements, and rows of a change log (deleted rows dropped, modified rows
// merged into their originals). A value that is not of its field's type
// (a date field holding "x") refuses the file.

#include "ClientDataSet.h"
#include "RecordStore.h"

#include <QByteArray>
#include <QStringList>

#include <functional>

namespace plat {

struct TDataPacket {
    std::vector<TFieldDef> defs;
    TRecordStore rows;       // one text per field; empty = absent
    qint64 autoIncValue = 1; // the id the next new record receives
};

// valueAt(row, field) gives a value of row row (0 <= row < rowCount).
QByteArray WriteDataPacket(const std::vector<TFieldDef>& defs, int rowCount,
                           const std::function<QStringView(int, int)>& valueAt, qint64 autoIncValue);

// Why bytes are not a data packet that can be read.
enum class TPacketFault {
    Empty, NoRoot, TextAfterRoot, UnterminatedMarkup, NameExpected, QuotedValueExpected, UnterminatedValue,
    LessThanInValue, BadReference, UnknownEntity, NestedTooDeeply, EqualsExpected, MissingEndTag, EndTagMismatch,
    GreaterExpected, FieldWithoutName, InvalidFieldName, FieldWithoutType, FieldTwice, OtherRoot, NoFieldsElement,
    NoFields, ValueNotOfType, IdNotANumber,
    Count
};

// The message of a fault as the user reads it, in Czech: the fault's text
// with the details filling its %1, %2, ..., and, when line is above 0, the
// place: "Chybný datový soubor: chybí koncová značka FIELDS (řádek 1,
// sloupec 85)". Line and column count from 1, the column in characters.
QString PacketFaultMessage(TPacketFault fault, const QStringList& details = {}, qsizetype line = 0,
                           qsizetype column = 0);

// Reads the bytes in one pass straight into the rows. Raises EDBClient with
// PacketFaultMessage, placed where the fault is in the text, when the bytes
// are not a data packet.
TDataPacket ReadDataPacket(QByteArrayView bytes);

// The field type that a FIELD's fieldtype and SUBTYPE name.
TFieldType PacketFieldType(const QString& fieldtype, const QString& subtype);

// The attribute escapes, exposed for tests and tools.
QString EscapePacketText(QStringView text);

// Values of typed fields. The packet holds integers in decimal, Booleans as
// "TRUE"/"FALSE", numbers with a '.', dates "yyyymmdd", times "hh:nn:sszzz"
// and date-times "yyyymmddThh:nn:sszzz"; reading also takes a ',' for the
// decimal point, "yyyy-mm-dd", a blank for the 'T', a fraction of a second
// after a '.', and "1"/"0" for Booleans.

// The value of a stored text as expressions see it: Null for an empty text;
// integers, Booleans, floats, currency (money and fixed-point fields) and
// dates by the field's type; text otherwise. EConvertError for a text that
// is no value of the type.
Variant PacketValue(TFieldType type, const QString& text);
// Whether every text is a value of the type (texts, memos, binary data).
bool IsTextValued(TFieldType type);
// Whether a stored text is a value of the type (an empty text is).
bool IsPacketValue(TFieldType type, QStringView text);
// What a value of the type is, for messages ("číslo", "datum").
QString PacketValueKind(TFieldType type);
// The text to store for a text a program or a user gives: the packet's form
// or the locale's, written in the packet's form; EConvertError otherwise.
QString PacketTextOf(TFieldType type, const QString& input);
// The display text of a stored text, in the locale's forms ("True",
// the short date, the currency format).
QString PacketDisplayText(TFieldType type, const QString& text);

} // namespace plat
