/*
 * Writes and reads the field-map text of one item, keeping the source's selected columns and the
 * destination's field list in step. Writing walks every source column and emits either an excluded
 * entry or one carrying the destination field's name, format and flag. Reading clears both sides,
 * then re-selects each included column by its entry position and adds its field. Fields holding a
 * separator are quoted through StringListUtil.
 */
#include "session/UFieldsMapStringTranslator.h"

#include "parsing/UConvertError.h"

#include "session/UDestOptions.h"
#include "platform/UExceptions.h"
#include "session/USourceOptions.h"
#include "platform/UStringListUtil.h"

namespace {
// True is written "-1", which TextToBool reads back as a non-zero integer.
QString BoolText(bool value) { return value ? QStringLiteral("-1") : QStringLiteral("0"); }

// What separates the entries and the fields of an entry; names holding
// them are quoted.
constexpr QStringView kSeparators = u";|";

// The list is taken by value so each field can be quoted in place before joining.
QString EntryText(QStringList fields)
{
    for (QString &field : fields)
        field = StringListUtil::QuoteField(field, kSeparators);
    return fields.join(u';');
}
} // namespace

bool TFieldsMapStringTranslator::TextToBool(const QString &text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    // Any integer text counts: "2" gives true and "0" false. Blank text fails to parse and raises
    // EConvertError.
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
        // An unselected column gets an excluded entry with empty field and format and flag "0".
        if (field < 0) {
            entries << EntryText({QStringLiteral("0"), name, QString(), QString(), QStringLiteral("0")});
            continue;
        }
        entries << EntryText({QStringLiteral("-1"), name, FDest.FieldName(field), FDest.FieldFormat(field),
                              BoolText(FDest.FieldFlag(field))});
    }
    return entries.join(u'|');
}

void TFieldsMapStringTranslator::ApplyFieldMapText(const QString &text)
{
    // Both sides are cleared even for empty text, so an empty map selects no columns and leaves no
    // fields.
    FSource.ClearSelection();
    FDest.ClearFields();
    if (text.isEmpty())
        return;
    const QStringList entries = StringListUtil::SplitFields(text, u'|', kSeparators);
    for (int k = 0; k < entries.size(); ++k) {
        const QStringList fields = StringListUtil::SplitAndUnquoteFields(entries[k], u';', kSeparators);
        // Shorter entries are accepted. Missing trailing fields read as empty through value(), and
        // a missing flag is false. A missing Include, though, reaches TextToBool as empty text and
        // raises.
        if (fields.size() > 5)
            throw EInvalidSession(QStringLiteral("The field map entry \"%1\" has more than the five fields "
                                                 "include;column;field;format;flag.")
                                      .arg(entries[k]));
        const bool include = TextToBool(fields.value(0));
        TDestItemInfo info;
        info.FieldName = fields.value(2);
        info.Format = fields.value(3);
        info.Flag = fields.size() > 4 && TextToBool(fields[4]);
        // The booleans are parsed before this check, so a bad flag raises even in an excluded
        // entry.
        if (!include)
            continue;
        // The column index is the entry's position k, so the text must list every source column in
        // source order.
        FSource.SelectColumn(k, fields.value(1));
        FDest.AddField(info);
    }
}
