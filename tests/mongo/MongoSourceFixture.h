#pragma once

#include "MongoTestUtil.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// A test server seeded with the collections the MongoDB source tests read,
// started once per test program and stopped at its end.
namespace MongoSourceFixture {

// Documents of "shop.people"; document i (0-based) is described in the .cpp.
constexpr int kPeopleCount = 2500;
// Ages run 0..kPeopleCount-1, so "age < 40" matches 40 documents.

// The server (port 0 when it cannot run: tests skip). Users: "shop:u:pw"
// and "admin:root:secret"; authentication is not required.
uint16_t Port();
// A server of its own with arguments, for the logon tests.
std::unique_ptr<MongoTestUtil::TTestServer> StartServer(const QStringList &arguments);

// The texts one row of "people" must give, by column name.
QString ExpectedPeopleText(int index, const QString &column);

} // namespace MongoSourceFixture

#define SKIP_WITHOUT_SERVER(port)                                                                                    \
    if ((port) == 0)                                                                                                   \
    GTEST_SKIP() << "the MongoDB test server cannot run here"
