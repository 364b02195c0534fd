/*
 * Checks OracleConnectString, which turns a server text, port, database and Direct flag into
 * either a TCP descriptor or the text passed on unchanged as an alias, and which throws EUniError
 * for server texts whose pieces would alter the descriptor.
 */
#include "platform/uni/UOciConnectString.h"
#include "platform/uni/UUniError.h"

#include <gtest/gtest.h>

namespace {

// A host:port:sid server text expands whether or not Direct is set, with spaces trimmed and any
// fourth piece dropped. Separate host, port and database expand only with Direct, and a port of 0
// becomes 1521.
TEST(OracleConnectStringTest, BuildsDescriptorsAndPassesAliases)
{
    const QString descriptor =
        QStringLiteral("(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=dbhost)(PORT=1521))(CONNECT_DATA=(SID=orcl)))");
    // Easy Connect texts with a slash expand to SERVICE_NAME even without Direct. One with a
    // trailing ":dedicated" passes through as it is, and an empty server passes the database on.
    struct
    {
        const char *Server;
        int Port;
        const char *Database;
        bool Direct;
        QString Expected;
    } cases[] = {
        {"dbhost:1521:orcl", 0, "", false, descriptor},
        {" dbhost : 1521 : orcl ", 0, "", true, descriptor},
        {"dbhost:1521:orcl:extra", 0, "", false, descriptor},
        {"dbhost", 1521, "orcl", true, descriptor},
        {"dbhost", 0, "orcl", true, descriptor}, // port 1521 by default
        {"dbhost", 1521, "orcl", false, QStringLiteral("dbhost")},
        {"SALES.EXAMPLE.COM", 0, "", false, QStringLiteral("SALES.EXAMPLE.COM")},
        // Easy Connect: by service name
        {"dbhost:1521/sales.example.com", 0, "", true,
         QStringLiteral("(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=dbhost)(PORT=1521))"
                        "(CONNECT_DATA=(SERVICE_NAME=sales.example.com)))")},
        {"//dbhost/FREEPDB1", 0, "", false,
         QStringLiteral("(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=dbhost)(PORT=1521))(CONNECT_DATA=(SERVICE_NAME=FREEPDB1)))")},
        {"dbhost:1522/svc:dedicated", 0, "", false, QStringLiteral("dbhost:1522/svc:dedicated")},
        {"", 0, "orcl", false, QStringLiteral("orcl")},
    };
    // Streaming the server text names the failing case, since every case shares one EXPECT_EQ.
    for (const auto &c : cases)
        EXPECT_EQ(OracleConnectString(QString::fromUtf8(c.Server), c.Port, QString::fromUtf8(c.Database), c.Direct),
                  c.Expected)
            << c.Server;
}

TEST(OracleConnectStringTest, RefusesPartsThatWouldChangeTheDescriptor)
{
    // Each text carries a parenthesis, a non-numeric or too large port, a space in the SID, or an
    // empty host.
    for (const char *server : {"db)(HOST=evil:1521:orcl", "dbhost:15x1:orcl", "dbhost:99999:orcl", "dbhost:1521:or cl",
                               "dbhost:1521:orcl)(X=1", ":1521:orcl", "dbhost:1521/svc)(X=1", "dbhost:15x1/svc"}) {
        try {
            OracleConnectString(QString::fromUtf8(server), 0, QString(), false);
            // ADD_FAILURE rather than FAIL, because FAIL returns from the test and would skip the
            // remaining server texts.
            ADD_FAILURE() << "accepted " << server;
        } catch (const EUniError &e) {
            // Only the prefix is checked, so the rest of the message can quote the offending text
            // freely.
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("The Oracle server \""))) << e.what();
        }
    }
}

} // namespace
