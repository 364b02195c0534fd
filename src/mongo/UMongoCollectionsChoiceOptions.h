#pragma once

#include "session/USourceSetChoiceOptions.h"

#include <memory>

class TSourceItemsOptions;

// The collections chosen for a many-collection session, all of the
// connected database.
class TMongoCollectionsChoiceOptions : public TSourceSetChoiceOptions
{
public:
    TMongoCollectionsChoiceOptions();
    ~TMongoCollectionsChoiceOptions() override;

    QString ClassName() const override { return QStringLiteral("TMongoCollectionsChoiceOptions"); }

    TSourceItemsOptions &SourceItems() const { return *FItems; }

    void Save(const QString &fileName, const QString &section) const override;
    void Load(const QString &fileName, const QString &section) override;
    bool IsSame(const TDataConvertModel &other) const override;

    QString GetFirstItem() const override;
    int GetItemCount() const override;
    // The collection at index becomes the (TMongoCollectionSourceOptions)
    // source's collection.
    void ApplyItem(TSourceOptions &sourceOptions, int index) override;
    int IndexOfItem(const QString &name) const override;
    QStringList GetItems() const override;
    // The database of the process-wide MongoDB connection.
    QString GetContainerName() const override;

private:
    std::unique_ptr<TSourceItemsOptions> FItems;
};
