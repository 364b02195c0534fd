/*
 * A many-item destination set whose persisted state lives entirely in its container. Saving,
 * loading and comparison are passed to the container. Making an item current asks the container to
 * point the destination options at that item, then reruns their AfterLoad.
 */
#include "session/UNItemDestSetOptions.h"

#include "session/UDestOptions.h"
#include "session/UDestSetContainOptions.h"

TNItemDestSetOptions::TNItemDestSetOptions(const QString &itemType, std::unique_ptr<TDestOptions> destOptions,
                                           std::unique_ptr<TDestSetContainOptions> container)
    : TDestSetOptions(itemType + QStringLiteral("Set"), std::move(destOptions)), FItemType(itemType),
      FContainer(std::move(container))
{
}

TNItemDestSetOptions::~TNItemDestSetOptions() = default;

void TNItemDestSetOptions::Save(const QString &fileName, const QString &section) const
{
    FContainer->Save(fileName, section);
}

void TNItemDestSetOptions::Load(const QString &fileName, const QString &section)
{
    FContainer->Load(fileName, section);
}

bool TNItemDestSetOptions::IsSame(const TDataConvertModel &other) const
{
    auto *o = dynamic_cast<const TNItemDestSetOptions *>(&other);
    return o && FContainer->IsSame(*o->FContainer);
}

void TNItemDestSetOptions::SetDestItem(const QString &, const QString &itemName)
{
    FContainer->PointDestAt(DestOptions(), itemName);
    // AfterLoad runs after repointing, so the destination options are refreshed for the new item.
    DestOptions().AfterLoad();
}

QString TNItemDestSetOptions::GetDestSetText() const { return FContainer->GetContainerDescription(); }
