#pragma once

#include <QString>

// The data-access field types. Every result column and every parameter has
// one; the dialect helpers, the type mapping and the writers reason in these
// types rather than in database type names. The names (FieldTypeName) are the
// texts sessions and logs use, for example "ftString" or "ftDateTime".
enum TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftOraBlob,
    ftOraClob,
    ftGuid,
    ftTimeStamp,
    ftFMTBcd,
    ftFixedWideChar,
    ftWideMemo,
    ftTimeStampOffset,
    ftLongWord,
    ftShortint,
    ftByte,
    ftExtended,
    ftSingle,
};

// "ftString" for ftString and so on.
QString FieldTypeName(TFieldType type);
// The type named by an "ft..." text (case-insensitive); ftUnknown for any other text.
TFieldType FieldTypeFromName(const QString &name);
