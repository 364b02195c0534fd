/*
 * Turns shell-style query text into MongoDB wire queries and formats the replies as JSON.
 * ExecuteShellQuery sends text without ".find" (or with ".count(") to the server's eval, and hands
 * find texts to ParseFindQuery. ParseFindQuery locates the find call, cuts its arguments at the
 * first top-level comma into filter and projection, reads the chained sort, skip and limit calls,
 * and starts the query on the cursor. Replies are turned into ordered JSON, whose member order is
 * kept. The member-hash functions at the end are independent and give the column order of names.
 */
#include "mongo/UMongoUtil.h"

#include "parsing/UConvertError.h"
#include "platform/UExceptions.h"

#include "platform/ULog.h"
#include "mongo/bsonUtils.h"
#include "mongo/mongoWire.h"

#include <QRegularExpression>
#include <algorithm>
#include <nlohmann/json.hpp>

namespace {

using TJson = nlohmann::ordered_json; // keeps members in their order, 64-bit integers exact

TJson ParseJson(const QString &text)
{
    try {
        // Library parse errors become EJsonDecodeException, keeping the library's message.
        return TJson::parse(text.toStdString());
    } catch (const nlohmann::json::exception &e) {
        throw EJsonDecodeException(QStringLiteral("Invalid JSON: ") + QString::fromUtf8(e.what()));
    }
}

QString IndentedText(const TJson &json)
{
    // Indents by two spaces and keeps non-ASCII characters as they are. Invalid UTF-8 is replaced
    // with U+FFFD instead of throwing.
    return QString::fromStdString(json.dump(2, ' ', false, TJson::error_handler_t::replace));
}

IBSONDocumentPtr DocumentOf(const QString &json)
{
    // Empty text gives an empty document, so "find()" has an empty filter, which matches every
    // document.
    return json.isEmpty() ? CreateBSONDocument() : JsonToBson(json);
}

// The same for a part of a query text: a value that cannot be converted (a
// date that does not exist) names the query it stands in, which the log
// otherwise shows only at debug level.
IBSONDocumentPtr QueryDocumentOf(const QString &json, const QString &query)
{
    try {
        return DocumentOf(json);
    } catch (const EConvertError &e) {
        // Only conversion errors get the query appended, after a CRLF; every other exception
        // passes through unchanged.
        throw EConvertError(e.Message() + QStringLiteral("\r\nQuery: ") + query);
    }
}

// The argument of a chained call such as ".sort({a: 1})" in the text after
// find(...), up to its matching ")"; null when the call is absent.
QString ChainedArgument(const QString &chain, const QString &call)
{
    // Matches a dot, a word and an opening parenthesis, with spaces allowed between them. The
    // regex is static, so it is compiled once.
    static const QRegularExpression calls(QStringLiteral("\\.\\s*(\\w+)\\s*\\("));
    for (const QRegularExpressionMatch &m : calls.globalMatch(chain)) {
        // The first call of the given name wins; later repeats of it are ignored.
        if (m.captured(1) != call)
            continue;
        // The depth starts at 1 for the parenthesis the regex has already consumed.
        int depth = 1;
        QChar quote;
        for (qsizetype i = m.capturedEnd(); i < chain.size(); ++i) {
            const QChar c = chain[i];
            // Parentheses inside quotes are not counted. A backslash skips the next character, so
            // an escaped quote does not end the string.
            if (!quote.isNull()) {
                if (c == u'\\')
                    ++i;
                else if (c == quote)
                    quote = QChar();
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'(') {
                ++depth;
            } else if (c == u')' && --depth == 0) {
                // For the chain ".sort({a: 1}).limit(5)", "sort" gives "{a: 1}" and "limit" gives
                // "5".
                return chain.mid(m.capturedEnd(), i - m.capturedEnd()).trimmed();
            }
        }
        // A call that is never closed takes the rest of the text as its argument.
        return chain.mid(m.capturedEnd()).trimmed();
    }
    return QString();
}

int32_t ChainedNumber(const QString &chain, const QString &call)
{
    const QString text = ChainedArgument(chain, call);
    // An absent call counts as 0.
    if (text.isNull())
        return 0;
    bool ok = false;
    // The text is already trimmed. Anything that is not a plain decimal integer, such as "5.5",
    // raises EConvertError.
    const int32_t n = text.toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return n;
}

// Where the ".find(" call of a shell text begins; -1 without one. A name
// such as "audit.findings" is not a call.
qsizetype FindCallAt(const QString &text, qsizetype *argumentsAt = nullptr)
{
    static const QRegularExpression call(QStringLiteral("\\.find\\s*\\("));
    const QRegularExpressionMatch m = call.match(text);
    if (!m.hasMatch())
        return -1;
    if (argumentsAt)
        *argumentsAt = m.capturedEnd();
    // The returned position is that of the dot before "find".
    return m.capturedStart();
}

// The first comma of the text outside braces, brackets, parentheses and
// strings; -1 without one. Filter and projection are split there, so a
// filter such as {$or: [{_id: 1}, {_id: 2}]} stays whole.
qsizetype TopLevelComma(const QString &text)
{
    int depth = 0;
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            // Uses the same quote and escape rules as ChainedArgument.
            if (c == u'\\')
                ++i;
            else if (c == quote)
                quote = QChar();
            continue;
        }
        switch (c.unicode()) {
        case '"':
        case '\'':
            quote = c;
            break;
        case '{':
        case '[':
        case '(':
            ++depth;
            break;
        case '}':
        case ']':
        case ')':
            --depth;
            break;
        case ',':
            // For "{a: 1}, {b: 1}" the result is 6.
            if (depth == 0)
                return i;
            break;
        default:
            break;
        }
    }
    return -1;
}

} // namespace

