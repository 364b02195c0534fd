/*
 * The many-collection choice keeps the chosen collection names in an owned TSourceItemsOptions
 * list, and Save, Load and IsSame pass straight through to that list. A session walks the list by
 * index: GetItemCount bounds the walk, and ApplyItem writes the name at an index into a
 * TMongoCollectionSourceOptions source, so one source object is read once per chosen collection.
 * The container name does not come from the list but from the process-wide MongoDB object
 * factory's dictionary.
 */
#include "mongo/UMongoCollectionsChoiceOptions.h"

#include "mongo/UMongoCollectionSourceOptions.h"
#include "mongo/UMongoDictionary.h"
#include "mongo/UMongoObjectFactory.h"
#include "platform/URttiUtil.h"
#include "mongo/USourceItemsOptions.h"
#include "platform/UExceptions.h"

TMongoCollectionsChoiceOptions::TMongoCollectionsChoiceOptions() : FItems(std::make_unique<TSourceItemsOptions>()) {}

TMongoCollectionsChoiceOptions::~TMongoCollectionsChoiceOptions() = default;

void TMongoCollectionsChoiceOptions::Save(const QString &fileName, const QString &section) const
{
    FItems->Save(fileName, section);
}

void TMongoCollectionsChoiceOptions::Load(const QString &fileName, const QString &section)
{
    FItems->Load(fileName, section);
}

bool TMongoCollectionsChoiceOptions::IsSame(const TDataConvertModel &other) const
{
    auto *o = dynamic_cast<const TMongoCollectionsChoiceOptions *>(&other);
    // A failed cast, meaning another options class, compares unequal before either list is looked
    // at.
    return o && FItems->IsSame(*o->FItems);
}

// value(0) gives an empty string on an empty list instead of failing.
QString TMongoCollectionsChoiceOptions::GetFirstItem() const { return FItems->Items.value(0); }

int TMongoCollectionsChoiceOptions::GetItemCount() const { return int(FItems->Items.size()); }

void TMongoCollectionsChoiceOptions::ApplyItem(TSourceOptions &sourceOptions, int index)
{
    auto *collection = dynamic_cast<TMongoCollectionSourceOptions *>(&sourceOptions);
    // The cast check comes before the index check, so a wrong source class is reported whatever
    // the index.
    if (!collection)
        TRttiUtil::RaiseCastError(sourceOptions, QStringLiteral("TMongoCollectionSourceOptions"));
    // Valid indexes are 0 to size minus one; with 3 names chosen, index 3 raises EInvalidSession
    // naming 3 and 3.
    if (index < 0 || index >= FItems->Items.size())
        throw EInvalidSession(QStringLiteral("TMongoCollectionsChoiceOptions.ApplyItem(%1): the session chose %2 "
                                             "collections.")
                                  .arg(index)
                                  .arg(FItems->Items.size()));
    collection->SetCollection(FItems->Items.at(index));
}

// Exact match of the stored name; -1 when it was not chosen.
int TMongoCollectionsChoiceOptions::IndexOfItem(const QString &name) const { return int(FItems->Items.indexOf(name)); }

QStringList TMongoCollectionsChoiceOptions::GetItems() const { return FItems->Items; }

QString TMongoCollectionsChoiceOptions::GetContainerName() const
{
    const TMongoObjectFactory *factory = MongoObjectFactory();
    // Empty while no factory is set.
    return factory ? factory->GetDictionary().GetDatabaseName() : QString();
}
