#pragma once

#include "engine/UIterativeConverter.h"

class TBadFileCreator;
class TConvertItem;
class TDataReader;
class TDataWriter;

// The row loop of one convert item: reads each row from the item's reader,
// hands its values to the item's writer, and counts read, set-value and
// write errors, sending failed rows to the bad-row file.
class TGridDataConverter : public TIterativeConverter
{
public:
    // The item is the session's (not owned); it is reused for every index.
    void SetItem(TConvertItem *item) { FItem = item; }
    TConvertItem *Item() const { return FItem; }

    // Ends the work of a writer whose AfterWork has not run yet: the shared
    // destination of a run that stopped or failed before its last item.
    // Failures are logged, not raised.
    void FinishPendingWork();

protected:
    void Init() override;
    void StartConvert() override;
    void EndConvert() override;
    void CloseConvert() override;
    bool HasNext() override;
    bool Next() override;
    void ConvertOneRecord() override;
    bool IsTotalUnknown() override;
    int CalcTotalRows() override;
    int CurrentRecNo() const override;

private:
    bool IsSharedDest() const;
    bool IsLastOfDest() const;
    void RecordReadError(const std::exception &e);
    void RecordSetValueError(int column, const QString &value, const std::exception &e);
    void RecordWriteError(const std::exception &e);

    TConvertItem *FItem = nullptr;
    int FColumnCount = 0;
    TDataReader *FReader = nullptr;
    TDataWriter *FWriter = nullptr;
    TBadFileCreator *FBadFileCreator = nullptr;
    // The writer between its BeforeWork and its AfterWork.
    TDataWriter *FWriterInWork = nullptr;
};
