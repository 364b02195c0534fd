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
        // Test the place without emptying a file already there: opening
        // moves that file to ".bak", whose rows must survive. A folder we
        // may not write to sends the file to the documents folder instead.
        QFile probe(FFilePath);
        const bool existed = probe.exists();
        if (!probe.open(QIODevice::WriteOnly | QIODevice::Append)) {
            FFilePath = AppPaths::DocumentsFolder() + QFileInfo(FFilePath).fileName();
        } else {
            probe.close();
            if (!existed)
                probe.remove(); // or opening would keep it as the ".bak" copy
        }
        FWriter->SetFileName(FFilePath);
        FWriter->BeforeWork();
        FOpen = true;
    } catch (const std::exception &e) {
        GetLogger().Debug(QStringLiteral("Create bad file error: ") + ExceptionMessage(e));
    }
    return FOpen;
}

template <typename F> void TBadFileCreator::WriteRow(F setValues)
{
    if (!EnsureOpen())
        return;
    try {
        FWriter->NewRecord();
        setValues();
        FWriter->Write();
        FHasBadRows = true;
    } catch (const std::exception &e) {
        GetLogger().Debug(QStringLiteral("Write bad file error: ") + ExceptionMessage(e));
    }
}

void TBadFileCreator::AddCurrentRow()
{
    WriteRow([this] {
        for (int i = 0; i < FColumnCount; ++i)
            FWriter->SetValue(i, FReader->ColumnValue(i));
    });
}

void TBadFileCreator::AddValues(const QString *values, int count)
{
    WriteRow([this, values, count] {
        for (int i = 0; i < count; ++i)
            FWriter->SetValue(i, values[i]);
    });
}

void TBadFileCreator::AddRow(const QStringList &values)
{
    if (!EnsureOpen())
        return;
    // Its own number of values, quoted as every row of the file is.
    QString line;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            line += FWriter->Delimiter;
        line += FWriter->Quote + FWriter->Escape(values[i]) + FWriter->Quote;
    }
    try {
        FWriter->WriteLine(line);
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
    if (!FHasBadRows && !FFilePath.isEmpty() && QFile::exists(FFilePath)) {
        const QString backup = FFilePath + QStringLiteral(".bak");
        QFile::remove(backup);
        if (!QFile::rename(FFilePath, backup))
            QFile::remove(FFilePath);
    }
}
