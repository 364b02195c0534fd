/*
 * Replaces the held selector on each GetReader; the old one is freed before the new one is built,
 * and the returned pointer lasts until the next call.
 */
#include "engine/UPartColumnDataReaderAdapter.h"

#include "engine/UPartColumnDataReader.h"

TPartColumnDataReaderAdapter::TPartColumnDataReaderAdapter() = default;
TPartColumnDataReaderAdapter::~TPartColumnDataReaderAdapter() = default;

TDataReader *TPartColumnDataReaderAdapter::GetReader(TDataReader *inner, const QList<int> &columnMap)
{
    FReader.reset();
    FReader = std::make_unique<TPartColumnDataReader>(inner, columnMap);
    return FReader.get();
}
