#pragma once

#include <QString>

class TSourceOptions;
class TDestOptions;

// Turns the column choice of one item into its field-map text and back. The
// text has one entry per source column, in source order, separated by "|";
// an entry is Include;source column;destination field;format;flag, with
// Include and flag written "-1" or "0".
class TFieldsMapStringTranslator
{
public:
    TFieldsMapStringTranslator(TSourceOptions &source, TDestOptions &dest) : FSource(source), FDest(dest) {}

    QString FieldMapToText() const;
    // Replaces the source's column choice and the destination's fields.
    // Raises "'x' is not a valid boolean value" for an Include or flag field
    // that is not a boolean text.
    void ApplyFieldMapText(const QString &text);

    // "-1", "0", "True", "False" (any case) and other integers (non-zero is
    // true), as the session files have always been read.
    static bool TextToBool(const QString &text);

private:
    TSourceOptions &FSource;
    TDestOptions &FDest;
};
