#pragma once

#include "session/UDestSetOptions.h"

class TDestSetContainOptions;

// The destination of a many-to-many session: a container (the schema,
// owned) whose items become the current destination one after another.
class TNItemDestSetOptions : public TDestSetOptions
{
public:
    // itemType: the destination type without "Set".
    TNItemDestSetOptions(const QString &itemType, std::unique_ptr<TDestOptions> destOptions,
                         std::unique_ptr<TDestSetContainOptions> container);
    ~TNItemDestSetOptions() override;

    QString ClassName() const override { return QStringLiteral("TNItemDestSetOptions"); }

    void Save(const QString &fileName, const QString &section) const override;
    void Load(const QString &fileName, const QString &section) override;
    bool IsSame(const TDataConvertModel &other) const override;

    void SetDestItem(const QString &containerName, const QString &itemName) override;
    QString GetDestSetText() const override;

    const QString &ItemType() const { return FItemType; }
    TDestSetContainOptions &Container() const { return *FContainer; }

private:
    QString FItemType;
    std::unique_ptr<TDestSetContainOptions> FContainer;
};
