/*
 * Stores written rows in three parallel vectors, with values flattened row after row, and hands
 * them back from the front.
 */
#include "engine/UPendingRows.h"

void TPendingRows::Reset(int columnCount)
{
    FColumnCount = columnCount;
    FValues.clear();
    FRecNos.clear();
    FUnmatched.clear();
}

void TPendingRows::Add(const QString *values, int recNo, bool unmatched)
{
    // Copies as many values as the column count set by Reset, so values must point at that many.
    FValues.insert(FValues.end(), values, values + FColumnCount);
    FRecNos.push_back(recNo);
    FUnmatched.push_back(unmatched);
}

TPendingRows::TTaken TPendingRows::TakeOldest(int keep)
{
    TTaken taken;
    // With 5 rows and keep 2, the 3 oldest leave: FirstRecNo is the first row's number and
    // LastRecNo the third's.
    const int count = Count() - keep;
    if (count <= 0)
        return taken;
    taken.Rows = count;
    taken.FirstRecNo = FRecNos.front();
    taken.LastRecNo = FRecNos[std::size_t(count - 1)];
    for (int i = 0; i < count; ++i)
        taken.Unmatched += FUnmatched[std::size_t(i)] ? 1 : 0;
    if (keep <= 0) {
        // A commit empties the transaction: the usual case, kept cheap.
        FValues.clear();
        FRecNos.clear();
        FUnmatched.clear();
        return taken;
    }
    // Values are erased in whole rows, count times the column count.
    FValues.erase(FValues.begin(), FValues.begin() + std::ptrdiff_t(count) * FColumnCount);
    FRecNos.erase(FRecNos.begin(), FRecNos.begin() + count);
    FUnmatched.erase(FUnmatched.begin(), FUnmatched.begin() + count);
    return taken;
}
