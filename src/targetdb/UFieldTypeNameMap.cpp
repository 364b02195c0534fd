/*
 * Turns data-access field type names into column type names for one target database kind. The
 * constructor fills one table per kind. SelectKind points FSelected at one of those tables, and
 * Map normalises a name and looks it up there. SelectKind must run before Map yields anything
 * other than the string override. That override comes from a setting that DefaultFieldTypeSetting
 * reads once for the whole process.
 */
#include "targetdb/UFieldTypeNameMap.h"
#include "targetdb/UDBKinds.h"

#include "platform/UAppPaths.h"
#include "targetdb/UDBLogonOption.h"
#include "platform/UExceptions.h"
#include "platform/UIniFile.h"

QString DefaultFieldTypeSetting()
{
    // A function-local static initialised by the lambda runs only on the first call, so a later
    // change to config.ini is not seen until the program restarts.
    static const QString setting = [] {
        // Any Exception raised while opening or reading the file counts as no setting.
        try {
            const TIniFile config(AppPaths::AppDataFolder() + QStringLiteral("config.ini"));
            // Trimmed, so a value of only spaces counts as empty and leaves the table's string row
            // in use.
            return config.ReadString(QStringLiteral("DBImport"), QStringLiteral("DefaultFieldType"), QString()).trimmed();
        } catch (const Exception &) {
            return QString();
        }
    }();
    return setting;
}

TFieldTypeNameMap::TFieldTypeNameMap()
{
    // Outer keys are lower-case kinds, matching SelectKind's lower-cased lookup. Inner keys are
    // Map's normalised names, e.g. "ftWideString" becomes "widestring", which maps to
    // "nvarchar2(255)".
    FTables.insert(QStringLiteral("oracle"), {
                                                 {"integer", "number"},
                                                 {"largeint", "number"},
                                                 {"bytes", "blob"},
                                                 {"boolean", "number(1)"},
                                                 {"string", "varchar2(255)"},
                                                 {"datetime", "date"},
                                                 {"date", "date"},
                                                 {"time", "date"},
                                                 {"float", "number"},
                                                 {"blob", "blob"},
                                                 {"widestring", "nvarchar2(255)"},
                                                 {"memo", "clob"},
                                                 {"unknown", "varchar2(255)"},
                                                 {"timestamp", "timestamp"},
                                             });
    FTables.insert(QStringLiteral("postgres"), {
                                                   {"integer", "bigint"},
                                                   {"largeint", "bigint"},
                                                   {"bytes", "bytea"},
                                                   {"boolean", "boolean"},
                                                   {"string", "varchar(255)"},
                                                   {"datetime", "timestamp"},
                                                   {"date", "date"},
                                                   {"time", "time"},
                                                   {"float", "numeric"},
                                                   {"blob", "bytea"},
                                                   {"widestring", "varchar(255)"},
                                                   {"memo", "text"},
                                                   {"unknown", "varchar(255)"},
                                                   {"timestamp", "timestamp"},
                                               });
}

void TFieldTypeNameMap::SelectKind(const QString &kind)
{
    // The kind goes through NormalizeDBKind and then lower-case, so the lookup ignores case; an
    // unlisted kind leaves FSelected null.
    auto it = FTables.constFind(NormalizeDBKind(kind).toLower());
    // The pointer refers to a value inside FTables, which only the constructor fills.
    FSelected = it == FTables.constEnd() ? nullptr : &it.value();
}

QString TFieldTypeNameMap::Map(const QString &fieldTypeName) const
{
    // remove drops every "ft" in the name, not only a leading one: "ftString" becomes "string".
    const QString name = fieldTypeName.toLower().remove(QStringLiteral("ft"));
    // Only "string" takes the override, and it is checked before FSelected, so it applies even
    // when no kind is selected; "widestring" does not take it.
    if (name == QLatin1String("string")) {
        const QString override = DefaultFieldTypeSetting();
        if (!override.isEmpty())
            return override;
    }
    if (!FSelected)
        return {};
    // A name missing from the table falls back to its "unknown" row, e.g. "ftGuid" becomes "guid",
    // which maps to "varchar(255)" for postgres.
    return FSelected->value(name, FSelected->value(QStringLiteral("unknown")));
}
