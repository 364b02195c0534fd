#pragma once

#include "OracleSyntax.h"
#include "TestSupport.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

class TUniConnection;

// Points the Oracle provider at the fake OCI library (tools/fakeoci) with a
// script and a call log in a folder. Every statement the provider prepares
// must pass the Oracle grammar (TestSupport::ExpectOracleSyntax), and the log
// must hold no "VIOLATION" line of the fake (a broken OCI rule): both checked
// when the log is cleared and when the client stops. For fixtures of any
// base (FakeOciFixture below, the widget tests' wizards).
class FakeOciClient
{
public:
    explicit FakeOciClient(const TestSupport::TempDir &dir) : FDir(dir) {}

    // False (with a test failure) when the library was not built.
    bool Start();
    void Stop();

    void SetScript(const QString &script);
    QStringList Log() const;
    void ClearLog();
    // The log lines from the first one starting with "from".
    QStringList LogFrom(const QString &from) const;
    // Leaves a statement the test prepares on purpose although it is no
    // valid Oracle out of the syntax check.
    void SkipSyntaxCheck(const QString &statement);
    void ExpectPreparedSqlIsOracle() const;

private:
    const TestSupport::TempDir &FDir;
    QStringList FNotOracle;
};

// The fake client for one test, in a temporary folder. A test fails when
// the library was not built.
class FakeOciFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    void SetScript(const QString &script) { FClient.SetScript(script); }
    QStringList Log() const { return FClient.Log(); }
    void ClearLog() { FClient.ClearLog(); }
    QStringList LogFrom(const QString &from) const { return FClient.LogFrom(from); }
    // A connection to "dbhost:1521:orcl" as scott/tiger, connected.
    std::unique_ptr<TUniConnection> Connect();
    void SkipSyntaxCheck(const QString &statement) { FClient.SkipSyntaxCheck(statement); }

    TestSupport::TempDir FDir;

private:
    FakeOciClient FClient{FDir};
};
