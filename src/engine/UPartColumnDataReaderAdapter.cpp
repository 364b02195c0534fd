#include "UPartColumnDataReaderAdapter.h"

#include "UPartColumnDataReader.h"

TPartColumnDataReaderAdapter::TPartColumnDataReaderAdapter() = default;
TPartColumnDataReaderAdapter::~TPartColumnDataReaderAdapter() = default;

TDataReader *TPartColumnDataReaderAdapter::GetReader(TDataReader *inner, const QStringList &columnMap)
{
    FReader.reset();
    FReader = std::make_unique<TPartColumnDataReader>(inner, columnMap);
    return FReader.get();
}
