#pragma once

#include "engine/UFilterDataReader.h"

// A window of at most `count` rows starting at the 1-based inner row `start`.
// Rows are numbered from 1 inside the window. Over a source that knows its
// total the row loop stops at the window's end through CalcTotalRows; over
// one that does not (a query), the window counts its own rows and has none
// after the last of them.
class TPartRowDataReader : public TFilterDataReader
{
public:
    TPartRowDataReader(TDataReader *inner, int start, int count);

    QString ClassName() const override { return QStringLiteral("TPartRowDataReader"); }

    int RecNo() const override { return Inner()->RecNo() - FStart + 1; }
    void GotoIndex(int rowNumber) override { Inner()->GotoIndex(rowNumber + FStart - 1); }
    // Only rows inside the window.
    bool HasNext() override;
    // Inner total + 1 - start, at most count, never negative; -1 when the
    // inner total is unknown.
    int CalcTotalRows() override;

    int Start() const { return FStart; }
    int Count() const { return FCount; }

private:
    int FStart;
    int FCount;
};
