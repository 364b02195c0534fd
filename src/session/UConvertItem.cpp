/*
 * Drives one conversion item through its steps. PointAt aims it at the session's option objects.
 * Prepare then takes the source's reader, wraps it in a row window when a part of the rows is
 * chosen, takes or keeps the destination's writer, and hands the writer the source's structure and
 * sample. After the reader opens, DoAfterDataReaderOpen checks the row window against the real
 * total and checks the column counts. Every step is logged at debug level. The item owns only the
 * row window and the bad-row file creator.
 */
#include "session/UConvertItem.h"

#include "engine/UBadFileCreator.h"
#include "session/UConvertMiscOptions.h"
#include "session/UConvertRowsSelectOptions.h"
#include "session/UConvertTypeOptions.h"
#include "engine/UDataReader.h"
#include "engine/UDataWriter.h"
#include "session/UDestOptions.h"
#include "platform/UExceptions.h"
#include "platform/ULog.h"
#include "engine/UPartRowDataReader.h"
#include "session/USourceOptions.h"

namespace {
// Progress steps go to the default logger at debug level.
void Step(const QString &text) { GetLogger().Debug(text); }
} // namespace

// One bad-row file creator serves every index the item is reused for.
TConvertItem::TConvertItem() : FBadFileCreator(std::make_unique<TBadFileCreator>()) {}

TConvertItem::~TConvertItem() = default;

// Stores the pointers only. The session calls this again after every ConfigOne.
void TConvertItem::PointAt(TConvertTypeOptions *convertType, TSourceOptions *source, TDestOptions *dest,
                           TConvertRowsSelectOptions *rows, TConvertMiscOptions *misc)
{
    FConvertType = convertType;
    FSourceOptions = source;
    FDestOptions = dest;
    FRowsSelect = rows;
    FMisc = misc;
}

bool TConvertItem::CanConvert() const { return FDestOptions->CanConvert(); }

int TConvertItem::GetMaxErrors() const { return FMisc->ErrorsToAllow; }

void TConvertItem::Prepare()
{
    Step(QStringLiteral("SourceOptions.PrepareConvert"));
    // This step is also logged to the "cmdline" logger.
    GetLogger(QStringLiteral("cmdline")).Debug(QStringLiteral("SourceOptions.PrepareConvert"));
    FSourceOptions->PrepareConvert();

    Step(QStringLiteral("SourceOptions.DataReader"));
    // A fresh reader for every Prepare. Any row window of the previous item is replaced by
    // ApplyRowsSelection below.
    FDataReader = FSourceOptions->GetDataReader();
    if (!FDataReader)
        throw Exception(QStringLiteral("TConvertItem.Prepare: the source options give no data reader"));

    // Later items of a shared destination keep the writer of the first,
    // unless the first failed before it had one.
    if (!FDestOptions->SharedDest || FDestOptions->FirstItem || !FDataWriter) {
        Step(QStringLiteral("DestOptions.PrepareConvert"));
        FDestOptions->PrepareConvert();
        Step(QStringLiteral("DestOptions.DataWriter"));
        FDataWriter = FDestOptions->DataWriter();
    }
    if (!FDataWriter)
        throw Exception(QStringLiteral("TConvertItem.Prepare: the destination options give no data writer"));

    Step(QStringLiteral("ConfigDataReaderWithConvertRowsSelectOptions"));
    // Must follow the reader step, because it wraps FDataReader. From here on FDataReader may
    // point at the owned window.
    ApplyRowsSelection();

    if (FDataWriter->NeedInitBySourceTableStruct()) {
        Step(QStringLiteral("FDataWriter.InitBySourceTableStruct"));
        FDataWriter->InitBySourceTableStruct(FSourceOptions->TableStruct());
    }
    // A many-to-many session of one collection is no batch, yet its table
    // needs the sample as much: without it "auto detect" dates stay unsettled.
    const bool tableDest = FConvertType->DestType == QLatin1String("Table") ||
                           FConvertType->DestType == QLatin1String("TableSet");
    // Example: a one-item session into a "Table" has IsBatch false, but tableDest makes it read
    // the sample anyway. A "Table" source into a file destination with one item reads no sample.
    if ((IsBatch || tableDest) && FDataWriter->NeedReadSourceSample()) {
        Step(QStringLiteral("FDataWriter.ReadSourceSample"));
        FDataWriter->ReadSourceSample(FSourceOptions->SelectedSampleRows());
    }

    // The descriptions of options, reader and writer are logged once everything is built.
    Step(FSourceOptions->GetDescription());
    Step(FDestOptions->GetDescription());
    Step(FDataReader->GetDescription());
    Step(FDataWriter->GetDescription());
}

// The old window is dropped even when this item reads every row. Start is SkipRows + 1, so with
// SkipRows 10 the window begins at row 11 (1-based) and takes LoadRows rows.
void TConvertItem::ApplyRowsSelection()
{
    FRowWindow.reset();
    if (!FRowsSelect->IsPart())
        return;
    FRowWindow = std::make_unique<TPartRowDataReader>(FDataReader, FRowsSelect->SkipRows + 1, FRowsSelect->LoadRows);
    FDataReader = FRowWindow.get();
}

void TConvertItem::DoAfterDataReaderOpen()
{
    // Checked against the total of the run's own read: before it opened the
    // reader knew only the ten rows of its sample.
    if (FRowWindow) {
        // Recovers SkipRows from the window's 1-based start.
        const int skip = FRowWindow->Start() - 1;
        // The total comes from the wrapped reader, not from the window.
        const int total = FRowWindow->Inner()->CalcTotalRows();
        // Example: with SkipRows 10, a total of 10 gives 10 < 11 and raises, while 11 passes. A
        // total of 0 or less is not checked.
        if (total > 0 && total < skip + 1)
            throw EUsageError(QStringLiteral("Error: Skip rows (%1) >= Total rows (%2)").arg(skip).arg(total));
    }
    // The creator gets the reader the item actually uses, row window included.
    FBadFileCreator->SetDataReader(FDataReader);
    const int readCount = FDataReader->ColumnCount();
    const int writeCount = FDataWriter->WriteColumnCount();
    // A writer with more columns than the reader passes. Only fewer columns raise.
    if (writeCount < readCount)
        throw Exception(QStringLiteral("ReadColumnCount: %1 > WriteColumnCount: %2, SourceOptions.SelectedColumnCount: "
                                       "%3, SourceOptions.OriginColumnCount: %4. ")
                            .arg(readCount)
                            .arg(writeCount)
                            .arg(FSourceOptions->SelectedColumns.size())
                            .arg(FSourceOptions->OriginColumns.size()));
}
