/*
 * Builds a conversion session from its option groups and connects the item map to the source and
 * destination sets. It keeps one reusable item pointed at the current options. Save and Load walk
 * the groups in the fixed FGroups order. Load also runs AfterLoad for each group and fills in the
 * convert type when the file has none. ConfigOne must run before each item is converted: it
 * switches the item map to the index, sets the item's batch flag and points the item again. IsSame
 * compares the groups pairwise by position.
 */
#include "session/UConvertSession.h"

#include "session/UConvertItem.h"
#include "session/UConvertMiscOptions.h"
#include "session/UConvertRowsSelectOptions.h"
#include "session/UConvertTypeOptions.h"
#include "session/UDestOptions.h"
#include "session/UDestSetOptions.h"
#include "platform/UExceptions.h"
#include "session/UItemMapOptions.h"
#include "platform/ULog.h"
#include "session/USourceOptions.h"
#include "session/USourceSetOptions.h"

#include <QFileInfo>

TConvertSession::TConvertSession(std::unique_ptr<TConvertTypeOptions> convertType,
                                 std::unique_ptr<TSourceSetOptions> sourceSet, std::unique_ptr<TDestSetOptions> destSet,
                                 std::unique_ptr<TItemMapOptions> itemMap)
    : FConvertType(std::move(convertType)), FSourceSet(std::move(sourceSet)), FDestSet(std::move(destSet)),
      FItemMap(std::move(itemMap)), FRowsSelect(std::make_unique<TConvertRowsSelectOptions>()),
      FMisc(std::make_unique<TConvertMiscOptions>())
{
    // The item map must have both sets before any ItemCount or ConfigOne call.
    FItemMap->SetSourceSet(FSourceSet.get());
    FItemMap->SetDestSet(FDestSet.get());
    // This order is both the saving order and the pairing order of IsSame, so changing it affects
    // both.
    FGroups = {FConvertType.get(), FSourceSet.get(), FDestSet.get(), FItemMap.get(), FRowsSelect.get(), FMisc.get()};
    FItem = std::make_unique<TConvertItem>();
    // Every index uses the same option objects, so the item can point at
    // them from the start; ConfigOne points it again after switching items.
    FItem->PointAt(FConvertType.get(), &FSourceSet->SourceOptions(), &FDestSet->DestOptions(), FRowsSelect.get(),
                   FMisc.get());
}

// The item refers to the groups: free it first.
TConvertSession::~TConvertSession() { FItem.reset(); }

QString TConvertSession::ShortenSourceText(const QString &text)
{
    // Example: 90 characters become the first 80 plus " ..." (84 in all). A text of 84 characters
    // stays as it is.
    return text.size() >= 85 ? text.left(80) + QStringLiteral(" ...") : text;
}

void TConvertSession::Save(const QString &fileName)
{
    // The base session saves first, then each group writes its part to Section().
    TTaskSession::Save(fileName);
    SaveToFile(fileName);
}

void TConvertSession::Load(const QString &fileName)
{
    // A file without a ConvertType is of the kind this session was made for
    // (the factory chose it by the file's extension).
    const QString madeFor = FConvertType->ConvertType;
    TTaskSession::Load(fileName);
    for (TDataConvertModel *group : FGroups) {
        group->Load(fileName, Section());
        group->AfterLoad();
    }
    // Fallback order: the file's value first, then the kind this session was made for, then the
    // kind matching the extension.
    if (FConvertType->ConvertType.isEmpty())
        FConvertType->ConvertType = madeFor;
    if (FConvertType->ConvertType.isEmpty()) {
        // A leading dot is added to match kind.Extension: "a.xyz" gives ".xyz".
        const QString ext = u'.' + QFileInfo(fileName).suffix();
        // The loop never stops early, so when several kinds share an extension the last match
        // wins.
        for (const TSessionKind &kind : SessionKinds())
            if (kind.Extension.compare(ext, Qt::CaseInsensitive) == 0)
                FConvertType->ConvertType = kind.ConvertType;
    }
}

bool TConvertSession::IsSame(const TTaskSession &other) const
{
    auto *o = dynamic_cast<const TConvertSession *>(&other);
    // A session of another class, or one with a different number of groups, is never the same.
    if (!o || o->FGroups.size() != FGroups.size())
        return false;
    for (size_t i = 0; i < FGroups.size(); ++i)
        if (!FGroups[i]->IsSame(*o->FGroups[i]))
            return false;
    return true;
}

void TConvertSession::SaveToFile(const QString &fileName)
{
    // Writes only the groups, without the base-session data that Save adds first.
    for (TDataConvertModel *group : FGroups)
        group->Save(fileName, Section());
}

bool TConvertSession::IsEmpty() const
{
    // A session with a file name never counts as empty.
    if (!FileName().isEmpty())
        return false;
    // No destination text or no item means empty for any kind.
    if (FDestSet->GetDestSetText().isEmpty() || ItemCount() == 0)
        return true;
    // A table destination's text names the connection before any table is
    // chosen: a wizard closed before its table was chosen has nothing to save.
    return !FConvertType->IsManyToMany() && FDestSet->DestOptions().GetDestItemName().trimmed().isEmpty();
}

std::unique_ptr<TTaskSession> TConvertSession::CreateEmptyCopy() const
{
    // SetSessionMaker must have been called before this.
    if (!FSessionMaker)
        throw Exception(QStringLiteral("TConvertSession.CreateEmptyCopy: no session object factory"));
    // The copy receives only a clone of the convert type. No other option carries over.
    return FSessionMaker(FConvertType->Clone());
}

QString TConvertSession::GetDescription() const
{
    // Only the source text is shortened. The destination text is shown in full.
    return QStringLiteral("From : ") + ShortenSourceText(FSourceSet->GetSourceSetText()) + QStringLiteral("\r\nTo : ") +
           FDestSet->GetDestSetText();
}

int TConvertSession::ItemCount() const { return FItemMap->ItemCount(); }

void TConvertSession::ConfigOne(int index)
{
    // The item map switches first, so the options read below belong to the new index.
    FItemMap->ConfigOne(index);
    for (TDataConvertModel *group : FGroups)
        GetLogger().Debug(group->GetDescription());
    // Recomputed at each switch, so Prepare sees whether the session has more than one item.
    FItem->IsBatch = ItemCount() > 1;
    FItem->PointAt(FConvertType.get(), &FSourceSet->SourceOptions(), &FDestSet->DestOptions(), FRowsSelect.get(),
                   FMisc.get());
}

bool TConvertSession::CanConvertCurrent() const { return FItem->CanConvert(); }

// Passed to the item map with the same index given to ConfigOne.
void TConvertSession::AfterConvertOne(int index) { FItemMap->AfterConvertOne(index); }

QString TConvertSession::GetSourceItemText() const { return FSourceSet->SourceOptions().GetSourceItemName(); }

QString TConvertSession::GetDestItemText() const { return FDestSet->DestOptions().GetDestItemName(); }
