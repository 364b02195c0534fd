#pragma once

#include "ui/UUIPackage.h"

#include <memory>

class TConvertTypeOptions;

// The packages of every part of one wizard, created for its convert type:
// source, destination, item map, field map, preview, rows, run and
// miscellaneous options. A part the convert type does not have gets a
// package without controls.
class TConvertUIPackage : public TUIPackage
{
public:
    explicit TConvertUIPackage(const TConvertTypeOptions &options);
    ~TConvertUIPackage() override;

    QString ClassName() const override { return QStringLiteral("TConvertUIPackage"); }

    TPartUIPackage &SourcePackage() const { return *FSource; }
    TPartUIPackage &DestPackage() const { return *FDest; }
    TPartUIPackage &ItemMapPackage() const { return *FItemMap; }
    TPartUIPackage &FieldMapPackage() const { return *FFieldMap; }
    TPartUIPackage &PreviewPackage() const { return *FPreview; }
    TPartUIPackage &RowsPackage() const { return *FRows; }
    TPartUIPackage &RunPackage() const { return *FRun; }
    TPartUIPackage &MiscPackage() const { return *FMisc; }

    // A part package by class name; a package of the plain part class when
    // that class is not (yet) registered.
    static std::unique_ptr<TPartUIPackage> NewPart(const QString &className);
    static std::unique_ptr<TPartUIPackage> AsPart(std::unique_ptr<TRttiObject> object);

private:
    std::unique_ptr<TPartUIPackage> FSource;
    std::unique_ptr<TPartUIPackage> FDest;
    std::unique_ptr<TPartUIPackage> FItemMap;
    std::unique_ptr<TPartUIPackage> FFieldMap;
    std::unique_ptr<TPartUIPackage> FPreview;
    std::unique_ptr<TPartUIPackage> FRows;
    std::unique_ptr<TPartUIPackage> FRun;
    std::unique_ptr<TPartUIPackage> FMisc;
};

// The packages of the many-collections-to-many-tables wizard.
class TBatchConvertUIPackage : public TConvertUIPackage
{
public:
    using TConvertUIPackage::TConvertUIPackage;
    QString ClassName() const override { return QStringLiteral("TBatchConvertUIPackage"); }
};
