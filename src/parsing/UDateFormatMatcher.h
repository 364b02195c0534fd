#pragma once

#include "parsing/UDateFormatParser.h"

#include <QString>
#include <QStringList>

// Proposes a date format per destination column for the field-mapping page.
// The base proposes nothing; a subclass says when it applies and which
// columns hold dates. The parser is borrowed, never owned.
class TDateFormatMatcher
{
public:
    explicit TDateFormatMatcher(TDateFormatParser *parser = nullptr) : FParser(parser) {}
    virtual ~TDateFormatMatcher() = default;

    virtual TDateFormatParser *GetParser() const { return FParser; }
    virtual QString MatchFormat(int columnIndex, const TSampleRows &rows);
    virtual bool IsEnabled() const { return false; }
    virtual bool IsDateColumn(const QString &columnName) const { return false; }

    // Empty unless the matcher is enabled, the column is a date column and
    // there is a parser; otherwise MatchFormat.
    QString SuggestFormat(const QString &columnName, int columnIndex, const TSampleRows &rows);
    // The parser's choices, or an empty list without a parser.
    QStringList GetFormatChoices() const;

protected:
    TDateFormatParser *FParser;
};
