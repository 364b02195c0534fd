#pragma once

#include "OracleSyntax.h"
#include "TestSupport.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

class TUniConnection;

// Points the Oracle provider at the fake OCI library (tools/fakeoci) with a
// script and a call log in a temporary folder. A test fails when the library
// was not built. Every statement the provider prepares must pass the Oracle
// grammar (TestSupport::ExpectOracleSyntax), and the log must hold no
// "VIOLATION" line of the fake (a broken OCI rule): both checked when the
// log is cleared and when the test ends.
class FakeOciFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    void SetScript(const QString &script);
    QStringList Log() const;
    void ClearLog();
    // The log lines from the first one starting with "from".
    QStringList LogFrom(const QString &from) const;
    // A connection to "dbhost:1521:orcl" as scott/tiger, connected.
    std::unique_ptr<TUniConnection> Connect();
    // Leaves a statement the test prepares on purpose although it is no
    // valid Oracle out of the syntax check.
    void SkipSyntaxCheck(const QString &statement);

    TestSupport::TempDir FDir;

private:
    void ExpectPreparedSqlIsOracle() const;

    QStringList FNotOracle;
};
