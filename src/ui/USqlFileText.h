#pragma once

#include <QString>

// The text of a query file (.sql, .mq): read in the encoding its byte-order
// mark names, else as UTF-8, else (bytes that are no UTF-8, as editors of
// old single-byte code pages write) as Latin-1, so that nothing is dropped.
// Written as UTF-8 without a mark, replacing the file whole or not at all.
// Both raise Exception naming the file when it cannot be read or written.
QString ReadSqlFileText(const QString &fileName);
void WriteSqlFileText(const QString &fileName, const QString &text);
