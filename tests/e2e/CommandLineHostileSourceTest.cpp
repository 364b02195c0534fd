#include "E2ESupport.h"
#include "app/UQuillmere.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

// Command-line runs against a MongoDB server that misbehaves
// (tools/mongoserver --hostile): the run must end, and its log must say
// why, within the time-outs the session gives.
using namespace E2E;

namespace {

const char *const kSeed = R"({"shop": {"orders": [{"orderNo": 1}, {"orderNo": 2}]}})";

QString Source(const QString &port, const QString &extra = QString())
{
    return SourceSection(port) + "ConnectTimeoutMS=500\r\nSocketTimeoutMS=500\r\n" + extra;
}

} // namespace

// The logon: a silent server, one that fails ping (an error reply or a
// dropped connection), random bytes after a valid handshake, an absurd
// SCRAM iteration count. Each used to hang or to end with an empty log.
TEST(CommandLineHostileSource, TheLogonFailsWithTheReasonInTheLog)
{
    struct TCase
    {
        const char *Name;
        const char *Version;
        QStringList Server;
        QString Logon;     // more of the SourceDB section
        QString Expected;  // a regular expression for the one log line, %1 the server
    };
    const TCase cases[] = {
        {"no answer to the handshake", "3.0", {"--hostile", "silent"}, "",
         R"(MongoWire: the server %1 sent nothing for 0\.5 s \(SocketTimeoutMS\))"},
        {"half a handshake reply", "6.0", {"--hostile", "half-reply", "--hostile-commands", "isMaster"}, "",
         R"(MongoWire: the server %1 sent nothing for 0\.5 s \(SocketTimeoutMS\))"},
        {"ping refused", "6.0", {"--fail-command", R"({"failCommands": ["ping"], "errorCode": 13, "errmsg": "no"})"},
         "", R"(MongoWire: ping to %1 failed: Command "ping" failed: no)"},
        {"connection dropped at ping", "3.0",
         {"--fail-command", R"({"failCommands": ["ping"], "closeConnection": true})"}, "",
         R"(MongoWire: ping to %1 failed: MongoWire: invalid response)"},
        {"random bytes after the handshake", "3.0",
         {"--hostile", "random-bytes", "--hostile-commands", "after-handshake"}, "",
         R"(MongoWire: ping to %1 failed: MongoWire: .+)"},
        {"absurd SCRAM iteration count", "6.0",
         {"--auth", "--user", "shop:reader:pw", "--scram-iterations", "2147483647"}, "Username=reader\r\nPassword=pw\r\n",
         R"(MongoWire: failed to authenticate as "reader": the server asks for 2147483647 SCRAM iterations, )"
         R"(more than the 10000000 this program allows)"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TestSupport::TempDir dir;
        TestSupport::WriteFile(dir.Path("seed.json"), kSeed);
        MongoServer server(c.Version, dir.Path("seed.json"), c.Server, dir.Path());
        ASSERT_FALSE(server.Port.isEmpty());
        const QString log = RunSession(dir, "orders.uld", Source(server.Port, c.Logon) + "[Convert]\r\n");
        const QString pattern = "^\\[error\\]\tCan not via ini login database shop\\. " +
                                QString(c.Expected)
                                    .replace("%1", QRegularExpression::escape("\"127.0.0.1:" + server.Port + "\"")) +
                                "$";
        EXPECT_TRUE(QRegularExpression(pattern).match(log).hasMatch()) << log.toStdString() << "\n"
                                                                        << pattern.toStdString();
    }
}

// A server that stops answering once the rows are asked for: the item
// fails with the time-out, the run ends.
TEST(CommandLineHostileSource, AServerThatStopsAnsweringEndsTheRunWithAnError)
{
    if (!HavePostgres())
        GTEST_SKIP() << "no PostgreSQL peer";
    for (const char *version : {"3.0", "6.0"}) {
        SCOPED_TRACE(version);
        TestSupport::TempDir dir;
        TestSupport::WriteFile(dir.Path("seed.json"), kSeed);
        MongoServer server(version, dir.Path("seed.json"),
                           {"--hostile", "half-reply", "--hostile-commands", "count,find,aggregate"}, dir.Path());
        ASSERT_FALSE(server.Port.isEmpty());
        PgValue("drop table if exists hostile_orders");
        PgValue("create table hostile_orders (order_no integer)");
        const QString log = RunSession(dir, "orders.uld",
                                       Source(server.Port) + PgTargetSection() +
                                           "[Convert]\r\nConvertType=MongoCollectionToTable\r\nSourceCollection=orders\r\n"
                                           "MapColumns=1\r\nColumns=1\r\nSelectedColumnNames=orderNo\r\n"
                                           "DestSchema=public\r\nDestTable=hostile_orders\r\nLoadType=0\r\n"
                                           "DestFields=order_no;;;\r\n");
        EXPECT_TRUE(log.contains("MongoWire: the server \"127.0.0.1:" + server.Port +
                                 "\" sent nothing for 0.5 s (SocketTimeoutMS)"))
            << log.toStdString();
    }
}
