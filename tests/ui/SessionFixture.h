#pragma once

#include "../e2e/E2ESupport.h"
#include "UiTestSupport.h"

#include <memory>
#include <ostream>

// Readable failure messages for Qt texts.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << "{";
    for (const QString &text : list)
        *os << "\n  \"" << text.toStdString() << '"';
    *os << " }";
}

class TConvertSession;

// Widget tests over a session file: a MongoDB test server of their own
// seeded with numbered documents, the PostgreSQL peer as the target, both
// logged on the way a session file's sections say, and the session loaded
// through the session factory.
class SessionUiTest : public UiTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the server with the documents {"n": n, "note": "note n"} of
    // the collection "docs" (document n made by `document` when given).
    void StartServer(int count, const std::function<QString(int)> &document = {});
    // Drops and creates public.<table> (n integer, note text).
    static void CreateTable(const QString &table);
    // The text of a session that copies "docs" (n, note) into public.<table>,
    // with its logon sections and its log file; `extra` adds keys.
    QString SessionText(const QString &table, const QString &extra = QString()) const;
    // Writes the session file, logs both sides on with its sections and
    // loads it.
    std::unique_ptr<TConvertSession> LoadSession(const QString &name, const QString &text);

    TestSupport::TempDir FDir;
    std::unique_ptr<E2E::MongoServer> FServer;
};
