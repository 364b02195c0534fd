/*
 * Keeps a file writer's field names and type names, and its file name, in which #-placeholders are
 * replaced by the current local date and time when the name is set.
 */
#include "engine/UFileWriter.h"

#include <QDateTime>
#include <QSet>

QString TFileWriter::GetDesc() const { return QStringLiteral("To File: ") + FResolvedFileName; }

void TFileWriter::SetFields(const QStringList &names, const QStringList &typeNames)
{
    FFieldNames = names;
    FFieldTypeNames = typeNames;
}

bool TFileWriter::IsNumericField(int index) const
{
    static const QSet<QString> numeric = {
        QStringLiteral("smallint"), QStringLiteral("integer"), QStringLiteral("word"),    QStringLiteral("largeint"),
        QStringLiteral("int64"),    QStringLiteral("shortint"), QStringLiteral("byte"),   QStringLiteral("longword"),
        QStringLiteral("float"),    QStringLiteral("single"),   QStringLiteral("double"), QStringLiteral("extended"),
        QStringLiteral("currency"), QStringLiteral("bcd"),      QStringLiteral("fmtbcd")};
    // Type names match regardless of case; an index past the list gives an empty name, which is
    // not numeric.
    return numeric.contains(FFieldTypeNames.value(index).toLower());
}

void TFileWriter::SetFileName(const QString &fileName)
{
    FFileName = fileName;
    // The name is resolved once, at SetFileName, so the time used is the moment of setting;
    // FFileName keeps the unresolved form.
    FResolvedFileName = fileName.contains(u'#') ? ResolvePlaceholders(fileName) : fileName;
}

QString TFileWriter::ResolvePlaceholders(const QString &fileName)
{
    const QDateTime now = QDateTime::currentDateTime();
    static const std::pair<const char *, const char *> parts[] = {
        {"#yyyy#", "yyyy"}, {"#mm#", "MM"}, {"#dd#", "dd"}, {"#hh#", "hh"}, {"#mi#", "mm"}, {"#ss#", "ss"}};
    QString result = fileName;
    // Each placeholder is replaced wherever it occurs, regardless of case; #mi# gives minutes and
    // #mm# months, e.g. "#hh##mi#.csv" set at 09:05 gives "0905.csv".
    for (const auto &[placeholder, format] : parts)
        result.replace(QLatin1String(placeholder), now.toString(QLatin1String(format)), Qt::CaseInsensitive);
    return result;
}
