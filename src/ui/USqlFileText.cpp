/*
 * Reads a query file's bytes whole and decodes them by byte-order mark, else as UTF-8, else as
 * Latin-1; writes UTF-8 through QSaveFile, so the file is replaced only when the write commits.
 * Each failure raises Exception naming the file and giving the device's error text.
 */
#include "ui/USqlFileText.h"

#include "platform/UExceptions.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

QString ReadSqlFileText(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (const auto marked = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*marked, QStringConverter::Flag::ConvertInitialBom);
        QString text = decoder(bytes);
        // The decoder is told to keep the initial mark, so a leading U+FEFF is removed here.
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

void WriteSqlFileText(const QString &fileName, const QString &text)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        throw Exception(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, file.errorString()));
}
