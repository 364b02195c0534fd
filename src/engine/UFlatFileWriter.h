#pragma once

#include "engine/UFileWriter.h"

#include <QFile>
#include <QStringEncoder>
#include <memory>

// A file writer over one output stream. Opening keeps the previous file as
// name + ".bak" and starts the new file with the encoding's byte-order mark.
// Encodings: "ANSI" (the system code page), names containing "UTF-8",
// "Unicode Big Endian" (UTF-16 big-endian) and any other name (UTF-16
// little-endian).
class TFlatFileWriter : public TFileWriter
{
public:
    TFlatFileWriter();
    ~TFlatFileWriter() override;

    void AfterWork() override { Close(); }

    // Raises EInOutError when a folder, the backup or the file cannot be made.
    void Open();
    // Releases the stream; raises EInOutError when buffered text cannot be
    // written. Safe to call when not open.
    void Close();
    bool IsOpen() const { return FFile != nullptr; }

    // Writes text in the writer's encoding; raises EInOutError on failure.
    void WriteText(const QString &text);

private:
    std::unique_ptr<QFile> FFile;
    QStringEncoder FEncoder;
};
