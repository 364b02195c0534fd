#pragma once

#include "platform/UIniFile.h"

// The reader of session files. Values up to 307,200 characters (long queries,
// column lists and field maps) are read whole. A longer value is refused with
// an error rather than cut, so that nothing of a session is lost silently.
class TMyIniFile : public TIniFile
{
public:
    static constexpr int kMaxValueLength = 307200;

    using TIniFile::TIniFile;

    QString ReadString(const QString &section, const QString &ident, const QString &def) const override;
};
