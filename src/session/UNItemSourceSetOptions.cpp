/*
 * A many-item source set in which the choice object holds the items and applies one at a time,
 * while a single source options object is reused for each item. Loading reads the choice, then
 * possibly the source options, then points them at the choice's first item. SelectItem applies
 * item i, clears columns where required and takes a fresh sample. Saving and comparing cover both
 * the choice and the source options.
 */
#include "session/UNItemSourceSetOptions.h"

#include "platform/UIniFile.h"
#include "session/USourceOptions.h"
#include "session/USourceSetChoiceOptions.h"

TNItemSourceSetOptions::TNItemSourceSetOptions(const QString &itemType, const QString &setType,
                                               std::unique_ptr<TSourceOptions> sourceOptions,
                                               std::unique_ptr<TSourceSetChoiceOptions> choice)
    : TSourceSetOptions(itemType + QStringLiteral("Set"), std::move(sourceOptions)), FItemType(itemType),
      FSetType(setType), FChoice(std::move(choice))
{
    // The source options learn the set type at construction, before any load.
    SourceOptions().SetType = setType;
}

TNItemSourceSetOptions::~TNItemSourceSetOptions() = default;

void TNItemSourceSetOptions::Save(const QString &fileName, const QString &section) const
{
    FChoice->Save(fileName, section);
    SourceOptions().Save(fileName, section);
}

void TNItemSourceSetOptions::Load(const QString &fileName, const QString &section)
{
    FChoice->Load(fileName, section);
    // Many-to-many files written before the column choice existed keep the
    // default columns.
    bool loadColumns = true;
    // Only many-to-many sets are checked. The test searches the raw bytes of the whole file for
    // "MapColumns=", not just this section.
    if (IsNToN()) {
        loadColumns = ReadSettingsFileBytes(fileName).contains("MapColumns=");
    }
    if (loadColumns)
        SourceOptions().Load(fileName, section);
    // Loading always ends on the choice's first item, so the source options are usable before any
    // SelectItem call.
    SourceOptions().SetSourceItemName(FChoice->GetFirstItem());
    SourceOptions().AfterLoad();
}

bool TNItemSourceSetOptions::IsSame(const TDataConvertModel &other) const
{
    auto *o = dynamic_cast<const TNItemSourceSetOptions *>(&other);
    return o && FChoice->IsSame(*o->FChoice) && SourceOptions().IsSame(o->SourceOptions());
}

void TNItemSourceSetOptions::AfterLoad() { FChoice->AfterLoad(); }

void TNItemSourceSetOptions::SetSucceededItems(const QStringList &items) { FChoice->SetSucceededItems(items); }

void TNItemSourceSetOptions::SelectItem(int index)
{
    FChoice->ApplyItem(SourceOptions(), index);
    // In many-to-many runs without MapColumns, the previous item's column selection is dropped, so
    // each item starts with none selected.
    if (IsNToN() && !SourceOptions().MapColumns)
        SourceOptions().ClearSelection();
    SourceOptions().AfterLoad();  // a fresh sample of the new item
}

int TNItemSourceSetOptions::ItemCount() const { return FChoice->GetItemCount(); }

QString TNItemSourceSetOptions::GetSourceSetText() const { return FChoice->GetContainerName(); }

int TNItemSourceSetOptions::IndexOfItem(const QString &name) const { return FChoice->IndexOfItem(name); }

QStringList TNItemSourceSetOptions::GetItems() const { return FChoice->GetItems(); }

QString TNItemSourceSetOptions::DeriveDestName(const QString &sourceItemName) const
{
    return FChoice->DeriveDestName(sourceItemName);
}
