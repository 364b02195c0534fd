#pragma once

#include <memory>

class TBadFileCreator;
class TConvertMiscOptions;
class TConvertRowsSelectOptions;
class TConvertTypeOptions;
class TDataReader;
class TDataWriter;
class TDestOptions;
class TPartRowDataReader;
class TSourceOptions;

// The item being converted: the session points it at the options of item i
// (ConfigOne) and the row loop asks it for a reader and a writer (Prepare).
// One item is reused for every index of a session.
class TConvertItem
{
public:
    TConvertItem();
    ~TConvertItem();
    TConvertItem(const TConvertItem &) = delete;
    TConvertItem &operator=(const TConvertItem &) = delete;

    // The session has more than one item.
    bool IsBatch = false;

    // The options are the session's; none is owned.
    void PointAt(TConvertTypeOptions *convertType, TSourceOptions *source, TDestOptions *dest,
                 TConvertRowsSelectOptions *rows, TConvertMiscOptions *misc);

    // False when the destination only creates the structure ("Struct Only").
    bool CanConvert() const;
    // The item's error limit (ErrorsToAllow; 0 or less: none).
    int GetMaxErrors() const;
    // Builds the reader (with column selector and row window) and, unless a
    // shared destination already has one, the writer.
    void Prepare();
    // After the reader opened: names the bad-row file and checks that the
    // writer takes every column the reader gives.
    void DoAfterDataReaderOpen();

    TDataReader *DataReader() const { return FDataReader; }
    TDataWriter *DataWriter() const { return FDataWriter; }
    TBadFileCreator &BadFileCreator() const { return *FBadFileCreator; }
    TSourceOptions *SourceOptions() const { return FSourceOptions; }
    TDestOptions *DestOptions() const { return FDestOptions; }

private:
    void ApplyRowsSelection();

    TConvertTypeOptions *FConvertType = nullptr;
    TSourceOptions *FSourceOptions = nullptr;
    TDestOptions *FDestOptions = nullptr;
    TConvertRowsSelectOptions *FRowsSelect = nullptr;
    TConvertMiscOptions *FMisc = nullptr;
    TDataReader *FDataReader = nullptr;  // the source's reader or our row window
    TDataWriter *FDataWriter = nullptr;  // owned by the destination options
    std::unique_ptr<TPartRowDataReader> FRowWindow;
    std::unique_ptr<TBadFileCreator> FBadFileCreator;
};
