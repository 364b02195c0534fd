#pragma once

#include "session/UItemMapItem.h"
#include "session/UItemMapOptions.h"

#include <memory>

class TItemMapSourceColumnOptions;
class TItemMapDestColumnOptions;

// Many collections into many tables: an explicit list pairing each included
// collection with its table, edited in two columns that share the list.
class TNToNItemMapOptions : public TItemMapOptions
{
public:
    TNToNItemMapOptions(std::unique_ptr<TItemMapSourceColumnOptions> sourceColumn,
                        std::unique_ptr<TItemMapDestColumnOptions> destColumn);
    ~TNToNItemMapOptions() override;

    QString ClassName() const override { return QStringLiteral("TNToNItemMapOptions"); }

    void Save(const QString &fileName, const QString &section) const override;
    void Load(const QString &fileName, const QString &section) override;
    bool IsSame(const TDataConvertModel &other) const override;
    // Every included item must name one of the source set's chosen items;
    // a file where one does not raises EInvalidSession before any item runs.
    void AfterLoad() override;
    void SetSourceSet(TSourceSetOptions *sourceSet) override;
    void SetDestSet(TDestSetOptions *destSet) override;
    // The number of included items.
    int ItemCount() const override;
    void ConfigOne(int index) override;
    void AfterConvertOne(int index) override;

    // List index of the index-th included item; raises
    // "TNToNItemMapOptions.GetOriginIndex(" + index + ")" beyond them.
    int GetOriginIndex(int index) const;
    void SetItemDest(int listIndex, const QString &destItem);

    TItemMapItems &Items() { return FItems; }
    const TItemMapItems &Items() const { return FItems; }
    TItemMapSourceColumnOptions &SourceColumn() const { return *FSourceColumn; }
    TItemMapDestColumnOptions &DestColumn() const { return *FDestColumn; }

private:
    [[noreturn]] void RaiseUnknownSourceItem(const QString &name) const;

    TItemMapItems FItems;
    std::unique_ptr<TItemMapSourceColumnOptions> FSourceColumn;
    std::unique_ptr<TItemMapDestColumnOptions> FDestColumn;
};
