#pragma once

#include "engine/UFileWriter.h"

#include <QFile>
#include <QStringEncoder>
#include <memory>

// The text encodings a file can be written in: "ANSI" (the system code
// page), names containing "UTF-8" ("UTF-8", "UTF-8 + BOM"), "Unicode"
// (UTF-16 little-endian) and "Unicode Big Endian" (UTF-16 big-endian).
bool IsKnownTextEncoding(const QString &name);
// The names above for messages: "ANSI, UTF-8, UTF-8 + BOM, Unicode, Unicode Big Endian".
QString KnownTextEncodings();

// A file writer over one output stream. Opening keeps the previous file as
// name + ".bak" and starts the new file with the encoding's byte-order mark.
// Opening with an encoding IsKnownTextEncoding refuses raises EInOutError:
// a file in an encoding nobody asked for would be read back wrong.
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
