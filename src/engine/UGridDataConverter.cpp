#include "engine/UGridDataConverter.h"

#include "engine/UBadFileCreator.h"
#include "session/UConvertItem.h"
#include "engine/UConvertStatus.h"
#include "engine/UDataReader.h"
#include "engine/UDataWriter.h"
#include "session/UDestOptions.h"
#include "platform/UExceptions.h"
#include "platform/ULog.h"

namespace {
void Step(const char *text) { GetLogger().Debug(QString::fromLatin1(text)); }
constexpr int kWriteErrorDebugLines = 20;
} // namespace

bool TGridDataConverter::IsSharedDest() const { return FItem->DestOptions()->SharedDest; }
bool TGridDataConverter::IsLastOfDest() const { return !IsSharedDest() || FItem->DestOptions()->LastItem; }

void TGridDataConverter::Init()
{
    // Nothing of the previous item may be used if this one fails early.
    FReader = nullptr;
    FWriter = nullptr;
    FBadFileCreator = nullptr;
    FColumnCount = 0;

    Step("TGridDataConverter.Init ConvertItem.Prepare");
    FItem->Prepare();
    Step("TGridDataConverter.Init DataReader");
    FReader = FItem->DataReader();
    Step("TGridDataConverter.Init DataWriter");
    FWriter = FItem->DataWriter();
    Step("TGridDataConverter.Init BadFileCreator");
    FBadFileCreator = &FItem->BadFileCreator();

    MaxErrors = FItem->GetMaxErrors();
    Status().SourceDesc = FReader->GetDesc();
    Status().DestDesc = FWriter->GetDesc();

    SetDebugOnRecordLevel(GetLogger().IsDebugEnabled());
    GetLogger().Debug(QStringLiteral("TGridDataConverter.SetupNeedDebugOnRecordLevel: ") +
                      (DebugOnRecordLevel() ? QStringLiteral("-1") : QStringLiteral("0")));

    Step("TGridDataConverter.Init DataReader.Open");
    FReader->Open();
    Step("TGridDataConverter.Init ConvertItem.DoAfterDataReaderOpen");
    FItem->DoAfterDataReaderOpen();
    Step("TGridDataConverter.Init BadFileCreator.StartCreate");
    FBadFileCreator->StartCreate();
    FColumnCount = FReader->ColumnCount();
}

void TGridDataConverter::StartConvert()
{
    TIterativeConverter::StartConvert();
    try {
        // A shared writer begins once; also when its first item failed
        // before beginning it.
        if (!IsSharedDest() || FWriterInWork != FWriter) {
            Step("TGridDataConverter.StartConvert DataWriter.BeforeWork");
            FWriter->BeforeWork();
            FWriterInWork = FWriter;
        }
        Step("TGridDataConverter.StartConvert DataReader.GotoIndex");
        if (!FReader->IsOpenEnded() && FReader->CalcTotalRows() > 0)
            FReader->GotoIndex(1);
        Step("TGridDataConverter.StartConvert Done");
    } catch (const std::exception &e) {
        RecordFatalError(e);
        throw Exception(ExceptionMessage(e));
    }
}

void TGridDataConverter::EndConvert()
{
    try {
        if (IsLastOfDest()) {
            Step("TGridDataConverter.EndConvert DataWriter.AfterWork");
            FWriterInWork = nullptr;
            FWriter->AfterWork();
        }
        Step("TGridDataConverter.EndConvert Done");
    } catch (const std::exception &e) {
        // Reported through LastError only; the item's rows stay counted.
        RecordFatalError(e);
        return;
    }
    if (FBadFileCreator->HasBadRows())
        RecordFatalError(Exception(QStringLiteral("Please see the Bad File: ") + FBadFileCreator->FilePath() +
                                   QStringLiteral(".")));
    TIterativeConverter::EndConvert();
}

void TGridDataConverter::CloseConvert()
{
    // A writer of its own that the item began must also be ended when the
    // item failed half-way; a shared one is ended by its last item or by the
    // executor.
    if (FWriterInWork && IsLastOfDest())
        FinishPendingWork();
    if (FBadFileCreator)
        FBadFileCreator->FinishCreate();
    if (FReader)
        FReader->Close();
}

