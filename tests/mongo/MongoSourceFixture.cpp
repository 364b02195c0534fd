/*
 * Builds the seed data for the MongoDB source tests, starts one shared test server with it, and
 * gives the text each "people" cell is expected to show. SeedJson puts the generated "people"
 * documents and a few small hand-written collections under a "shop" key, plus an "other" key.
 * TShared writes that JSON to a temporary file and starts a TTestServer on it with two --user
 * arguments. Port() builds TShared the first time it is called. ExpectedPeopleText repeats
 * PersonJson's formulas value by value, so the two must change together.
 */
#include "MongoSourceFixture.h"

#include <QDateTime>
#include <QFile>
#include <QTimeZone>

namespace MongoSourceFixture {

namespace {

constexpr qint64 kBaseDateMs = 1614834367089;  // 2021-03-04T05:06:07.089Z

// Hex form of i, left-padded with '0' to 24 characters; for example, i = 26 gives 22 zeros
// followed by "1a".
QString ObjectIdHex(int i) { return QStringLiteral("%1").arg(i, 24, 16, QLatin1Char('0')); }

// Document i of "people". The first one has every key; later ones vary:
// every 7th lacks "city", every 5th from 10 on has an "extra" key.
QString PersonJson(int i)
{
    QStringList members;
    members << QStringLiteral("\"_id\": {\"$oid\": \"%1\"}").arg(ObjectIdHex(i))
            << QStringLiteral("\"name\": \"n%1\"").arg(i) << QStringLiteral("\"age\": %1").arg(i);
    // Documents 3, 10, 17, … have no "city". Document 0 keeps it because 0 % 7 is 0. The city text
    // cycles c0..c9 with i % 10.
    if (i % 7 != 3)
        members << QStringLiteral("\"city\": \"c%1\"").arg(i % 10);
    members << QStringLiteral("\"nested\": {\"a\": %1, \"b\": [1, \"x\"]}").arg(i)
            << QStringLiteral("\"tags\": [\"t1\", \"t%1\"]").arg(i % 3)
            << QStringLiteral("\"items\": [{\"k\": %1}, {\"k\": \"v\"}]").arg(i)
            << QStringLiteral("\"when\": {\"$date\": {\"$numberLong\": \"%1\"}}").arg(kBaseDateMs + qint64(i) * 86400000)
            << QStringLiteral("\"price\": %1.25").arg(i) << QStringLiteral("\"flag\": %1").arg(i % 2 ? "false" : "true")
            << QStringLiteral("\"big\": {\"$numberLong\": \"%1\"}").arg(9007199254740993LL + i)
            << QStringLiteral("\"nothing\": null") << QStringLiteral("\"mixed\": [%1, {\"d\": 1}]").arg(i);
    // Only documents 10, 15, 20, … get "extra", so document 0 and the first documents never carry
    // it.
    if (i >= 10 && i % 5 == 0)
        members << QStringLiteral("\"extra\": 1");
    return u'{' + members.join(QStringLiteral(", ")) + u'}';
}

QString SeedJson()
{
    QStringList people;
    for (int i = 0; i < kPeopleCount; ++i)
        people << PersonJson(i);
    return QStringLiteral(
               "{\"shop\": {\"people\": [%1],"
               " \"bA\": [{\"_id\": 1, \"b\": 2, \"A\": 3}, {\"_id\": 2, \"A\": 4, \"c\": 5}],"
               " \"nac\": [{\"name\": \"x\", \"age\": 3, \"city\": \"y\", \"_id\": 7}],"
               " \"small\": [{\"v\": 1}, {\"v\": 2}, {\"v\": 3}]},"
               " \"other\": {\"things\": [{\"t\": 1}]}}")
        .arg(people.join(u','));
}

// Dir is declared before Server, so Server is destroyed first. The server process therefore stops
// before the directory holding its seed file is removed.
struct TShared
{
    QTemporaryDir Dir;
    std::unique_ptr<MongoTestUtil::TTestServer> Server;

    TShared()
    {
        const QString seed = Dir.filePath(QStringLiteral("seed.json"));
        QFile file(seed);
        if (file.open(QIODevice::WriteOnly))
            file.write(SeedJson().toUtf8());
        file.close();
        Server = std::make_unique<MongoTestUtil::TTestServer>(
            QStringList{QStringLiteral("--seed"), seed, QStringLiteral("--user"), QStringLiteral("shop:u:pw"),
                        QStringLiteral("--user"), QStringLiteral("admin:root:secret")});
    }
};

} // namespace

uint16_t Port()
{
    // A function-local static is built on the first call and destroyed at program exit, so every
    // test shares one server. If the TTestServer constructor throws, the static stays unbuilt and
    // the next call tries again.
    static TShared shared;
    return shared.Server->Port();
}

std::unique_ptr<MongoTestUtil::TTestServer> StartServer(const QStringList &arguments)
{
    // Each call starts a separate server process owned by the caller. Releasing the pointer stops
    // that process.
    return std::make_unique<MongoTestUtil::TTestServer>(arguments);
}

QString ExpectedPeopleText(int i, const QString &column)
{
    // Nested values are expected in compact JSON (no spaces), not in the spacing used in the seed.
    // "_id" is expected as ObjectID("…") around the padded hex.
    if (column == QLatin1String("_id"))
        return QStringLiteral("ObjectID(\"%1\")").arg(ObjectIdHex(i));
    if (column == QLatin1String("name"))
        return QStringLiteral("n%1").arg(i);
    if (column == QLatin1String("age"))
        return QString::number(i);
    if (column == QLatin1String("city"))
        return i % 7 == 3 ? QString() : QStringLiteral("c%1").arg(i % 10); // null: the column is NULL
    if (column == QLatin1String("nested"))
        return QStringLiteral("{\"a\":%1,\"b\":[1,\"x\"]}").arg(i);
    if (column == QLatin1String("tags"))
        return QStringLiteral("[\"t1\",\"t%1\"]").arg(i % 3);
    if (column == QLatin1String("items"))
        return QStringLiteral("[{\"k\":%1},{\"k\":\"v\"}]").arg(i);
    if (column == QLatin1String("when")) {
        // For example, i = 1 gives the base plus 86400000 ms, shown in UTC as
        // 2021-03-05T05:06:07.089 with milliseconds kept.
        const QDateTime when = QDateTime::fromMSecsSinceEpoch(kBaseDateMs + qint64(i) * 86400000, QTimeZone::utc());
        return when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    }
    if (column == QLatin1String("price"))
        return QStringLiteral("%1.25").arg(i);
    if (column == QLatin1String("flag"))
        return i % 2 ? QStringLiteral("false") : QStringLiteral("true");
    if (column == QLatin1String("big"))
        return QString::number(9007199254740993LL + i);
    if (column == QLatin1String("nothing"))
        return QString();
    if (column == QLatin1String("mixed"))
        return QStringLiteral("[%1,{\"d\":1}]").arg(i);
    // An unknown column gives "?" plus its name, so a test that asks for a column the seed lacks
    // fails and shows that name.
    return QStringLiteral("?") + column;
}

} // namespace MongoSourceFixture
