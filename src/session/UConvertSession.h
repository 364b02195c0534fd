#pragma once

#include "session/UTaskSession.h"

#include <functional>
#include <memory>
#include <vector>

class TConvertItem;
class TConvertMiscOptions;
class TConvertRowsSelectOptions;
class TConvertTypeOptions;
class TDataConvertModel;
class TDestSetOptions;
class TItemMapOptions;
class TSourceSetOptions;

// One configured conversion: six option groups in a fixed order (convert
// type, source set, destination set, item map, rows selection, misc) and the
// item the executor fills for each index. Created by the session object
// factory, which builds the groups that depend on the convert type.
class TConvertSession : public TTaskSession
{
public:
    // Makes a new session over convert-type options; the factory that
    // created this session, kept for CreateEmptyCopy.
    using TSessionMaker = std::function<std::unique_ptr<TConvertSession>(const TConvertTypeOptions &)>;

    TConvertSession(std::unique_ptr<TConvertTypeOptions> convertType, std::unique_ptr<TSourceSetOptions> sourceSet,
                    std::unique_ptr<TDestSetOptions> destSet, std::unique_ptr<TItemMapOptions> itemMap);
    ~TConvertSession() override;

    // The 80/85 rule: a text of 85 characters or more shows its first 80
    // followed by " ...".
    static QString ShortenSourceText(const QString &text);

    void Save(const QString &fileName) override;
    void Load(const QString &fileName) override;
    bool IsSame(const TTaskSession &other) const override;
    void SaveToFile(const QString &fileName) override;
    // True for a session without a file name that has no target, no target
    // table (the one-table kinds) or no item.
    bool IsEmpty() const override;
    std::unique_ptr<TTaskSession> CreateEmptyCopy() const override;
    QString GetDescription() const override;

    int ItemCount() const;
    // Makes item index (0-based) current and points the item at its options.
    void ConfigOne(int index);
    bool CanConvertCurrent() const;
    void AfterConvertOne(int index);
    QString GetSourceItemText() const;
    QString GetDestItemText() const;

    void SetSessionMaker(TSessionMaker maker) { FSessionMaker = std::move(maker); }

    TConvertTypeOptions &ConvertTypeOptions() const { return *FConvertType; }
    TSourceSetOptions &SourceSetOptions() const { return *FSourceSet; }
    TDestSetOptions &DestSetOptions() const { return *FDestSet; }
    TItemMapOptions &ItemMapOptions() const { return *FItemMap; }
    TConvertRowsSelectOptions &RowsSelectOptions() const { return *FRowsSelect; }
    TConvertMiscOptions &MiscOptions() const { return *FMisc; }
    TConvertItem &Item() const { return *FItem; }
    const std::vector<TDataConvertModel *> &Groups() const { return FGroups; }

private:
    // Owned groups; FGroups lists them in saving order.
    std::unique_ptr<TConvertTypeOptions> FConvertType;
    std::unique_ptr<TSourceSetOptions> FSourceSet;
    std::unique_ptr<TDestSetOptions> FDestSet;
    std::unique_ptr<TItemMapOptions> FItemMap;
    std::unique_ptr<TConvertRowsSelectOptions> FRowsSelect;
    std::unique_ptr<TConvertMiscOptions> FMisc;
    std::vector<TDataConvertModel *> FGroups;
    std::unique_ptr<TConvertItem> FItem;
    TSessionMaker FSessionMaker;
};
