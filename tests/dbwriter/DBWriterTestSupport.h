#pragma once

#include "OracleSyntax.h"
#include "FakeOciFixture.h"
#include "TestSupport.h"
#include "platform/UExceptions.h"
#include "targetdb/UDBObjectFactory.h"
#include "platform/UMemoryLogAppender.h"
#include "platform/uni/UUniConnection.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

class TDataWriter;
class TDBTableStruct;
class TPostgresWriter;

using namespace Qt::Literals::StringLiterals;

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList &list, std::ostream *out)
{
    *out << "{\n";
    for (const QString &text : list)
        *out << "  \"" << text.toStdString() << "\"\n";
    *out << "}";
}

// The call raises an Exception whose message is exactly `message`.
template <typename F> void ExpectThrowsMessage(F &&call, const QString &message)
{
    try {
        call();
        ADD_FAILURE() << "no exception, expected: " << message.toStdString();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), message);
    }
}

// Drives a writer as the row loop does: a value or write error costs its
// row, and the next row goes on. A null QString is a missing value (NULL).
// Returns the messages of the failed rows.
QStringList WriteRows(TDataWriter &writer, const QList<QStringList> &rows);

// Collects the lines of the Global logger from the given level while alive.
class TLogCapture
{
public:
    explicit TLogCapture(LogLevel level);
    ~TLogCapture();
    QString Text() const { return FAppender.GetText(); }

private:
    TMemoryLogAppender FAppender;
};

// A target factory connected to the throwaway PostgreSQL cluster, with the
// empty schema qm_dbw, and a second connection that looks at the tables
// from outside the writer's transaction. Skips without the peer.
class PgWriterTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs SQL text on the observing connection (its own transactions).
    void Exec(const QString &sql);
    // Rows of a query as "v1|v2|...", NULL written as NULL.
    QStringList Rows(const QString &sql);
    qint64 Count(const QString &table);

    // qm_dbw.<table> filled from the database, in the write mode.
    std::unique_ptr<TDBTableStruct> Table(const QString &table, const QString &mode = u"Append"_s,
                                          const QString &key = QString());
    // A PostgreSQL writer on the factory's connection for the structure.
    std::unique_ptr<TPostgresWriter> Writer(TDBTableStruct &table);

    std::unique_ptr<TDBObjectFactory> FFactory;
    std::unique_ptr<TUniConnection> FObserver;
};

