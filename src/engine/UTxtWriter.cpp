/*
 * Formats each row as one delimited line: NewRecord clears the row buffer, SetValue appends each
 * value with its delimiter, and Write ends it with CR LF. BeforeWork opens the file and, if asked,
 * writes the quoted field names first.
 */
#include "engine/UTxtWriter.h"

TTxtWriter::TTxtWriter(const QString &encoding) { SetEncoding(encoding); }

void TTxtWriter::BeforeWork()
{
    Open();
    if (!WriteHeader)
        return;
    const QStringList fields = GetFields();
    QString header;
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0)
            header += Delimiter;
        header += Quote + fields[i] + Quote;
    }
    WriteLine(header);
}

QString TTxtWriter::Escape(const QString &value) const
{
    QString result = value;
    // Quotes are doubled only when the quote character is the double quote; with line breaks
    // replaced, CR LF becomes one space.
    if (Quote == QLatin1String("\""))
        result.replace(u'"', QStringLiteral("\"\""));
    if (ReplaceLineBreaks) {
        result.replace(u'\r', u' ');
        result.remove(u'\n');
    }
    return result;
}

void TTxtWriter::SetValue(int index, const QString &value)
{
    if (!QuoteAll && IsNumericField(index))
        FRow += value;
    else
        FRow += Quote + Escape(value) + Quote;
    const bool last = index == GetFields().size() - 1;
    if (!last || TrailingDelimiter)
        FRow += Delimiter;
}

void TTxtWriter::Write() { WriteLine(FRow); }

void TTxtWriter::WriteLine(const QString &text) { WriteText(text + QStringLiteral("\r\n")); }
