/*
 * Keeps a destination's fields as three lists aligned by position (names, formats, NULLIF texts)
 * plus a list of flagged names. A run is prepared by reloading and then choosing a writer.
 * AddField and AddFieldAsIs differ only in whether the incoming format is kept.
 */
#include "session/UDestOptions.h"


bool TDestOptions::IsSame(const TDataConvertModel &other) const
{
    auto *o = dynamic_cast<const TDestOptions *>(&other);
    // The lists are compared in order, so the same fields in another order count as different.
    return o && FFieldNames.join(u'\n') == o->FFieldNames.join(u'\n') &&
           FFormats.join(u'\n') == o->FFormats.join(u'\n') && FNullIfs.join(u'\n') == o->FNullIfs.join(u'\n');
}

void TDestOptions::PrepareConvert()
{
    // AfterLoad runs before the writer is chosen, so PrepareDataWriter sees the state that
    // AfterLoad leaves.
    AfterLoad();
    PrepareDataWriter();
}

void TDestOptions::ClearFields()
{
    FFieldNames.clear();
    FFormats.clear();
    FNullIfs.clear();
    FFlagged.clear();
}

void TDestOptions::AddField(const TDestItemInfo &info)
{
    AddFieldWith(info, !info.FieldName.isEmpty() && IsDateField(info.FieldName));
}

void TDestOptions::AddFieldAsIs(const TDestItemInfo &info) { AddFieldWith(info, true); }

void TDestOptions::AddFieldWith(const TDestItemInfo &info, bool keepFormat)
{
    // Kept by position, not as name=value texts: a field name may hold "=".
    FFieldNames << info.FieldName;
    // An empty text stands for no format, which keeps FFormats the same length as FFieldNames.
    FFormats << (keepFormat ? info.Format : QString());
    FNullIfs << info.NullIf;
    if (info.Flag)
        FFlagged << info.FieldName;
}

QString TDestOptions::FieldFormat(int index) const { return FFormats.value(index); }

QString TDestOptions::FieldNullIf(int index) const { return FNullIfs.value(index); }

bool TDestOptions::FieldFlag(int index) const
{
    const QString name = FieldName(index);
    // Flags are matched by name ignoring case, so two fields whose names differ only in case share
    // one flag.
    return !name.isEmpty() && FFlagged.contains(name, Qt::CaseInsensitive);
}
