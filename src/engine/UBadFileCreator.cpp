#include "engine/UBadFileCreator.h"

#include "platform/UAppPaths.h"
#include "engine/UDataReader.h"
#include "platform/UExceptions.h"
#include "platform/ULog.h"
#include "engine/UTxtWriter.h"

#include <QFile>
#include <QFileInfo>

TBadFileCreator::TBadFileCreator() : FWriter(std::make_unique<TTxtWriter>(QStringLiteral("UTF-8 + BOM"))) {}

TBadFileCreator::~TBadFileCreator() = default;

void TBadFileCreator::SetDataReader(TDataReader *reader)
{
    FReader = reader;
    FFilePath = reader->GetBadFileName();
    FWriter->Delimiter = QStringLiteral(",");
    FWriter->Quote = QStringLiteral("\"");
    FWriter->WriteHeader = reader->WithHeader();
    FColumnCount = reader->ColumnCount();
    QStringList names;
    for (int i = 0; i < FColumnCount; ++i)
        names << reader->ColumnName(i);
    FWriter->SetFields(names, names);
}

void TBadFileCreator::StartCreate()
{
    FHasBadRows = false;
    FStarted = true;
}

bool TBadFileCreator::EnsureOpen()
{
    if (FOpen)
        return true;
    try {
        FHasBadRows = false;
        // Test the place by writing it anew; a folder we may not write to
        // sends the file to the documents folder instead.
        QFile probe(FFilePath);
        if (!probe.open(QIODevice::WriteOnly | QIODevice::Truncate) || probe.write("\r\n") != 2) {
            probe.close();
            FFilePath = AppPaths::DocumentsFolder() + QFileInfo(FFilePath).fileName();
        }
        probe.close();
        FWriter->SetFileName(FFilePath);
        FWriter->BeforeWork();
        FOpen = true;
    } catch (const std::exception &e) {
        GetLogger().Debug(QStringLiteral("Create bad file error: ") + ExceptionMessage(e));
    }
    return FOpen;
}

void TBadFileCreator::AddCurrentRow()
{
    if (!EnsureOpen())
        return;
    try {
        FWriter->NewRecord();
        for (int i = 0; i < FColumnCount; ++i)
            FWriter->SetValue(i, FReader->ColumnValue(i));
        FWriter->Write();
        FHasBadRows = true;
    } catch (const std::exception &e) {
        GetLogger().Debug(QStringLiteral("Write bad file error: ") + ExceptionMessage(e));
    }
}

// Error lines go through the open CSV stream: a second handle appending at
// the end would be overwritten by the next CSV row, and a line written
// before the file was opened would be emptied by the opening.
void TBadFileCreator::AddLine(const QString &text)
{
    if (!EnsureOpen())
        return;
    try {
        FWriter->WriteLine(text);
        FHasBadRows = true;
    } catch (const std::exception &e) {
        GetLogger().Debug(QStringLiteral("Write bad file error: ") + ExceptionMessage(e));
    }
}

void TBadFileCreator::FinishCreate()
{
    if (!FStarted)
        return;
    FStarted = false;
    if (FOpen) {
        FOpen = false;
        try {
            FWriter->Close();
        } catch (const std::exception &e) {
            GetLogger().Debug(QStringLiteral("Close bad file error: ") + ExceptionMessage(e));
        }
    }
    if (!FHasBadRows && !FFilePath.isEmpty())
        QFile::remove(FFilePath);
}