QString FindCallCollection(const QString &text)
{
    const qsizetype at = FindCallAt(text);
    // "db.orders.find({})" gives "db.orders". Text without a find call is returned whole, trimmed.
    return (at < 0 ? text : text.left(at)).trimmed();
}

bool HasFindCall(const QString &text) { return FindCallAt(text) >= 0; }

QString QueryCollection(const QString &text)
{
    QString collection = FindCallCollection(text);
    // Only a leading "db." is removed, so "db.orders" becomes "orders".
    if (collection.startsWith(QLatin1String("db.")))
        collection.remove(0, 3);
    return collection;
}

void ParseFindQuery(TMongoWireQuery &cursor, const QString &text)
{
    const QString collection = QueryCollection(text);
    qsizetype argumentsAt = 0;
    const qsizetype findAt = FindCallAt(text, &argumentsAt);
    // Without a find call the arguments are empty, and the query runs with an empty filter.
    QString args = findAt < 0 ? QString() : text.mid(argumentsAt);
    // The first chained call, also when a line break stands before its dot.
    static const QRegularExpression chainStart(QStringLiteral("\\)\\s*\\.(?=[A-Za-z_])"));
    // capturedStart is -1 when there is no match. Only the first ")" followed by a dot and a
    // letter counts.
    const qsizetype chained = chainStart.match(args).capturedStart();
    QString chain;
    if (chained >= 0) {
        chain = args.mid(chained + 1);
        // Cuts the arguments just before that ")", which leaves the text inside find(...).
        args = args.left(chained);
        while (!args.isEmpty() && args.back().isSpace())
            args.chop(1);
        if (args.endsWith(QLatin1Char(')')))
            args.chop(1);
    } else {
        // Without chained calls the text is cut at its last ")", so "{a: 1})" gives "{a: 1}". With
        // no ")" at all, the result is empty.
        args = args.left(std::max<qsizetype>(args.lastIndexOf(QLatin1Char(')')), 0));
    }

    QString filter, projection;
    // Blank arguments leave both filter and projection empty.
    if (!args.trimmed().isEmpty()) {
        const qsizetype comma = TopLevelComma(args);
        filter = (comma < 0 ? args : args.left(comma)).trimmed();
        if (comma >= 0)
            projection = args.mid(comma + 1).trimmed();
    }

    TLogger &log = GetLogger();
    log.Debug(QStringLiteral("Query: ") + text);
    log.Debug(QStringLiteral("QueryJson: ") + filter);
    log.Debug(QStringLiteral("SelectorJson: ") + projection);

    // Chained sort, skip and limit shape the result like the shell does;
    // other chained calls do not change which documents come back.
    IBSONDocumentPtr query = QueryDocumentOf(filter, text);
    const QString sort = ChainedArgument(chain, QStringLiteral("sort"));
    if (!sort.isEmpty()) {
        log.Debug(QStringLiteral("SortJson: ") + sort);
        // A sort wraps the filter as {$query, $orderby}, the form the legacy query message takes.
        query = BuildBSONDocument({"$query", TVariant(query), "$orderby", TVariant(QueryDocumentOf(sort, text))});
    }
    const int32_t skip = ChainedNumber(chain, QStringLiteral("skip"));
    if (skip < 0)
        throw EConvertError(QStringLiteral("skip must not be negative: %1").arg(skip));
    // The skip is added to any skip the cursor already has.
    cursor.SetNumberToSkip(cursor.NumberToSkip() + skip);
    // The sign is dropped, so limit(-5) takes 5.
    cursor.SetLimit(std::abs(ChainedNumber(chain, QStringLiteral("limit"))));
    cursor.Query(collection, query, 0, QueryDocumentOf(projection, text));
}

