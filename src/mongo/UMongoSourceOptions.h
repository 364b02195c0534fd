#pragma once

#include "session/USourceOptions.h"

#include <memory>

class TMongoReader;

// What the collection and the query sources share: a TMongoReader made by
// the MongoDB convert object factory, and a table structure whose field
// types are inferred from the latest sample (a table created for the source
// takes them).
class TMongoSourceOptions : public TSourceOptions
{
public:
    TMongoSourceOptions();
    ~TMongoSourceOptions() override;

    // Samples, then infers the field types of the table structure.
    void AfterLoad() override;
    TTableStruct *TableStruct() const override { return FTableStruct.get(); }
    void ClearTableStruct() override;
    // Infers the field types from the sample when not done yet, then gives
    // the table structure the selected names (every column without a
    // selection).
    void ApplySelectionToTableStruct() override;
    // Selects every column, then fills the table structure from the sample.
    void RefreshTableStruct() override;

protected:
    std::unique_ptr<TDataReader> CreateDataReader() override;
    TMongoReader &Reader();

private:
    std::unique_ptr<TTableStruct> FTableStruct;
};
