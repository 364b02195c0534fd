/*
 * Maps each TFieldType to its "ft..." name and back through a single table, which is searched
 * linearly in both directions.
 */
#include "platform/UFieldType.h"

#include <array>
#include <utility>

namespace {

// One entry per enumerator, in enum order, each named with the enumerator's own spelling; adding a
// type means raising the count as well as adding the entry.
constexpr std::array<std::pair<TFieldType, const char *>, 35> KFieldTypeNames{{
    {ftUnknown, "ftUnknown"},
    {ftString, "ftString"},
    {ftSmallint, "ftSmallint"},
    {ftInteger, "ftInteger"},
    {ftWord, "ftWord"},
    {ftBoolean, "ftBoolean"},
    {ftFloat, "ftFloat"},
    {ftCurrency, "ftCurrency"},
    {ftBCD, "ftBCD"},
    {ftDate, "ftDate"},
    {ftTime, "ftTime"},
    {ftDateTime, "ftDateTime"},
    {ftBytes, "ftBytes"},
    {ftVarBytes, "ftVarBytes"},
    {ftAutoInc, "ftAutoInc"},
    {ftBlob, "ftBlob"},
    {ftMemo, "ftMemo"},
    {ftGraphic, "ftGraphic"},
    {ftFmtMemo, "ftFmtMemo"},
    {ftFixedChar, "ftFixedChar"},
    {ftWideString, "ftWideString"},
    {ftLargeint, "ftLargeint"},
    {ftOraBlob, "ftOraBlob"},
    {ftOraClob, "ftOraClob"},
    {ftGuid, "ftGuid"},
    {ftTimeStamp, "ftTimeStamp"},
    {ftFMTBcd, "ftFMTBcd"},
    {ftFixedWideChar, "ftFixedWideChar"},
    {ftWideMemo, "ftWideMemo"},
    {ftTimeStampOffset, "ftTimeStampOffset"},
    {ftLongWord, "ftLongWord"},
    {ftShortint, "ftShortint"},
    {ftByte, "ftByte"},
    {ftExtended, "ftExtended"},
    {ftSingle, "ftSingle"},
}};

} // namespace

QString FieldTypeName(TFieldType type)
{
    for (const auto &[value, name] : KFieldTypeNames)
        if (value == type)
            return QString::fromLatin1(name);
    // A value that is not in the table, such as an integer cast to the enum, gets "ftUnknown".
    return QStringLiteral("ftUnknown");
}

TFieldType FieldTypeFromName(const QString &name)
{
    // The comparison ignores case, so "FTDATETIME" gives ftDateTime; the first entry that matches
    // is returned.
    for (const auto &[value, text] : KFieldTypeNames)
        if (name.compare(QLatin1String(text), Qt::CaseInsensitive) == 0)
            return value;
    return ftUnknown;
}
