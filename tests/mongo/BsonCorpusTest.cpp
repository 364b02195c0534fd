// Runs the public BSON corpus (shipped by Debian's golang-mongodb-mongo-driver-dev)
// in place: every valid case must decode (and, unless its mapping is lossy,
// re-encode to the same bytes) and read into row text, every decode-error
// case must raise.

#include "MongoTestUtil.h"
#include "mongo/UMongoReader.h"
#include "mongo/bsonUtils.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>

using namespace MongoTestUtil;

namespace {

const char *CorpusDir = "/usr/share/gocode/src/go.mongodb.org/mongo-driver/data/bson-corpus";

// Valid cases that decode but whose mapping loses the BSON type on the way
// back, each for the reason given. Binary subtypes 2 and 6 come back as
// subtype 0 and UUID subtype 3 as subtype 4 (checked by subtype below).
const std::set<std::string> LossyCases = {
    "null.json/Null",                        // a Null member is left out
    "symbol.json/*",                         // symbols become strings
    "multi-type-deprecated.json/*",          // holds a symbol and a null
    "multi-type.json/*",                     // holds a null and a UUID of subtype 3... as 4
};

// Decode-error cases the mapping accepts on purpose: any non-zero boolean
// byte reads as true.
const std::set<std::string> AcceptedOnPurpose = {
    "boolean.json/Invalid boolean value of 2",
    "boolean.json/Invalid boolean value of -1",
};

bool Listed(const std::set<std::string> &set, const std::string &file, const std::string &description)
{
    return set.count(file + "/" + description) || set.count(file + "/*");
}

// The binary subtype of the corpus' single-element documents {"x": binary}.
int BinarySubtype(const QByteArray &bytes) { return bytes.size() > 11 ? uchar(bytes[11]) : -1; }

class BsonCorpus : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!QDir(QString::fromLatin1(CorpusDir)).exists())
            GTEST_SKIP() << "BSON corpus not installed (Debian package golang-mongodb-mongo-driver-dev)";
    }

    template <class F>
    void ForEachFile(F f)
    {
        const QStringList files = QDir(QString::fromLatin1(CorpusDir)).entryList({"*.json"}, QDir::Files, QDir::Name);
        ASSERT_FALSE(files.isEmpty());
        for (const QString &name : files) {
            QFile file(QDir(QString::fromLatin1(CorpusDir)).filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            f(name.toStdString(), nlohmann::json::parse(file.readAll().toStdString()));
        }
    }
};

TEST_F(BsonCorpus, ValidCasesDecodeAndReencode)
{
    int lossless = 0;
    ForEachFile([&](const std::string &file, const nlohmann::json &suite) {
        for (const auto &c : suite.value("valid", nlohmann::json::array())) {
            const std::string description = c["description"];
            const QByteArray bytes = FromHex(c["canonical_bson"].get<std::string>().c_str());
            const int subtype = file == "binary.json" ? BinarySubtype(bytes) : -1;
            SCOPED_TRACE(file + "/" + description);
            IBSONDocumentPtr doc;
            ASSERT_NO_THROW(doc = DecodeAll(bytes));
            const bool lossy = Listed(LossyCases, file, description) || subtype == 0x02 || subtype == 0x03 ||
                               subtype == 0x06;
            if (!lossy) {
                EXPECT_EQ(Encode(doc).toHex().toStdString(), bytes.toHex().toStdString());
                ++lossless;
            }
        }
    });
    EXPECT_GT(lossless, 200);
}

// Every valid document of the corpus reads into the texts of a row (and its
// JSON) without an error: no BSON type ends a read.
TEST_F(BsonCorpus, EveryValidDocumentReadsIntoRowText)
{
    int documents = 0;
    ForEachFile([&](const std::string &file, const nlohmann::json &suite) {
        for (const auto &c : suite.value("valid", nlohmann::json::array())) {
            SCOPED_TRACE(file + "/" + c["description"].get<std::string>());
            for (const char *form : {"canonical_bson", "degenerate_bson"}) {
                // Array keys other than 0, 1, 2... are refused: a reader cannot
                // tell what such an array holds.
                if (!c.contains(form) || (file == "array.json" && std::string(form) == "degenerate_bson"))
                    continue;
                const IBSONDocumentPtr doc = DecodeAll(FromHex(c[form].get<std::string>().c_str()));
                const TVariant pairs = doc->ToPairArray();
                const auto &items = pairs.AsArray().Items();
                for (size_t i = 0; i + 1 < items.size(); i += 2)
                    EXPECT_NO_THROW(MongoValueText(items[i + 1])) << items[i].AsString().toStdString();
                EXPECT_NO_THROW(BsonToJson(doc));
                ++documents;
            }
        }
    });
    EXPECT_GT(documents, 300);
}

// A Decimal128 is shown as its exact decimal text: the very text the
// canonical Extended JSON of MongoDB gives.
TEST_F(BsonCorpus, Decimal128TextsAreTheCanonicalOnes)
{
    int checked = 0;
    ForEachFile([&](const std::string &file, const nlohmann::json &suite) {
        if (file.rfind("decimal128", 0) != 0)
            return;
        for (const auto &c : suite.value("valid", nlohmann::json::array())) {
            SCOPED_TRACE(file + "/" + c["description"].get<std::string>());
            const nlohmann::json extjson = nlohmann::json::parse(c["canonical_extjson"].get<std::string>());
            const std::string expected = extjson["d"]["$numberDecimal"];
            const IBSONDocumentPtr doc = DecodeAll(FromHex(c["canonical_bson"].get<std::string>().c_str()));
            EXPECT_EQ(MongoValueText(doc->Get_Item(QStringLiteral("d"))).toStdString(), expected);
            ++checked;
        }
    });
    EXPECT_GT(checked, 200);
}

TEST_F(BsonCorpus, DecodeErrorCasesRaise)
{
    int raised = 0;
    ForEachFile([&](const std::string &file, const nlohmann::json &suite) {
        for (const auto &c : suite.value("decodeErrors", nlohmann::json::array())) {
            const std::string description = c["description"];
            const QByteArray bytes = FromHex(c["bson"].get<std::string>().c_str());
            SCOPED_TRACE(file + "/" + description);
            if (Listed(AcceptedOnPurpose, file, description)) {
                EXPECT_NO_THROW(DecodeAll(bytes));
                continue;
            }
            EXPECT_THROW(DecodeAll(bytes), Exception);
            ++raised;
        }
    });
    EXPECT_GT(raised, 50);
}

} // namespace
