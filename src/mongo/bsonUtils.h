#pragma once

#include "mongo/bsonDoc.h"

#include <QString>

// JSON text (with the MongoDB shell's unquoted keys, ISODate and new Date)
// could not be read into a document.
class EJsonDecodeException : public Exception
{
public:
    using Exception::Exception;
};

// A document holds a value JSON cannot show.
class EJsonEncodeException : public Exception
{
public:
    using Exception::Exception;
};

// Reads a JSON object into doc; members already in doc are replaced, and an
// object member whose key already holds a document is merged into it.
// Numbers are read with "." whatever the user's locale.
void JsonToBson(const QString &text, const IBSONDocumentPtr &doc);
IBSONDocumentPtr JsonToBson(const QString &text);

// Compact JSON of a document, members in the document's order.
QString BsonToJson(const IBSONDocumentPtr &doc);
// "[" + the JSON of each document in a variant array, joined by "," + "]".
QString DocumentArrayToJson(const TVariant &documents);

// How values without a variant kind of their own are shown, in canonical
// Extended JSON: {"$numberDecimal":"0.1"}, {"$timestamp":{"t":1,"i":2}},
// {"$minKey":1}, {"$maxKey":1}, {"$undefined":true},
// {"$dbPointer":{"$ref":"ns","$id":{"$oid":"..."}}},
// {"$code":"...","$scope":{...}} and {"$binary":{"base64":"...","subType":"05"}}.
QString BsonRawValueJson(const TBSONRawValue &value);
// The text of such a value in a column: a Decimal128 as its exact decimal
// text ("0.1", "1E+6144", "-0", "NaN"), a timestamp as the shell shows it
// (Timestamp(1700000000, 7)), anything else as its Extended JSON.
QString BsonRawValueText(const TBSONRawValue &value);
// The decimal text of the 16 bytes of a BSON Decimal128, as MongoDB's
// Extended JSON writes it.
QString Decimal128Text(const char *bytes);
// A regular expression ("/^ab.*c$/i") or JavaScript code (the code) as a
// column shows them: the text without its type marker. Other texts are
// returned as they are.
QString MarkedStringText(const QString &text);

// A date as a column and Extended JSON show it: "yyyy-mm-ddThh:nn:ss.zzz",
// the year at least four digits with its sign ("10000-01-01...",
// "-001-12-31..."), appended to out.
void AppendIsoDateTimeText(QString &out, double date);

// The date of a shell ISODate("yyyy-mm-ddThh:nn:ss.zzzZ") text; an offset
// such as +05:00 is applied, so the date is the UTC one. EConvertError when
// the date parts are not numbers.
double ParseIsoDateText(const QString &text);
// The date of a shell new Date(year, month, day) argument text ("2020, 1, 2").
double ParseNewDateText(const QString &text);
