#pragma once

#include <QString>
#include <memory>

class TCreateTableCommand;
class TDBObjectFactory;
class TSourceOptions;
class TTableCreateHelper;
class TTableCreator;

// Creates the destination table from a wizard's destination page: the
// source is sampled afresh, its field types are mapped for the target kind
// and offered in the create-table dialog under the source item's name.
class TDestTableCreator
{
public:
    explicit TDestTableCreator(TDBObjectFactory *factory);
    ~TDestTableCreator();

    void SetSourceOptions(TSourceOptions *source) { FSource = source; }
    void SetSchemaName(const QString &schema) { FSchemaName = schema; }
    // True when the dialog created a table.
    bool Execute();
    QString GetCreatedTableName() const;

private:
    TDBObjectFactory *FFactory;
    TSourceOptions *FSource = nullptr;
    QString FSchemaName;
    std::unique_ptr<TTableCreateHelper> FHelper;
    std::unique_ptr<TTableCreator> FCreator;
    std::unique_ptr<TCreateTableCommand> FCommand;
};
