#include "session/UFieldsMapStringTranslator.h"

#include "parsing/UConvertError.h"

#include "session/UDestOptions.h"
#include "platform/UExceptions.h"
#include "session/USourceOptions.h"

namespace {
QString BoolText(bool value) { return value ? QStringLiteral("-1") : QStringLiteral("0"); }
} // namespace

bool TFieldsMapStringTranslator::TextToBool(const QString &text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const qlonglong number = t.toLongLong(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(text));
    return number != 0;
}

QString TFieldsMapStringTranslator::FieldMapToText() const
{
    QStringList entries;
    for (int column = 0; column < FSource.OriginColumns.size(); ++column) {
        const QString &name = FSource.OriginColumns[column];
        // The destination field of a selected column stands at the column's
        // place in the selection.
        const int field = FSource.SelectedColumns.indexOf(column);
        if (field < 0) {
            entries << QStringList({QStringLiteral("0"), name, QString(), QString(), QStringLiteral("0")}).join(u';');
            continue;
        }
        entries << QStringList({QStringLiteral("-1"), name, FDest.FieldName(field), FDest.FieldFormat(field),
                                BoolText(FDest.FieldFlag(field))})
                       .join(u';');
    }
    return entries.join(u'|');
}

void TFieldsMapStringTranslator::ApplyFieldMapText(const QString &text)
{
    FSource.ClearSelection();
    FDest.ClearFields();
    if (text.isEmpty())
        return;
    const QStringList entries = text.split(u'|');
    for (int k = 0; k < entries.size(); ++k) {
        const QStringList fields = entries[k].split(u';');
        const bool include = TextToBool(fields.value(0));
        TDestItemInfo info;
        info.FieldName = fields.value(2);
        info.Format = fields.value(3);
        info.Flag = fields.size() > 4 && TextToBool(fields[4]);
        if (!include)
            continue;
        FSource.SelectColumn(k, fields.value(1));
        FDest.AddField(info);
    }
}