void TGridDataConverter::FinishPendingWork()
{
    TDataWriter *writer = FWriterInWork;
    FWriterInWork = nullptr;
    if (!writer)
        return;
    try {
        writer->AfterWork();
    } catch (const std::exception &e) {
        GetLogger().Error(QStringLiteral("In TGridDataConverter.AfterWork, ") + ExceptionMessage(e));
    }
}

bool TGridDataConverter::HasNext() { return FReader->HasNext(); }

bool TGridDataConverter::Next()
{
    const int before = FReader->RecNo();
    try {
        FReader->Next();
    } catch (const std::exception &e) {
        RecordReadError(e);
        // A reader that cannot move past the failing row would fail forever.
        return FReader->RecNo() != before;
    }
    return true;
}

int TGridDataConverter::CalcTotalRows() { return FReader->CalcTotalRows(); }

int TGridDataConverter::CurrentRecNo() const { return FReader ? FReader->RecNo() : 0; }

bool TGridDataConverter::IsTotalUnknown() { return FReader->IsOpenEnded() || Status().TotalRows == -1; }

void TGridDataConverter::ConvertOneRecord()
{
    FWriter->NewRecord();
    for (int i = 0; i < FColumnCount; ++i) {
        const QString *value;
        bool isNull;
        try {
            // A missing value is NULL, never a word that a text could equal.
            isNull = FReader->ColumnIsNull(i);
            value = &FReader->FilteredValue(i);
        } catch (const std::exception &e) {
            if (DebugOnRecordLevel())
                GetLogger().Debug(QStringLiteral("TGridDataConverter.ConvertOneRecord DataReader.FilteredValue(%1)").arg(i));
            RecordReadError(e);
            return;
        }
        try {
            if (isNull)
                FWriter->SetNull(i);
            else
                FWriter->SetValue(i, *value);
        } catch (const std::exception &e) {
            if (DebugOnRecordLevel())
                GetLogger().Debug(QStringLiteral("TGridDataConverter.ConvertOneRecord DataWriter.SetValue(%1)").arg(i));
            RecordSetValueError(i, *value, e);
            return;
        }
    }
    try {
        FWriter->Write();
    } catch (const std::exception &e) {
        if (DebugOnRecordLevel()) {
            const int errors = Status().ErrorCount;
            if (errors < kWriteErrorDebugLines)
                GetLogger().Debug(QStringLiteral("TGridDataConverter.ConvertOneRecord DataWriter.Write ") +
                                  FReader->GetPositionText() + QStringLiteral(": ") + ExceptionMessage(e));
            else if (errors == kWriteErrorDebugLines)
                GetLogger().Debug(QStringLiteral("TGridDataConverter.ConvertOneRecord DataWriter.Write Error Count>20"));
        }
        RecordWriteError(e);
    }
}

void TGridDataConverter::RecordReadError(const std::exception &e)
{
    ++Status().ErrorCount;
    RecordRowError(QStringLiteral("Read Data Error, at: ") + FReader->GetPositionText(), e);
}

void TGridDataConverter::RecordSetValueError(int column, const QString &value, const std::exception &e)
{
    ++Status().ErrorCount;
    const QString text = QStringLiteral("Set Value Error, at ") + FReader->GetPositionText() +
                         QStringLiteral(", Col: ") + QString::number(column) + QStringLiteral(" [") +
                         FReader->ColumnName(column) + QStringLiteral("], Value: ") + value;
    FBadFileCreator->AddCurrentRow();
    RecordRowError(text, e);
}

void TGridDataConverter::RecordWriteError(const std::exception &e)
{
    ++Status().ErrorCount;
    QString text = QStringLiteral("Write Data Error, at: ") + FReader->GetPositionText() + QStringLiteral("\r\n");
    for (int j = 0; j < FColumnCount; ++j) {
        const QString value = FReader->ColumnValue(j).trimmed();
        text += QStringLiteral("Col: ") + QString::number(j) + QStringLiteral("  Value: ") + value +
                QStringLiteral("  Length: ") + QString::number(value.size()) + QStringLiteral("\r\n");
    }
    if (FWriter->HasErrorRow())
        FBadFileCreator->AddLine(FWriter->GetErrorRow());
    else
        FBadFileCreator->AddCurrentRow();
    RecordRowError(text, e);
}
