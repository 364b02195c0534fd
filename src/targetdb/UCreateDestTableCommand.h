#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class TDBObjectFactory;
class TTableCreator;
struct TTableInfo;

// Creates a destination table without a dialog, from a list of field name =
// column type, as a many-to-many run does for a collection whose table does
// not exist yet.
class TCreateDestTableCommand
{
public:
    explicit TCreateDestTableCommand(TDBObjectFactory *factory);
    ~TCreateDestTableCommand();

    // The normalized name the table was created under.
    QString CreateFromFieldTypes(const QString &schema, const QString &tableName, const QStringList &fieldTypes);
    // Runs the index statements of the last table created.
    void CreateIndexes();

private:
    TDBObjectFactory *FFactory;
    std::unique_ptr<TTableCreator> FCreator;
    std::unique_ptr<TTableInfo> FInfo;
};
