#pragma once

#include "ui/UDataConvertController.h"
#include "ui/UDataConvertView.h"
#include "ui/UUIPackage.h"

#include <memory>

class QComboBox;
class QPushButton;
class QTableWidget;
class TConvertSession;
class TFieldMapUIPackage;
class TMapFieldsDlg;
class TNToNItemMapOptions;
class TTableFieldMapController;
class TTableItemMapDestColumnOptions;

class TItemMapUIPackage : public TPartUIPackage
{
public:
    QString ClassName() const override { return QStringLiteral("TItemMapUIPackage"); }
    void BindForm(QWidget *form) override;

    QTableWidget *grdTables = nullptr;
    QPushButton *btnSelectAll = nullptr;
    QPushButton *btnSelectNone = nullptr;
};

// The item map of the kinds that have none.
class TNullItemMapUIPackage : public TPartUIPackage
{
public:
    QString ClassName() const override { return QStringLiteral("TNullItemMapUIPackage"); }
};

// "Map Fields" for one item: its own field-map controller over the dialog.
class TFieldsMapper
{
public:
    TFieldsMapper();
    ~TFieldsMapper();
    TMapFieldsDlg &Dialog() const { return *FDialog; }
    TTableFieldMapController &Controller() const { return *FController; }
    // Shows the dialog over the item's stored text (or a fresh automatic
    // match when there is none); true on OK.
    bool Edit(const QString &storedText);

private:
    std::unique_ptr<TMapFieldsDlg> FDialog;
    std::unique_ptr<TFieldMapUIPackage> FPackage;
    std::unique_ptr<TTableFieldMapController> FController;
};

// The grid: Include (hidden for MongoDB), Source Item with its "..." query
// button, Destination Item, Fields, and the hidden Result and Rows.
class TItemMapView : public TDataConvertView
{
    Q_OBJECT
public:
    enum Column { colInclude, colSource, colDest, colFields, colResult, colRows };

    explicit TItemMapView(TItemMapUIPackage &package);

    void SetSourceItems(const QStringList &items);
    void SetDestItems(const QStringList &items);
    const QStringList &DestItems() const { return FDestItems; }
    int RowCount() const;
    QString SourceItem(int row) const;
    QString DestItem(int row) const;
    bool Included(int row) const;
    void SetIncluded(int row, bool on);
    // Selects by name (case ignored); an unlisted name selects "To Be Created".
    void SelectDest(int row, const QString &name);
    void SelectRow(int row);
    QComboBox *DestCombo(int row) const;

    std::function<void(int row)> OnFieldsClick;
    std::function<void(int row)> OnQueryClick;
    std::function<void(int row)> OnDestChosen;

private:
    TItemMapUIPackage &FPackage;
    QStringList FDestItems;
};

// Many collections into many tables: each chosen collection is paired with
// a table of the schema (or "To Be Created"), and each pair keeps its own
// field map.
class TNToNItemMapController : public TDataConvertController
{
public:
    TNToNItemMapController();
    ~TNToNItemMapController() override;

    QString ClassName() const override { return QStringLiteral("TNToNItemMapController"); }
    void SetOptions(TDataConvertModel *options) override;
    void SetSession(TConvertSession *session) override { FSession = session; }
    void InitUI() override;
    void LoadOptionsToView() override;
    void SaveViewToOptions() override;
    bool Validate() override;
    void SourceChanged() override;
    void DestChanged() override;
    void AfterConvert() override;

    void AutoMatchItems();
    // The automatic field map of every row with a real table.
    void MapAllFields();
    void EditFields(int row);
    TItemMapView &ItemMapView() const { return static_cast<TItemMapView &>(*View()); }
    TFieldsMapper &FieldsMapper() const { return *FMapper; }

    // The name a collection is looked up under: cut like a file name.
    static QString ItemLookupName(const QString &sourceItem);

private:
    void FillSourceItems();
    void FillDestItems();
    QString SchemaName() const;
    bool IsRealTable(const QString &dest) const;
    // Points the session's current source and destination at the row's pair.
    void PointAt(int row);
    QString AutoFieldMapText(int row);
    TTableItemMapDestColumnOptions &DestColumn() const;

    TNToNItemMapOptions *FItemMap = nullptr;
    TConvertSession *FSession = nullptr;
    std::unique_ptr<TFieldsMapper> FMapper;
};
