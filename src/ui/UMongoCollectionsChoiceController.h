/*
 * Declares the UI packages, the checkbox-grid view and the two controllers used to pick source
 * collections. The outer controller owns the items controller and hands it both its nested package
 * and the options' item list.
 */
#pragma once

#include "ui/UDataConvertView.h"
#include "ui/USourceSetController.h"

class QPushButton;
class QTableWidget;
class TMongoCollectionsChoiceOptions;

// The list of source items with its Select All / Select None buttons.
class TSourceItemsUIPackage : public TPartUIPackage
{
public:
    QString ClassName() const override { return QStringLiteral("TSourceItemsUIPackage"); }
    void BindForm(QWidget *form) override;

    QTableWidget *grdItems = nullptr;  // "grdTableList", else "grdCollectionList"
    QPushButton *btnSelectAll = nullptr;
    QPushButton *btnSelectNone = nullptr;
};

class TMongoCollectionsChoiceUIPackage : public TPartUIPackage
{
public:
    QString ClassName() const override { return QStringLiteral("TMongoCollectionsChoiceUIPackage"); }
    void BindForm(QWidget *form) override;
    // Bound in the outer package's BindForm and handed to the items controller by
    // InitUIForSubControllers.
    TSourceItemsUIPackage Items;
};

class TSourceItemsView : public TDataConvertView
{
    Q_OBJECT
public:
    explicit TSourceItemsView(TSourceItemsUIPackage &package);

    void FillItems(const QStringList &names);
    void CheckAll(bool on);
    QStringList CheckedItems() const;
    // Checks exactly the rows whose name is listed (case-sensitive).
    void CheckItems(const QStringList &names);
    bool Validate() override;

private:
    // Held by reference, so the package must outlive the view.
    TSourceItemsUIPackage &FPackage;
};

class TSourceItemsController : public TDataConvertController
{
public:
    QString ClassName() const override { return QStringLiteral("TSourceItemsController"); }
    // The list is not owned; it must outlive this controller and be set before options are loaded
    // or saved.
    void SetItems(QStringList *items) { FItems = items; }
    void InitUI() override;
    void LoadOptionsToView() override;
    void SaveViewToOptions() override;
    // Casts the view that InitUI creates, so it is valid only after InitUI.
    TSourceItemsView &ItemsView() const { return static_cast<TSourceItemsView &>(*View()); }

private:
    QStringList *FItems = nullptr;
};

// The collections of the connected database, every one checked at first.
class TMongoCollectionsChoiceController : public TDataConvertController
{
public:
    TMongoCollectionsChoiceController();
    QString ClassName() const override { return QStringLiteral("TMongoCollectionsChoiceController"); }
    void SetOptions(TDataConvertModel *options) override;
    void InitUIForSubControllers() override;
    // Returns the single sub-controller added in the constructor.
    TSourceItemsController &ItemsController() const;
};
