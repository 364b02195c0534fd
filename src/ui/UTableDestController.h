/*
 * Declares the widget packages, views and controllers for picking one destination table. The
 * schema part has a schema drop-down and can also have a table list. The table part has a table
 * drop-down, load type and update key. Each package holds widget pointers that BindForm finds on a
 * form, and each view keeps a reference to its package. Each controller reaches its view through
 * View() with a static_cast, so InitUI must first install a view of the matching type.
 * TTableDestController pairs a schema sub-controller with a table sub-controller, and
 * TTableDestUIPackage carries the two matching sub-packages.
 */
#pragma once

#include "ui/UDataConvertView.h"
#include "ui/UDestSetController.h"

class QComboBox;
class QLabel;
class QTableWidget;
class QToolButton;
class TTableDestOptions;
struct TDestSchemaOptions;
struct TDestTableOptions;

class TDestSchemaUIPackage : public TPartUIPackage
{
public:
    QString ClassName() const override { return QStringLiteral("TDestSchemaUIPackage"); }
    void BindForm(QWidget *form) override;

    QLabel *lblDestSchema = nullptr;
    QComboBox *cbbDestSchema = nullptr;
    QTableWidget *grdTableList = nullptr;  // optional
};

class TDestTableUIPackage : public TPartUIPackage
{
public:
    QString ClassName() const override { return QStringLiteral("TDestTableUIPackage"); }
    void BindForm(QWidget *form) override;

    QComboBox *cbbDestTable = nullptr;
    QToolButton *btnNewTable = nullptr;
    QToolButton *btnRefreshTables = nullptr;
    QComboBox *cbbLoadType = nullptr;
    QLabel *lblUpdateKey = nullptr;
    QComboBox *cbbUpdateKey = nullptr;
};

class TTableDestUIPackage : public TPartUIPackage
{
public:
    QString ClassName() const override { return QStringLiteral("TTableDestUIPackage"); }
    void BindForm(QWidget *form) override;
    // The sub-packages are held by value, so their widget pointers live exactly as long as this
    // package.
    TDestSchemaUIPackage Schema;
    TDestTableUIPackage Table;
};

// The schema drop-down (shown for server databases) and, on the
// many-table page, the list of the schema's tables.
class TDestSchemaView : public TDataConvertView
{
    Q_OBJECT
public:
    explicit TDestSchemaView(TDestSchemaUIPackage &package);
    QString Schema() const;
    // Selects the schema; the first one when it is not listed.
    void SelectSchema(const QString &name);
    void FillTableList();

private:
    // A reference, so the package must outlive the view.
    TDestSchemaUIPackage &FPackage;
};

class TDestSchemaController : public TDataConvertController
{
public:
    QString ClassName() const override { return QStringLiteral("TDestSchemaController"); }
    void SetSchemaOptions(TDestSchemaOptions *options) { FSchema = options; }
    void InitUI() override;
    void LoadOptionsToView() override;
    void SaveViewToOptions() override;
    // Valid only once InitUI has set a TDestSchemaView as the view; with any other view type the
    // static_cast is undefined behaviour.
    TDestSchemaView &SchemaView() const { return static_cast<TDestSchemaView &>(*View()); }

private:
    // Null until SetSchemaOptions is called; this class never deletes it.
    TDestSchemaOptions *FSchema = nullptr;
};

class TDestTableView : public TDataConvertView
{
    Q_OBJECT
public:
    explicit TDestTableView(TDestTableUIPackage &package);

    QString Schema() const { return FSchema; }
    void SetSchema(const QString &schema);
    QString Table() const;
    bool SelectTable(const QString &name);
    void RefreshTables();
    void FillUpdateKeys();
    void ShowUpdateKey();
    // "Create New Table" for the source's sample.
    void CreateNewTable();
    void SetSourceOptions(class TSourceOptions *source) { FSource = source; }
    bool Validate() override;

private:
    void FillTables();

    TDestTableUIPackage &FPackage;
    // Stored by SetSchema; Schema() returns it as stored, without reading any widget.
    QString FSchema;
    // Null until SetSourceOptions is called.
    class TSourceOptions *FSource = nullptr;
};

class TDestTableController : public TDataConvertController
{
public:
    QString ClassName() const override { return QStringLiteral("TDestTableController"); }
    void SetTableOptions(TDestTableOptions *options) { FTable = options; }
    void InitUI() override;
    void LoadOptionsToView() override;
    void SaveViewToOptions() override;
    // Like SchemaView, this needs InitUI to have installed a TDestTableView first.
    TDestTableView &TableView() const { return static_cast<TDestTableView &>(*View()); }

private:
    // Null until SetTableOptions is called; this class never deletes it.
    TDestTableOptions *FTable = nullptr;
};

// One destination table: schema, then table.
class TTableDestController : public TDestController
{
public:
    TTableDestController();
    QString ClassName() const override { return QStringLiteral("TTableDestController"); }
    void SetOptions(TDataConvertModel *options) override;
    void SetSourceOptions(TSourceOptions *source) override;
    void InitUIForSubControllers() override;
    void SourceChanged() override;
    void ShowData() override;

    TDestSchemaController &SchemaController() const;
    TDestTableController &TableController() const;

private:
    TTableDestOptions *FDest = nullptr;
};
