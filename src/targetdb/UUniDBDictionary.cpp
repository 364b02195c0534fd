#include "UUniDBDictionary.h"

#include "UUniConnection.h"
#include "UUniMetaData.h"

QString TUniDBDictionary::GetConnectionTitle() const
{
    const TUniConnection *c = Connection();
    if (!c)
        return {};
    QString title;
    if (!c->Username().isEmpty())
        title += c->Username() + u'@';
    if (!c->Server().isEmpty())
        title += c->Server() + u':';
    if (c->Port() > 0)
        title += QString::number(c->Port()) + u':';
    title += c->Database();
    if (title.endsWith(u':'))
        title.chop(1);
    return title;
}

QStringList TUniDBDictionary::ReadTables(const QString &schema, const QString &type)
{
    TUniMetaData meta(Connection());
    meta.SetMetaDataKind(QStringLiteral("Tables"));
    meta.SetRestriction(QStringLiteral("TABLE_CATALOG"), DatabaseName());
    meta.SetRestriction(QStringLiteral("TABLE_SCHEMA"), NormalizeName(schema));
    meta.SetRestriction(QStringLiteral("TABLE_TYPE"), type);
    const TUniMetaRows rows = meta.Open();
    QStringList names;
    for (int r = 0; r < rows.RowCount(); ++r)
        names << rows.Value(r, QStringLiteral("TABLE_NAME"));
    return names;
}

QStringList TUniDBDictionary::GetTableNames(const QString &schema) { return ReadTables(schema, QStringLiteral("TABLE")); }

QStringList TUniDBDictionary::GetViewNames(const QString &schema) { return ReadTables(schema, QStringLiteral("VIEW")); }
