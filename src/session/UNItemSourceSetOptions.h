#pragma once

#include "session/USourceSetOptions.h"

class TSourceSetChoiceOptions;

// The source of a many-collection session: the choice of items (owned) and
// one source options object that item i is applied to in turn.
class TNItemSourceSetOptions : public TSourceSetOptions
{
public:
    // itemType: the source type without "Set"; setType: "SetTypeNTo1" or
    // "SetTypeNToN", handed on to the source options.
    TNItemSourceSetOptions(const QString &itemType, const QString &setType,
                           std::unique_ptr<TSourceOptions> sourceOptions,
                           std::unique_ptr<TSourceSetChoiceOptions> choice);
    ~TNItemSourceSetOptions() override;

    QString ClassName() const override { return QStringLiteral("TNItemSourceSetOptions"); }

    void Save(const QString &fileName, const QString &section) const override;
    void Load(const QString &fileName, const QString &section) override;
    bool IsSame(const TDataConvertModel &other) const override;
    void AfterLoad() override;

    void SetSucceededItems(const QStringList &items) override;
    void SelectItem(int index) override;
    int ItemCount() const override;
    QString GetSourceSetText() const override;

    int IndexOfItem(const QString &name) const;
    QStringList GetItems() const;
    QString DeriveDestName(const QString &sourceItemName) const;

    const QString &ItemType() const { return FItemType; }
    const QString &SetType() const { return FSetType; }
    TSourceSetChoiceOptions &Choice() const { return *FChoice; }

private:
    bool IsNToN() const { return FSetType == QLatin1String("SetTypeNToN"); }

    QString FItemType;
    QString FSetType;
    std::unique_ptr<TSourceSetChoiceOptions> FChoice;
};
