#pragma once

#include "parsing/UDateFormatMatcher.h"

// The matcher of file destinations: every column may hold dates, and only a
// format the file's target can write is proposed (no Excel serials, no
// "yyyymm", nothing for an undetectable column). The parser comes from the
// destination's options and is borrowed.
class TFileDateFormatMatcher : public TDateFormatMatcher
{
public:
    using TDateFormatMatcher::TDateFormatMatcher;

    QString MatchFormat(int columnIndex, const TSampleRows &rows) override;
    bool IsEnabled() const override { return true; }
    bool IsDateColumn(const QString &) const override { return true; }
};
