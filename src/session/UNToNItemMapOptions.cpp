/*
 * Owns the many-to-many item list and its two column objects, which receive pointers to that list
 * at construction and so share it. ConfigOne maps an included index to a list position and selects
 * the matching source item. It then resolves the destination name, deriving one for "To Be
 * Created", records it, makes it the current destination and applies the field map.
 * AfterConvertOne lets the destination column finish the item. AfterLoad rejects an included entry
 * whose source is not among the chosen items.
 */
#include "session/UNToNItemMapOptions.h"

#include "session/UDestSetOptions.h"
#include "platform/UExceptions.h"
#include "session/UItemMapDestColumnOptions.h"
#include "session/UItemMapSourceColumnOptions.h"
#include "platform/ULog.h"
#include "session/UNItemSourceSetOptions.h"

#include <algorithm>

TNToNItemMapOptions::TNToNItemMapOptions(std::unique_ptr<TItemMapSourceColumnOptions> sourceColumn,
                                         std::unique_ptr<TItemMapDestColumnOptions> destColumn)
    : FSourceColumn(std::move(sourceColumn)), FDestColumn(std::move(destColumn))
{
    // Both columns hold a pointer to FItems, a member of this object, so they must not be used
    // after it is destroyed.
    FSourceColumn->SetItems(&FItems);
    FDestColumn->SetItems(&FItems);
}

TNToNItemMapOptions::~TNToNItemMapOptions() = default;

void TNToNItemMapOptions::Save(const QString &fileName, const QString &section) const
{
    FSourceColumn->Save(fileName, section);
    FDestColumn->Save(fileName, section);
}

void TNToNItemMapOptions::Load(const QString &fileName, const QString &section)
{
    FSourceColumn->Load(fileName, section);
    FDestColumn->Load(fileName, section);
}

bool TNToNItemMapOptions::IsSame(const TDataConvertModel &other) const
{
    auto *o = dynamic_cast<const TNToNItemMapOptions *>(&other);
    // The source column is not compared separately, because its data is FItems itself.
    return o && FItems == o->FItems && FDestColumn->IsSame(*o->FDestColumn);
}

void TNToNItemMapOptions::AfterLoad()
{
    // Without a many-item source set there is nothing to check names against, so the check is
    // skipped.
    auto *sourceSet = dynamic_cast<TNItemSourceSetOptions *>(SourceSet());
    if (!sourceSet)
        return;
    for (const TItemMapItem &item : FItems)
        if (item.Include && sourceSet->IndexOfItem(item.SourceItem) < 0)
            RaiseUnknownSourceItem(item.SourceItem);
}

void TNToNItemMapOptions::RaiseUnknownSourceItem(const QString &name) const
{
    auto *sourceSet = dynamic_cast<TNItemSourceSetOptions *>(SourceSet());
    throw EInvalidSession(QStringLiteral("The session's item map names \"%1\", which is not among its chosen "
                                         "source items (\"SelectedItems\"): %2.")
                              .arg(name, sourceSet ? sourceSet->GetItems().join(QStringLiteral(", ")) : QString()));
}

void TNToNItemMapOptions::SetSourceSet(TSourceSetOptions *sourceSet)
{
    TItemMapOptions::SetSourceSet(sourceSet);
    FDestColumn->SetSourceSet(sourceSet);
}

void TNToNItemMapOptions::SetDestSet(TDestSetOptions *destSet)
{
    TItemMapOptions::SetDestSet(destSet);
    FDestColumn->SetDestSet(destSet);
}

int TNToNItemMapOptions::ItemCount() const
{
    // Only included entries are counted, so the indices passed to ConfigOne range over included
    // items alone.
    return static_cast<int>(std::count_if(FItems.begin(), FItems.end(), [](const TItemMapItem &i) { return i.Include; }));
}

int TNToNItemMapOptions::GetOriginIndex(int index) const
{
    int included = 0;
    // With Include flags true, false, true, index 0 gives list position 0 and index 1 gives
    // position 2.
    for (size_t k = 0; k < FItems.size(); ++k) {
        if (!FItems[k].Include)
            continue;
        if (included == index)
            return static_cast<int>(k);
        ++included;
    }
    // A negative index, or one not below ItemCount, falls through the loop to this exception.
    throw Exception(QStringLiteral("TNToNItemMapOptions.GetOriginIndex(%1)").arg(index));
}

void TNToNItemMapOptions::SetItemDest(int listIndex, const QString &destItem)
{
    FItems.at(static_cast<size_t>(listIndex)).DestItem = destItem;
}

void TNToNItemMapOptions::ConfigOne(int index)
{
    const int k = GetOriginIndex(index);
    const QString source = FItems[static_cast<size_t>(k)].SourceItem;
    // k is a list position, not the included index; it is used both for the destination name and
    // for SetItemDest.
    QString dest = FDestColumn->GetItemDestName(k);

    auto *sourceSet = dynamic_cast<TNItemSourceSetOptions *>(SourceSet());
    if (!sourceSet)
        throw Exception(QStringLiteral("TNToNItemMapOptions.ConfigOne needs a many-item source set"));
    const int sourceIndex = sourceSet->IndexOfItem(source);
    if (sourceIndex < 0)
        RaiseUnknownSourceItem(source);
    // sourceIndex is a position in the source set's own item list, which can differ from k.
    sourceSet->SelectItem(sourceIndex);

    // "To Be Created" is matched ignoring case and replaced by the name the source set derives
    // from the source item.
    if (dest.compare(ToBeCreatedText(), Qt::CaseInsensitive) == 0)
        dest = sourceSet->DeriveDestName(source);
    try {
        dest = FDestColumn->ResolveDestName(dest);
    } catch (const std::exception &e) {
        // The proposed name stays; the run reports what then fails.
        GetLogger().Error(ExceptionMessage(e));
    }
    // The resolved name is written back, so the list then holds the real destination name instead
    // of "To Be Created".
    SetItemDest(k, dest);
    // The container name is passed empty; TNItemDestSetOptions::SetDestItem ignores it.
    DestSet()->SetDestItem(QString(), dest);
    // The field map is applied last, once both the source and the destination point at the new
    // item.
    FDestColumn->ApplyItemFieldMap(source);
}

void TNToNItemMapOptions::AfterConvertOne(int) { FDestColumn->FinishItem(); }
