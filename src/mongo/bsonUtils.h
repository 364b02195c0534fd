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

// The date of a shell ISODate("yyyy-mm-ddThh:nn:ss.zzzZ") text; any zone
// offset is ignored. EConvertError when the date parts are not numbers.
double ParseIsoDateText(const QString &text);
// The date of a shell new Date(year, month, day) argument text ("2020, 1, 2").
double ParseNewDateText(const QString &text);
