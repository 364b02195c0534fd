#pragma once

#include "parsing/UDateFormatMatcher.h"

class TTableStruct;

// The matcher of a database destination: only the table's date/time columns
// take a format, and the parser is the table structure's, asked for anew
// each time because a change of database kind replaces it. The structure is
// borrowed and must outlive the matcher.
class TTableDateFormatMatcher : public TDateFormatMatcher
{
public:
    explicit TTableDateFormatMatcher(TTableStruct &tableStruct);

    TDateFormatParser *GetParser() const override;
    bool IsEnabled() const override { return true; }
    bool IsDateColumn(const QString &columnName) const override;

private:
    TTableStruct &FTableStruct;
};
