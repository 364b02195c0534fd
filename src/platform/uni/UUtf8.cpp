/*
 * Sizes out for the worst case, encodes into it directly, then trims it to the bytes written.
 */
#include "platform/uni/UUtf8.h"

#include <QStringEncoder>

void EncodeUtf8Into(QStringView text, QByteArray &out)
{
    QStringEncoder encoder(QStringEncoder::Utf8);
    out.resize(encoder.requiredSpace(text.size()));
    char *end = encoder.appendToBuffer(out.data(), text);
    out.resize(end - out.constData());
}
