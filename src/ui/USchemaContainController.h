/*
 * Declares the import-type part of the many-table destination and the container that joins it to
 * the schema part. A package holds the controls found in a form. The view reads and writes the
 * checked radio button's caption. A TDestBatchDBController copies that caption to and from a
 * QString it borrows. TSchemaContainController owns both sub-controllers and gives them their
 * parts of the options and the package.
 */
#pragma once

#include "ui/UTableDestController.h"

class QGroupBox;
class TSchemaContainOptions;

// The import type of every table: a group of three radio buttons.
class TDestBatchDBUIPackage : public TPartUIPackage
{
public:
    QString ClassName() const override { return QStringLiteral("TDestBatchDBUIPackage"); }
    void BindForm(QWidget *form) override;
    // Null until BindForm finds the group.
    QGroupBox *rgConvertType = nullptr;
};

class TSchemaContainUIPackage : public TPartUIPackage
{
public:
    QString ClassName() const override { return QStringLiteral("TSchemaContainUIPackage"); }
    void BindForm(QWidget *form) override;
    // Both parts are bound to the container's form in the container's BindForm.
    TDestSchemaUIPackage Schema;
    TDestBatchDBUIPackage BatchDB;
};

class TDestBatchDBView : public TDataConvertView
{
    Q_OBJECT
public:
    explicit TDestBatchDBView(TDestBatchDBUIPackage &package);
    QString ConvertType() const;
    void SetConvertType(const QString &text);

private:
    // Borrowed. The package must outlive the view.
    TDestBatchDBUIPackage &FPackage;
};

class TDestBatchDBController : public TDataConvertController
{
public:
    QString ClassName() const override { return QStringLiteral("TDestBatchDBController"); }
    void SetLoadType(QString *loadType) { FLoadType = loadType; }
    void InitUI() override;
    void LoadOptionsToView() override;
    void SaveViewToOptions() override;

private:
    // Points into the options, which own the string. It stays null until SetLoadType is called,
    // and Load and Save need it set.
    QString *FLoadType = nullptr;
};

// The schema of a many-table conversion with its tables, and the import type.
class TSchemaContainController : public TDataConvertController
{
public:
    TSchemaContainController();
    QString ClassName() const override { return QStringLiteral("TSchemaContainController"); }
    void SetOptions(TDataConvertModel *options) override;
    void InitUIForSubControllers() override;
    // The sub-controller at index 0. BatchDBController is the one at index 1.
    TDestSchemaController &SchemaController() const;
    TDestBatchDBController &BatchDBController() const;
};
