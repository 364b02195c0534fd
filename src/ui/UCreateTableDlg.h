#pragma once

#include <QDialog>
#include <QMap>
#include <QStringList>
#include <memory>

namespace Ui {
class TCreateTableDlg;
}

class QTableWidget;
class TDBDictionary;
class TSqlMessageForm;
class TTableCreator;
struct TTableInfo;

// Designs a table (name, schema, columns with types, defaults, NOT NULL,
// primary key, auto increment, and indexes), shows the statements the
// target's table creator would run and creates the table through it; in
// view-only mode it shows an existing table's structure.
class TCreateTableDlg : public QDialog
{
    Q_OBJECT
public:
    // Grid columns of the "Columns" page.
    enum { colName, colType, colDefault, colNotNull, colPrimaryKey, colAutoInc, colCount };
    // Grid columns of the "Indexes" page.
    enum { idxName, idxColumns, idxType, idxCount };

    explicit TCreateTableDlg(QWidget *parent = nullptr);
    ~TCreateTableDlg() override;

    void SetViewOnly(bool viewOnly);
    bool ViewOnly() const { return FViewOnly; }
    // Not owned. The type lists and the optional grid columns follow it.
    void SetTableCreator(TTableCreator *creator);
    // Not owned. selectedSchema: the schema chosen in the object tree.
    void SetDictionary(TDBDictionary *dictionary, const QString &selectedSchema = QString());
    void SelectSchema(const QString &schema);
    // The creator's form of the name.
    void SetTableName(const QString &name);
    QString GetTableName() const;

    // "name=type" entries (type may be empty: the creator's default).
    void FillFromSourceColumns(const QStringList &columns);
    void FillFromTableInfo(const TTableInfo &info);

    // The name, or a shortened one with a counter, so that no earlier row
    // than `row` has it (compared without regard to case).
    QString MakeUniqueColumnName(const QString &name, int row) const;

    // True when the form is complete; otherwise the message was shown and
    // the focus is on the offending control.
    bool ValidateForm();
    // The form as a table structure.
    void ReadTableInfo(TTableInfo &info) const;

    void ViewSql();
    void ViewForm();
    bool SqlShown() const;
    QString SqlText() const;

    void InsertColumnRow();
    void DeleteColumnRow();
    void InsertIndexRow();
    void DeleteIndexRow();

    // True after OK created the table.
    bool Created() const { return FCreated; }
    TSqlMessageForm &MessageForm() const { return *FMessageForm; }

    void accept() override;
    void reject() override;

private:
    void AddColumnRow(int at, const QString &name, const QString &type, const QString &defaultValue, bool notNull,
                      bool primaryKey, bool autoInc);
    void AddIndexRow(int at, const QString &name, const QString &columns, const QString &type);
    void FieldTypeModeChanged();
    void CellChanged(int row, int column);
    void StartContents();
    void Fail(QWidget *focus, const QString &message);
    QString Text(QTableWidget *grid, int row, int column) const;
    bool Checked(int row, int column) const;

    std::unique_ptr<Ui::TCreateTableDlg> FUi;
    TTableCreator *FCreator = nullptr;
    TDBDictionary *FDictionary = nullptr;
    QMap<QString, QString> FDetectedTypes;  // by lower-cased column name
    bool FViewOnly = false;
    bool FCreated = false;
    std::unique_ptr<TSqlMessageForm> FMessageForm;
};

// Makes TCreateTableDlg the create-table dialog of the targetdb commands
// (the wizards' "Create New Table").
void InstallCreateTableDialog();
