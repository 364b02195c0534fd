#pragma once

#include "engine/UFilterDataReader.h"

// A window of at most `count` rows starting at the 1-based inner row `start`.
// Rows are numbered from 1 inside the window. HasNext and Next are not
// limited here: the row loop stops at the window's end through CalcTotalRows.
class TPartRowDataReader : public TFilterDataReader
{
public:
    TPartRowDataReader(TDataReader *inner, int start, int count);

    QString ClassName() const override { return QStringLiteral("TPartRowDataReader"); }

    int RecNo() const override { return Inner()->RecNo() - FStart + 1; }
    void GotoIndex(int rowNumber) override { Inner()->GotoIndex(rowNumber + FStart - 1); }
    // Inner total + 1 - start, at most count, never negative.
    int CalcTotalRows() override;

    int Start() const { return FStart; }
    int Count() const { return FCount; }

private:
    int FStart;
    int FCount;
};
