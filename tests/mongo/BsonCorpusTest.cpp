// Runs the public BSON corpus (shipped by Debian's golang-mongodb-mongo-driver-dev)
// in place: every valid case whose types the variant model holds must decode
// and re-encode to the same bytes, every decode-error case must raise.

#include "MongoTestUtil.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>

using namespace MongoTestUtil;

namespace {

const char *CorpusDir = "/usr/share/gocode/src/go.mongodb.org/mongo-driver/data/bson-corpus";

// Types the variant model has no kind for: decoding them raises.
const std::set<std::string> UnsupportedFiles = {
    "code_w_scope.json", "dbpointer.json", "decimal128-1.json", "decimal128-2.json", "decimal128-3.json",
    "decimal128-4.json", "decimal128-5.json", "decimal128-6.json", "decimal128-7.json", "maxkey.json",
    "minkey.json",       "undefined.json", "multi-type.json",   "multi-type-deprecated.json"};

// Valid cases that decode but whose mapping loses the BSON type on the way
// back, each for the reason given. Binary subtypes 2 and 6 come back as
// subtype 0 and UUID subtype 3 as subtype 4 (checked by subtype below).
const std::set<std::string> LossyCases = {
    "null.json/Null",                // a Null member is left out
    "regex.json/regex with slash",   // a "/" in the pattern cuts the text form
    "symbol.json/*",                 // symbols become strings
    "timestamp.json/*",              // timestamps become Int64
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
            const bool unsupported = UnsupportedFiles.count(file) || subtype == 0x01 || subtype == 0x05 ||
                                     subtype == 0x07 || subtype == 0x80;
            SCOPED_TRACE(file + "/" + description);
            if (unsupported) {
                EXPECT_THROW(DecodeAll(bytes), Exception);
                continue;
            }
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
    EXPECT_GT(lossless, 50);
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
