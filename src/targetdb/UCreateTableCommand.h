#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TDBDictionary;
class TTableCreateHelper;
class TTableCreator;
struct TTableInfo;

// What the create-table dialog is opened with.
struct TCreateTableRequest
{
    TDBDictionary *Dictionary = nullptr;  // borrowed: the target's tables and schemas
    TTableCreator *Creator = nullptr;     // borrowed: builds and runs the statements
    QString SchemaName;
    QString TableName;                    // suggested; empty for a new, empty table
    QStringList Columns;                  // suggested "name=column type" entries
    const TTableInfo *TableInfo = nullptr;  // a table to start from, when given
};

// The create-table dialog as the core sees it. The window application
// supplies the real one; the command line has none.
class ICreateTableDialog
{
public:
    virtual ~ICreateTableDialog() = default;
    // Shows the dialog modally; true when the user created a table.
    virtual bool ShowModal(const TCreateTableRequest &request) = 0;
    // The name of the table the dialog created.
    virtual QString TableName() const = 0;
};

using TCreateTableDialogFactory = std::function<std::unique_ptr<ICreateTableDialog>()>;
// Installed by the window application; without it a dialog-driven creation
// raises an error.
void SetCreateTableDialogFactory(TCreateTableDialogFactory factory);

// Opens the create-table dialog with suggested columns: the mapped types of
// a source, or plain names given the creator's default type.
class TCreateTableCommand
{
public:
    // None of the three is owned.
    TCreateTableCommand(TDBDictionary *dictionary, TTableCreateHelper *helper, TTableCreator *creator);
    ~TCreateTableCommand();

    bool ShowForNewTable();
    bool ShowForTableInfo(const TTableInfo &info);
    QString GetCreatedTableName() const;

    // The columns ShowForNewTable suggests.
    QStringList SuggestedColumns() const;

private:
    bool Show(TCreateTableRequest request);

    TDBDictionary *FDictionary;
    TTableCreateHelper *FHelper;
    TTableCreator *FCreator;
    std::unique_ptr<ICreateTableDialog> FDialog;
};
