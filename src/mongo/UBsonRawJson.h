#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

// A document as the bytes the server sent, in MongoDB's relaxed Extended
// JSON ({"_id": {"$oid": "..."}, "n": 1, "d": {"$numberDecimal": "1.5"}}):
// what a document that cannot be converted leaves in the bad-row file, so it
// is written from the bytes alone, without the document classes that
// refused it, and never fails. Text that is not UTF-8 shows U+FFFD for each
// stray byte (the reason beside the row says why). Bytes whose frame is
// broken are kept whole as {"$invalidBson": "<base64>"}.
QString RawBsonToJson(QByteArrayView document);

// The names of a document's top-level fields, in their order; as far as
// the document can be read.
QStringList RawBsonKeys(QByteArrayView document);
