#pragma once

#include "engine/UDataReader.h"

// A reader placed in front of another (not owned): forwards every operation,
// so that subclasses change only what they filter. Reopen and OpenFirst keep
// the base behaviour, so OpenFirst on a filter opens the inner reader fully.
class TFilterDataReader : public TDataReader
{
public:
    explicit TFilterDataReader(TDataReader *inner) : FInner(inner) {}

    QString ClassName() const override { return QStringLiteral("TFilterDataReader"); }

    int RecNo() const override { return FInner->RecNo(); }
    QString GetPositionText() const override { return FInner->GetPositionText(); }
    bool WithHeader() const override { return FInner->WithHeader(); }
    QString GetDescription() const override;
    void Open() override { FInner->Open(); }
    void Close() override { FInner->Close(); }
    void GotoIndex(int rowNumber) override { FInner->GotoIndex(rowNumber); }
    bool HasNext() override { return FInner->HasNext(); }
    bool Next() override { return FInner->Next(); }
    QString ColumnName(int index) const override { return FInner->ColumnName(index); }
    const QString &ColumnValue(int index) override { return FInner->ColumnValue(index); }
    const QString &FilteredValue(int index) override { return FInner->FilteredValue(index); }
    bool ColumnIsNull(int index) override { return FInner->ColumnIsNull(index); }
    int CalcTotalRows() override { return FInner->CalcTotalRows(); }
    int ColumnCount() const override { return FInner->ColumnCount(); }
    QString GetDesc() const override { return FInner->GetDesc(); }
    QString GetBadFileName() const override { return FInner->GetBadFileName(); }
    QStringList UnreadableRow() const override { return FInner->UnreadableRow(); }
    bool SourceMissing() const override { return FInner->SourceMissing(); }

    TDataReader *Inner() const { return FInner; }

private:
    TDataReader *FInner;
};
