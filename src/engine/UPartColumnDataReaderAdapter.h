#pragma once

#include <QList>
#include <memory>

class TDataReader;
class TPartColumnDataReader;

// Keeps the one column selector of a source options object: asking for a new
// one frees the previous. The inner reader is never owned.
class TPartColumnDataReaderAdapter
{
public:
    TPartColumnDataReaderAdapter();
    ~TPartColumnDataReaderAdapter();

    TDataReader *GetReader(TDataReader *inner, const QList<int> &columnMap);

private:
    std::unique_ptr<TPartColumnDataReader> FReader;
};
