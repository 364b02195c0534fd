#pragma once

#include "ui/UDataConvertController.h"
#include "ui/UUIPackage.h"

#include <memory>

class TNItemSourceSetOptions;
class TSourceOptions;
class TSourceSetOptions;

// The controller of one source item's page (a collection, a query).
class TSourceController : public TDataConvertController
{
public:
    QString ClassName() const override { return QStringLiteral("TSourceController"); }
    const QString &SetType() const { return FSetType; }
    void SetSetType(const QString &setType) { FSetType = setType; }

private:
    QString FSetType = QStringLiteral("SetType1To1");
};

// The controller of a session's source set.
class TSourceSetController : public TDataConvertController
{
public:
    QString ClassName() const override { return QStringLiteral("TSourceSetController"); }
    void SetOptions(TDataConvertModel *options) override;
    TSourceSetOptions *SourceSet() const { return FSourceSet; }

private:
    TSourceSetOptions *FSourceSet = nullptr;
};

// One source item: the source type's controller is its only part, and its
// change is the set's change.
class T1ItemSourceSetController : public TSourceSetController
{
public:
    QString ClassName() const override { return QStringLiteral("T1ItemSourceSetController"); }
    void SetOptions(TDataConvertModel *options) override;
    void InitUIForSubControllers() override;
    TDataConvertController &SourceController() const { return *SubControllers().front(); }
};

// Many source items: the choice controller of the item type is its part.
class TNItemSourceSetController : public TSourceSetController
{
public:
    QString ClassName() const override { return QStringLiteral("TNItemSourceSetController"); }
    void SetOptions(TDataConvertModel *options) override;
    void InitUIForSubControllers() override;
    TDataConvertController &ChoiceController() const { return *SubControllers().front(); }
};

// The package of a many-item source: the item type's choice package.
class TNItemSourceSetUIPackage : public TPartUIPackage
{
public:
    TNItemSourceSetUIPackage();
    ~TNItemSourceSetUIPackage() override;
    QString ClassName() const override { return QStringLiteral("TNItemSourceSetUIPackage"); }
    void BindForm(QWidget *form) override;
    // The choice package of the item type; made on first use.
    TPartUIPackage &ChoicePackage(const QString &itemType);
    TPartUIPackage *ChoicePackage() const { return FChoice.get(); }

private:
    std::unique_ptr<TPartUIPackage> FChoice;
};
