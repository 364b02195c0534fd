/*
 * Bounds the inner reader to the window: with start 91 and count 20, HasNext holds only for inner
 * rows 91 to 110.
 */
#include "engine/UPartRowDataReader.h"

#include <algorithm>

TPartRowDataReader::TPartRowDataReader(TDataReader *inner, int start, int count)
    : TFilterDataReader(inner), FStart(start), FCount(count)
{
}

bool TPartRowDataReader::HasNext()
{
    const int row = RecNo();
    return row >= 1 && row <= FCount && Inner()->HasNext();
}

int TPartRowDataReader::CalcTotalRows()
{
    const int inner = Inner()->CalcTotalRows();
    if (inner < 0)
        return -1;
    // An inner total of 100 with start 91 gives min(10, 20) = 10; start 150 gives -49, which is
    // clamped to 0.
    const int total = std::min(inner + 1 - FStart, FCount);
    return std::max(total, 0);
}
