#pragma once

#include "engine/UFlatFileWriter.h"

// Delimited text: one line per row, values between quote characters (quotes
// doubled, line breaks replaced), CR LF after each row.
class TTxtWriter : public TFlatFileWriter
{
public:
    explicit TTxtWriter(const QString &encoding = QStringLiteral("UTF-8 + BOM"));

    QString ClassName() const override { return QStringLiteral("TTxtWriter"); }

    // Opens the file, then writes the header line when WriteHeader is set.
    void BeforeWork() override;
    void NewRecord() override { FRow.clear(); }
    void SetValue(int index, const QString &value) override;
    void Write() override;

    // Writes one line of plain text (a writer-supplied error row).
    void WriteLine(const QString &text);

    QString Delimiter = QStringLiteral(",");
    QString Quote = QStringLiteral("\"");
    bool QuoteAll = true;
    bool ReplaceLineBreaks = true;
    bool WriteHeader = false;
    bool TrailingDelimiter = false;

    QString Escape(const QString &value) const;

private:
    QString FRow;
};
