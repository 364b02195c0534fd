#pragma once

#include "ui/UDataConvertController.h"
#include "ui/UUIPackage.h"

#include <memory>

class TDestSetOptions;
class TNItemDestSetOptions;
class TSourceOptions;
class TSourceSetOptions;

// The controller of one destination item's page (a table).
class TDestController : public TDataConvertController
{
public:
    QString ClassName() const override { return QStringLiteral("TDestController"); }
    // The source whose item name selects the default destination.
    virtual void SetSourceOptions(TSourceOptions *source) { FSource = source; }
    TSourceOptions *SourceOptions() const { return FSource; }
    // Shows the written data (the run page's "View").
    virtual void ShowData() {}

private:
    TSourceOptions *FSource = nullptr;
};

// The controller of a session's destination set.
class TDestSetController : public TDataConvertController, public IDestViewer
{
public:
    QString ClassName() const override { return QStringLiteral("TDestSetController"); }
    void SetOptions(TDataConvertModel *options) override;
    void SetSourceSetOptions(TSourceSetOptions *sourceSet) override { FSourceSet = sourceSet; }
    TDestSetOptions *DestSet() const { return FDestSet; }
    TSourceSetOptions *SourceSet() const { return FSourceSet; }

private:
    TDestSetOptions *FDestSet = nullptr;
    TSourceSetOptions *FSourceSet = nullptr;
};

// One destination table: the table controller is its part; the source's
// changes and "View" go to it.
class T1ItemDestSetController : public TDestSetController
{
public:
    QString ClassName() const override { return QStringLiteral("T1ItemDestSetController"); }
    void SetOptions(TDataConvertModel *options) override;
    void SetSourceSetOptions(TSourceSetOptions *sourceSet) override;
    void InitUIForSubControllers() override;
    void SourceChanged() override;
    void ViewDest() override;
    TDestController &DestController() const;
};

// Many destination tables: the container (schema) controller, and a table
// controller over the current item used only for "View".
class TNItemDestSetController : public TDestSetController
{
public:
    TNItemDestSetController();
    ~TNItemDestSetController() override;
    QString ClassName() const override { return QStringLiteral("TNItemDestSetController"); }
    void SetOptions(TDataConvertModel *options) override;
    void InitUIForSubControllers() override;
    void ViewDest() override;
    TDataConvertController &ContainController() const { return *SubControllers().front(); }

private:
    std::unique_ptr<TDestController> FViewController;
};

// The package of a many-item destination: the item type's container package.
class TNItemDestSetUIPackage : public TPartUIPackage
{
public:
    TNItemDestSetUIPackage();
    ~TNItemDestSetUIPackage() override;
    QString ClassName() const override { return QStringLiteral("TNItemDestSetUIPackage"); }
    void BindForm(QWidget *form) override;
    TPartUIPackage &ContainPackage();

private:
    std::unique_ptr<TPartUIPackage> FContain;
};