int ExecuteShellQuery(TMongoWire &wire, const QString &text, QStringList &list, int maxCount)
{
    list.clear();
    const QString lower = text.toLower();
    // The test runs on lowercased text. Eval text gives one list entry and a count of 0.
    if (!lower.contains(QLatin1String(".find")) || lower.contains(QLatin1String(".count("))) {
        list << EvalScript(wire, text);
        return 0;
    }

    int limit = 0;
    const QString limitCall = QStringLiteral(".limit(");
    const qsizetype limitAt = lower.indexOf(limitCall);
    if (limitAt >= 0) {
        const qsizetype from = limitAt + limitCall.size();
        // The first ".limit(" is read again here, up to the next ")". Without a closing
        // parenthesis, the rest of the text is taken.
        const QString number = lower.mid(from, lower.indexOf(QLatin1Char(')'), from) - from).trimmed();
        bool ok = false;
        limit = number.toInt(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(number));
    }

    TMongoWireQuery cursor(wire);
    ParseFindQuery(cursor, text);
    if (maxCount > 0)
        cursor.SetLimit(0); // the caller's maximum wins over the query's limit
    // With maxCount 100 and limit(5), up to 100 documents come back. With maxCount 0 and limit(5),
    // the loop and the cursor both stop at 5.
    const int wanted = maxCount > 0 ? maxCount : limit;
    // One document is refilled by each Next and converted before the next call.
    const IBSONDocumentPtr doc = CreateBSONDocument();
    int count = 0;
    while ((wanted <= 0 || count < wanted) && cursor.Next(doc)) {
        list << PrettyJson(BsonToJson(doc));
        ++count;
    }
    return count;
}

QString EvalScript(TMongoWire &wire, const QString &script)
{
    // Sends the eval command to the "$cmd" collection through Get.
    const IBSONDocumentPtr reply = wire.Get(QStringLiteral("$cmd"), BuildBSONDocument({"eval", script}));
    TJson json = ParseJson(BsonToJson(reply));
    // Servers from MongoDB 4.2 on have no "eval" and answer ok 0.
    if (json.is_object() && json.contains("ok") && json["ok"].is_number() && json["ok"].get<double>() == 0) {
        const QString message = json.contains("errmsg") && json["errmsg"].is_string()
                                    ? QString::fromStdString(json["errmsg"].get<std::string>())
                                    : QString();
        // A code of 59, or an error message containing "no such command", is taken to mean that
        // the server has no eval.
        const bool noEval = (json.contains("code") && json["code"].is_number() && json["code"].get<int>() == 59) ||
                            message.contains(QLatin1String("no such command"));
        if (noEval)
            throw Exception(QStringLiteral("This MongoDB server does not run scripts: eval was removed in MongoDB "
                                           "4.2. Write the query as find(...) or aggregate(...) instead."));
        throw Exception(message.isEmpty() ? QStringLiteral("eval failed") : message);
    }
    // Only retval is shown when the reply has one; otherwise the whole reply is shown.
    if (json.is_object() && json.contains("retval"))
        json = TJson(json["retval"]);
    return IndentedText(json);
}

QString PrettyJson(const QString &text) { return IndentedText(ParseJson(text)); }

uint32_t JsonMemberHash(QStringView name)
{
    uint32_t h = 0;
    for (const QChar c : name)
        h = h * 129 + c.unicode() + 0x9E370001u; // unsigned arithmetic wraps modulo 2^32
    return h;
}

QStringList SortByJsonMemberHash(QStringList names)
{
    std::vector<std::pair<uint32_t, QString>> keyed;
    keyed.reserve(size_t(names.size()));
    // Each name is hashed once and moved into its pair, so the sort does not rehash.
    for (QString &n : names)
        keyed.emplace_back(JsonMemberHash(n), std::move(n));
    // Sorts by descending hash. Equal hashes fall back to a case-sensitive comparison of UTF-16
    // code units.
    std::sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) {
        if (a.first != b.first)
            return a.first > b.first;
        return QStringView(a.second).compare(b.second) < 0;
    });
    QStringList out;
    out.reserve(names.size());
    for (auto &k : keyed)
        out << std::move(k.second);
    return out;
}
