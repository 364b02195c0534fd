#pragma once

#include <QString>
#include <vector>

// The rows a writer holds in an open transaction, kept by the row loop as
// they were read: a commit that fails takes them with it, and they must then
// reach the bad-row file instead of being counted as converted. Rows leave
// from the front, in the order they were written. The storage is kept from
// transaction to transaction, so a run allocates it once.
class TPendingRows
{
public:
    // What left the front: how many rows, how many of them changed nothing
    // in the target, and the first and last row number.
    struct TTaken
    {
        int Rows = 0;
        int Unmatched = 0;
        int FirstRecNo = 0;
        int LastRecNo = 0;
    };

    void Reset(int columnCount);
    int Count() const { return int(FRecNos.size()); }
    bool IsEmpty() const { return FRecNos.empty(); }

    // Keeps a written row: its values (columnCount of them), its number in
    // the source and whether its write matched no row of the target.
    void Add(const QString *values, int recNo, bool unmatched);
    // The oldest rows until `keep` are left.
    TTaken TakeOldest(int keep);
    // Calls take(values, recNo) for each of the oldest rows until `keep`
    // are left, then forgets them.
    template <typename F> TTaken TakeOldest(int keep, F take);

private:
    int FColumnCount = 0;
    std::vector<QString> FValues; // row after row
    std::vector<int> FRecNos;
    std::vector<bool> FUnmatched;
};

template <typename F> TPendingRows::TTaken TPendingRows::TakeOldest(int keep, F take)
{
    const int count = Count() - keep;
    for (int i = 0; i < count; ++i)
        take(FValues.data() + std::size_t(i) * std::size_t(FColumnCount), FRecNos[std::size_t(i)]);
    return TakeOldest(keep);
}
