#pragma once

#include <QString>
#include <memory>

class TCreateTableCommand;
class TDBObjectFactory;
class TTableCreateHelper;
class TTableCreator;

// Creates a table from the object tree: the create-table dialog opens
// empty, in the given schema.
class TNewTableCreator
{
public:
    explicit TNewTableCreator(TDBObjectFactory *factory, const QString &schema = QString());
    ~TNewTableCreator();

    // True when the dialog created a table.
    bool Execute();
    const QString &CreatedTableName() const { return FCreatedTableName; }

private:
    std::unique_ptr<TTableCreateHelper> FHelper;
    std::unique_ptr<TTableCreator> FCreator;
    std::unique_ptr<TCreateTableCommand> FCommand;
    QString FCreatedTableName;
};
