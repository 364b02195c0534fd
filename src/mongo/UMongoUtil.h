#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

class TMongoWire;
class TMongoWireQuery;

// The collection a shell find text reads: the text before its ".find("
// call (the whole text without one), trimmed, with a "db." the user wrote.
QString FindCallCollection(const QString &text);
// The same without the shell's "db." in front: the name the server knows.
QString QueryCollection(const QString &text);
bool HasFindCall(const QString &text);

// Starts the query of a shell find text, db.<collection>.find(filter,
// projection) with optional chained calls, on the cursor. Chained calls
// (limit, sort, ...) are not sent; callers read ".limit(" themselves.
void ParseFindQuery(TMongoWireQuery &cursor, const QString &text);

// Runs shell text for the query window: a find text lists its documents as
// indented JSON (up to maxCount when above 0, else up to its .limit), any
// other text goes to the server's eval. Returns the number of documents.
int ExecuteShellQuery(TMongoWire &wire, const QString &text, QStringList &list, int maxCount);

// Evaluates a script on the server; its result ("retval") as indented JSON.
QString EvalScript(TMongoWire &wire, const QString &script);

// Re-indents JSON text for display, members in their order, non-ASCII
// characters unescaped; EJsonDecodeException on text that is no JSON.
QString PrettyJson(const QString &text);

// The order in which the program's JSON object reader enumerates members,
// which fixes the MongoDB reader's column order: descending by the 32-bit
// hash h := h * 129 + c + 0x9E370001 over the UTF-16 code units, equal
// hashes in ascending ordinal order.
uint32_t JsonMemberHash(QStringView name);
QStringList SortByJsonMemberHash(QStringList names);
