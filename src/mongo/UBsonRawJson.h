#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

// A document as the bytes the server sent, shown when the document classes
// cannot read it: it is what a row that cannot be converted leaves in the
// bad-row file, so it must never fail. Text that is not UTF-8 shows "?" for
// each stray byte (the reason beside the row says why); the rest is the
// document's JSON as BsonToJson writes it. Bytes whose frame is broken are
// kept whole as {"$invalidBson":"<base64>"}.
QString RawBsonToJson(QByteArrayView document);

// The names of a document's top-level fields, in their order; as far as
// the document can be read.
QStringList RawBsonKeys(QByteArrayView document);
