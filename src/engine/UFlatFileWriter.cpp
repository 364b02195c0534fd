/*
 * Maps encoding names to Qt encoders and byte-order marks, and manages one output file. Open
 * resolves the name, checks the encoding, creates the folder, moves an existing file aside as .bak
 * and writes the mark. WriteText encodes and appends text, and Close flushes and reports failures.
 * The encoder and the file are set in Open and the file is released in Close, so WriteText must
 * follow a successful Open.
 */
#include "engine/UFlatFileWriter.h"

#include "platform/UExceptions.h"

#include <QDir>
#include <QFileInfo>
#include <optional>

namespace {

std::optional<QStringConverter::Encoding> EncodingOf(const QString &name)
{
    if (name == QLatin1String("ANSI"))
        return QStringConverter::System;
    // Contains rather than equals, so both "UTF-8" and "UTF-8 + BOM" encode as UTF-8; the mark
    // comes only from ByteOrderMark.
    if (name.contains(QLatin1String("UTF-8")))
        return QStringConverter::Utf8;
    // The big-endian mark is followed by big-endian text, so that the file
    // reads back as it was meant.
    if (name == QLatin1String("Unicode Big Endian"))
        return QStringConverter::Utf16BE;
    if (name == QLatin1String("Unicode"))
        return QStringConverter::Utf16LE;
    return std::nullopt;
}

// Only "UTF-8 + BOM" and the two UTF-16 names get a mark; "ANSI" and plain "UTF-8" get an empty
// array, so Open writes nothing before the text.
QByteArray ByteOrderMark(const QString &name)
{
    if (name == QLatin1String("UTF-8 + BOM"))
        return QByteArray("\xEF\xBB\xBF", 3);
    if (name == QLatin1String("Unicode"))
        return QByteArray("\xFF\xFE", 2);
    if (name == QLatin1String("Unicode Big Endian"))
        return QByteArray("\xFE\xFF", 2);
    return {};
}

} // namespace

bool IsKnownTextEncoding(const QString &name) { return EncodingOf(name).has_value(); }

QString KnownTextEncodings() { return QStringLiteral("ANSI, UTF-8, UTF-8 + BOM, Unicode, Unicode Big Endian"); }

TFlatFileWriter::TFlatFileWriter() = default;

// Only releases: whoever wrote rows closes explicitly to learn of failures.
TFlatFileWriter::~TFlatFileWriter()
{
    if (FFile)
        FFile->close();
}

void TFlatFileWriter::Open()
{
    // Closing first ends any earlier stream, and may itself raise if its buffered text cannot be
    // written.
    Close();
    const QString path = ResolvedFileName();
    const std::optional<QStringConverter::Encoding> encoding = EncodingOf(Encoding());
    if (!encoding)
        throw EInOutError(QStringLiteral("Cannot write \"%1\" in the encoding \"%2\": known are %3")
                              .arg(path, Encoding(), KnownTextEncodings()));
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        throw EInOutError(QStringLiteral("Cannot create folder \"%1\"").arg(info.absolutePath()));
    // Any older backup is removed first so the rename can succeed; a failed rename stops Open
    // before the existing file is truncated.
    if (info.exists()) {
        const QString backup = path + QStringLiteral(".bak");
        QFile::remove(backup);
        if (!QFile::rename(path, backup))
            throw EInOutError(QStringLiteral("Cannot rename \"%1\" to \"%2\"").arg(path, backup));
    }
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EInOutError(QStringLiteral("Cannot create file \"%1\": %2").arg(path, file->errorString()));
    FEncoder = QStringEncoder(*encoding);
    FFile = std::move(file);
    const QByteArray mark = ByteOrderMark(Encoding());
    if (!mark.isEmpty() && FFile->write(mark) != mark.size())
        throw EInOutError(QStringLiteral("Cannot write file \"%1\": %2").arg(path, FFile->errorString()));
}

void TFlatFileWriter::Close()
{
    if (!FFile)
        return;
    // The stream is taken out before flushing, so the writer counts as closed even when the flush
    // raises, and the destructor finds nothing to close.
    std::unique_ptr<QFile> file = std::move(FFile);
    const bool flushed = file->flush();
    file->close();
    if (!flushed)
        throw EInOutError(QStringLiteral("Cannot write file \"%1\": %2").arg(file->fileName(), file->errorString()));
}

void TFlatFileWriter::WriteText(const QString &text)
{
    if (!FFile)
        throw EInOutError(QStringLiteral("File \"%1\" is not open").arg(ResolvedFileName()));
    const QByteArray bytes = FEncoder.encode(text);
    if (FFile->write(bytes) != bytes.size())
        throw EInOutError(QStringLiteral("Cannot write file \"%1\": %2").arg(FFile->fileName(), FFile->errorString()));
}
