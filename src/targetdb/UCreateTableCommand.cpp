/*
 * Opens the create-table dialog through one process-wide factory that the window application
 * installs, filling a request with schema, table and suggested columns plus the dictionary and
 * creator; the dialog is made on first use and kept, and the created table's name is read back
 * from it.
 */
#include "targetdb/UCreateTableCommand.h"

#include "platform/UExceptions.h"
#include "targetdb/UTableCreateHelper.h"
#include "targetdb/UTableCreator.h"

#include <utility>

namespace {

TCreateTableDialogFactory &DialogFactory()
{
    static TCreateTableDialogFactory factory;
    return factory;
}

} // namespace

void SetCreateTableDialogFactory(TCreateTableDialogFactory factory) { DialogFactory() = std::move(factory); }

TCreateTableCommand::TCreateTableCommand(TDBDictionary *dictionary, TTableCreateHelper *helper, TTableCreator *creator)
    : FDictionary(dictionary), FHelper(helper), FCreator(creator)
{
}

TCreateTableCommand::~TCreateTableCommand() = default;

QStringList TCreateTableCommand::SuggestedColumns() const
{
    // A non-empty helper result is used as it stands, without renaming.
    if (!FHelper->Result.isEmpty())
        return FHelper->Result;
    // Plain names: every column needs a name of its own and takes the
    // default type.
    QStringList names;
    for (int i = 0; i < FHelper->FieldNames.size(); ++i) {
        QString name = FHelper->FieldNames[i].trimmed();
        if (name.isEmpty())
            name = QStringLiteral("Field_") + QString::number(i + 1);
        // Duplicates, ignoring case, get the first free suffix: names ["", "Id", "id", "Id"]
        // become Field_1, Id, id_2, Id_3.
        if (names.contains(name, Qt::CaseInsensitive)) {
            int n = 2;
            while (names.contains(name + u'_' + QString::number(n), Qt::CaseInsensitive))
                ++n;
            name += u'_' + QString::number(n);
        }
        names << name;
    }
    QStringList columns;
    for (const QString &name : names)
        columns << name + u'=' + FCreator->DefaultType();
    return columns;
}

bool TCreateTableCommand::ShowForNewTable()
{
    TCreateTableRequest request;
    request.SchemaName = FHelper->SchemaName;
    request.TableName = FHelper->TableName;
    request.Columns = SuggestedColumns();
    return Show(std::move(request));
}

bool TCreateTableCommand::ShowForTableInfo(const TTableInfo &info)
{
    TCreateTableRequest request;
    request.SchemaName = FHelper->SchemaName;
    request.TableInfo = &info;
    return Show(std::move(request));
}

bool TCreateTableCommand::Show(TCreateTableRequest request)
{
    // One dialog per command, reused by later calls; without an installed factory an error is
    // raised instead.
    if (!FDialog) {
        if (!DialogFactory())
            throw Exception(QStringLiteral("Creating a table asks for the create-table dialog, which only the window "
                                           "application has."));
        FDialog = DialogFactory()();
    }
    // Set last, so these always come from the command whatever the request held.
    request.Dictionary = FDictionary;
    request.Creator = FCreator;
    return FDialog->ShowModal(request);
}

// Empty until Show has made a dialog.
QString TCreateTableCommand::GetCreatedTableName() const { return FDialog ? FDialog->TableName() : QString(); }
