/*
 * Wraps a settings-backed recent-file list stored under a fixed per-user key.
 */
#include "ui/USqlMruList.h"

TSqlMruList::TSqlMruList() : FList(QStringLiteral("Software\\Brindlex\\Quillmere\\SqlFileList")) {}

void TSqlMruList::AddFile(const QString &fileName) { FList.Add(fileName); }

QStringList TSqlMruList::Files() const { return FList.Items(); }
