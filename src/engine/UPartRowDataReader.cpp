#include "engine/UPartRowDataReader.h"

#include <algorithm>

TPartRowDataReader::TPartRowDataReader(TDataReader *inner, int start, int count)
    : TFilterDataReader(inner), FStart(start), FCount(count)
{
}

int TPartRowDataReader::CalcTotalRows()
{
    const int total = std::min(Inner()->CalcTotalRows() + 1 - FStart, FCount);
    return std::max(total, 0);
}
