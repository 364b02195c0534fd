/*
 * The catalogue runs listDatabases or listCollections on the bound connection and parses the JSON
 * reply with nlohmann ordered_json, keeping member order. It then takes the "name" of each array
 * entry. Both list calls raise when no connection is bound, and a reply without the expected
 * members gives an empty list.
 */
#include "mongo/UMongoDictionary.h"

#include "mongo/UMongoConnection.h"
#include "mongo/bsonUtils.h"

#include <nlohmann/json.hpp>

namespace {

using TJson = nlohmann::ordered_json;

TJson ParseReply(const QString &text)
{
    try {
        return TJson::parse(text.toStdString());
    } catch (const nlohmann::json::exception &e) {
        // Malformed reply text surfaces as EJsonDecodeException carrying the parser's message.
        throw EJsonDecodeException(QString::fromUtf8(e.what()));
    }
}

// The "name" member of each object of a JSON array, in order.
QStringList NamesOf(const TJson &array)
{
    QStringList names;
    if (!array.is_array())
        return names;
    for (const TJson &item : array) {
        // Entries that are not objects, or that have no "name", are skipped rather than failing
        // the list.
        if (!item.is_object())
            continue;
        const auto name = item.find("name");
        if (name != item.end())
            names << QString::fromStdString(name->is_string() ? name->get<std::string>() : name->dump());
    }
    return names;
}

} // namespace

TMongoConnection &TMongoDictionary::Checked() const
{
    if (!FConnection)
        throw Exception(QStringLiteral("TMongoDictionary: no connection"));
    return *FConnection;
}

QStringList TMongoDictionary::GetDatabaseNames() const
{
    const TJson reply = ParseReply(Checked().RunCommand(QStringLiteral("{ listDatabases: 1 }")));
    // contains is checked first, so the const operator[] only reads a member that is there.
    return reply.contains("databases") ? NamesOf(reply["databases"]) : QStringList();
}

QStringList TMongoDictionary::GetCollectionNames() const
{
    const TJson reply = ParseReply(Checked().RunCommand(QStringLiteral("{ listCollections: 1 }")));
    const auto cursor = reply.find("cursor");
    if (cursor == reply.end() || !cursor->is_object())
        return {};
    const auto batch = cursor->find("firstBatch");
    // Only firstBatch is read; later batches of the cursor are not fetched.
    return batch == cursor->end() ? QStringList() : NamesOf(*batch);
}

// Unlike the list calls, this gives an empty string instead of raising when no connection is
// bound.
QString TMongoDictionary::GetDatabaseName() const { return FConnection ? FConnection->Database : QString(); }
