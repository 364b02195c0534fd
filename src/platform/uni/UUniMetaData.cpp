/*
 * Runs a provider's catalogue query for one metadata kind and copies its whole result into text
 * rows. Open gets the SQL from the provider and binds restrictions by name onto its parameters. It
 * then reads every row into a TUniMetaRows whose columns are the query's field names, and
 * ColumnIndex looks those names up without regard to case.
 */
#include "platform/uni/UUniMetaData.h"

#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniError.h"
#include "platform/uni/UUniProvider.h"
#include "platform/uni/UUniQuery.h"

int TUniMetaRows::ColumnIndex(const QString &name) const
{
    for (int i = 0; i < Columns.size(); ++i)
        if (Columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TUniMetaRows::Value(int row, const QString &column) const
{
    const int index = ColumnIndex(column);
    if (index < 0)
        throw EUniError(QStringLiteral("Metadata column '%1' not found").arg(column));
    return Rows.at(row).at(index);
}

TUniMetaRows TUniMetaData::Open()
{
    if (!FConnection)
        throw EUniError(QStringLiteral("The metadata request has no connection."));
    const QString sql = FConnection->Provider().MetaDataSql(FKind);
    if (sql.isEmpty())
        throw EUniError(QStringLiteral("Unknown metadata kind \"%1\"; the kinds are Tables, Columns, Indexes and "
                                       "IndexColumns.")
                            .arg(FKind));
    TUniQuery query(FConnection);
    query.SetSQL(sql);
    // Every parameter starts as a NULL string, so a restriction that is never set binds NULL
    // rather than an unset value.
    for (int i = 0; i < query.ParamCount(); ++i)
        query.Param(i).SetNull(ftString);
    for (auto it = FRestrictions.cbegin(); it != FRestrictions.cend(); ++it) {
        // TABLE_CATALOG is skipped before the lookup, so it is accepted even without a matching
        // parameter.
        if (it.key() == u"TABLE_CATALOG")
            continue;
        TUniParam *param = query.FindParam(it.key());
        if (!param)
            throw EUniError(QStringLiteral("The metadata kind \"%1\" has no restriction \"%2\".").arg(FKind, it.key()));
        // An empty value leaves the parameter NULL, as if the restriction had not been given.
        if (!it.value().isEmpty())
            param->SetString(it.value());
    }
    query.Open();
    TUniMetaRows result;
    for (int i = 0; i < query.FieldCount(); ++i)
        result.Columns.append(query.Field(i).Name());
    while (!query.Eof()) {
        QStringList row;
        row.reserve(query.FieldCount());
        for (int i = 0; i < query.FieldCount(); ++i)
            row.append(query.Field(i).IsNull() ? QString() : query.Field(i).AsString());
        result.Rows.push_back(std::move(row));
        query.Next();
    }
    return result;
}
