#pragma once

#include "mongo/UMongoSourceOptions.h"

// The source of a query session: a shell find text such as
// db.orders.find({status: "A"}).limit(10), possibly over several lines.
class TMongoQuerySourceOptions : public TMongoSourceOptions
{
public:
    QString ClassName() const override { return QStringLiteral("TMongoQuerySourceOptions"); }

    QString Query;

    void SetQuery(const QString &text) { Query = text; }
    // The text before the first ".find" without a leading "db."; "data" when
    // that is empty. It names the query wherever an item name is needed.
    QString GetQueryCollectionName() const;

    // The base keys, then "Query" on one line, line breaks written "{<br>}".
    void Save(const QString &fileName, const QString &section) const override;
    void Load(const QString &fileName, const QString &section) override;
    bool IsSame(const TDataConvertModel &other) const override;

    void ConfigDataReader() override;
    // The query, cut to 80 characters and " ..." from 85 characters on.
    QString GetSourceText() const override;
    QString GetSourceItemName() const override { return GetQueryCollectionName(); }
    // The query names its own item: nothing to set.
    void SetSourceItemName(const QString &) override {}
};
