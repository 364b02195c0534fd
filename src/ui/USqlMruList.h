#pragma once

#include "platform/USettingsStore.h"

// The SQL files opened or saved most recently (ten at most, newest first),
// kept per user under "Software\Brindlex\Quillmere\SqlFileList".
class TSqlMruList
{
public:
    TSqlMruList();

    void AddFile(const QString &fileName);
    QStringList Files() const;

private:
    TRecentList FList;
};
