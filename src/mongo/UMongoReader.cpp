#include "mongo/UMongoReader.h"

#include "platform/UAppPaths.h"
#include "platform/ULog.h"
#include "mongo/UMongoConnection.h"
#include "mongo/UMongoUtil.h"
#include "mongo/bsonUtils.h"
#include "mongo/mongoWire.h"
#include "mongo/UBsonRawJson.h"

#include "parsing/UValueRules.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// A query written over several lines puts blanks between a call and the
// next chained one (")\r\n  .limit(5)"); the find parser recognises a
// chained call only right after the closing parenthesis.
QString JoinChainedCalls(const QString &text)
{
    static const QRegularExpression gap(QStringLiteral("\\)\\s+\\.(?=[A-Za-z_])"));
    QString joined = text;
    joined.replace(gap, QStringLiteral(")."));
    return joined;
}

QString IsoDateTimeText(double date)
{
    QString text;
    AppendIsoDateTimeText(text, date);
    return text;
}

bool IsFloatKind(TVarKind kind)
{
    return kind == VarKind::Single || kind == VarKind::Double || kind == VarKind::Currency;
}

QString ArrayText(const TVarArray &array);

QString ArrayElementText(const TVariant &item)
{
    if (item.IsArray())
        return ArrayText(item.AsArray());
    switch (item.Kind()) {
    case VarKind::Empty: return QStringLiteral("#EMPTY");
    case VarKind::Null: return QStringLiteral("#NULL");
    // The same ISO 8601 text as a date of its own: a short date of the
    // user's locale would lose the century.
    case VarKind::Date: return IsoDateTimeText(item.AsDouble());
    case VarKind::Error: return QStringLiteral("Error($%1)").arg(uint32_t(item.AsInt64()), 0, 16).toUpper();
    case VarKind::String: {
        const QString &text = item.AsString();
        // A regular expression shows as /pattern/options, without quotes.
        if (text.startsWith(BSONRegExPrefix))
            return MarkedStringText(text);
        return u'"' + MarkedStringText(text) + u'"';
    }
    // An embedded document among other values (a mixed array): its JSON
    // rather than a failed row.
    case VarKind::Unknown: return BsonToJson(AsBSONDocument(item));
    default:
        if (const TBSONRawValue *raw = AsBSONRawValue(item))
            return BsonRawValueText(*raw);
        if (IsFloatKind(item.Kind()))
            return DoubleText(item.ToDouble());
        return item.ToString();
    }
}

QString ArrayText(const TVarArray &array)
{
    QString text(u'[');
    const int count = array.Count();
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += u',';
        if (array.IsBytes())
            text += ArrayElementText(array.Item(i));
        else
            text += ArrayElementText(array.Items()[size_t(i)]); // no copy of each element
    }
    text += u']';
    return text;
}

} // namespace

QString MongoValueText(const TVariant &value)
{
    if (value.Kind() == (VarKind::Array | VarKind::Unknown))
        return DocumentArrayToJson(value);
    if (value.IsArray())
        return ArrayText(value.AsArray());
    switch (value.Kind()) {
    case VarKind::Null:
    case VarKind::Empty: return QString(); // the column is NULL: see ColumnIsNull
    case VarKind::SmallInt:
    case VarKind::Integer:
    case VarKind::ShortInt:
    case VarKind::Byte:
    case VarKind::Word:
    case VarKind::LongWord:
    case VarKind::Int64: return QString::number(value.AsInt64());
    case VarKind::Single:
    case VarKind::Double:
    case VarKind::Currency: return DoubleText(value.ToDouble());
    case VarKind::Date: return IsoDateTimeText(value.AsDouble());
    case VarKind::Boolean: return value.AsBoolean() ? QStringLiteral("true") : QStringLiteral("false");
    case VarKind::Unknown: return BsonToJson(AsBSONDocument(value));
    case VarKind::String: return MarkedStringText(value.AsString()); // shares the document's text
    default:
        if (const TBSONRawValue *raw = AsBSONRawValue(value))
            return BsonRawValueText(*raw);
        return value.ToString();
    }
}

bool IsNullMongoValue(TVarKind kind) { return kind == VarKind::Null || kind == VarKind::Empty; }

TMongoReader::TMongoReader() : FDocuments{CreateBSONDocument()}, FSpans(1), FUnreadable(1) {}

TMongoReader::~TMongoReader() = default;

QString TMongoReader::CollectionName() const
{
    if (SourceKind == TMongoSourceKind::Collection && !Collection.isEmpty())
        return Collection;
    return FindCallCollection(QueryText);
}

TMongoWire &TMongoReader::BeginOpen(const QString &logStep)
{
    Close();  // a second Open starts afresh
    TLogger &log = GetLogger();
    log.Debug(logStep);
    log.Debug(QueryText);
    if (!FConnection)
        throw EMongoNotConnected(QStringLiteral("MongoWire: not connected"));
    return FConnection->Wire();
}

int TMongoReader::StartQuery(int batchSize, int lookAhead)
{
    FCursor = std::make_unique<TMongoWireQuery>(FConnection->Wire());
    FCursor->SetNumberToReturn(batchSize);
    if (SourceKind == TMongoSourceKind::Collection && !Collection.isEmpty())
        FCursor->Query(Collection, CreateBSONDocument());
    else
        ParseFindQuery(*FCursor, JoinChainedCalls(QueryText));

    // Reading exactly lookAhead documents never asks the server for more, so
    // the count is the size of the first reply (up to lookAhead).
    while (FDocuments.size() < size_t(lookAhead)) {
        FDocuments.push_back(CreateBSONDocument());
        FSpans.emplace_back();
        FUnreadable.emplace_back();
    }
    FBuffered = 0;
    FRenderFailure.clear();
    while (FBuffered < lookAhead && Fetch(size_t(FBuffered)))
        ++FBuffered;
    FCurrent = 0;
    FHasRow = FBuffered > 0;
    return FBuffered;
}

bool TMongoReader::Fetch(std::size_t slot)
{
    FUnreadable[slot].clear();
    try {
        if (!FCursor->Next(FDocuments[slot]))
            return false;
    } catch (const EMongoDocumentError &e) {
        FUnreadable[slot] = ExceptionMessage(e);
    }
    FSpans[slot] = FCursor->LastDocumentSpan();
    return true;
}

void TMongoReader::WarnIfMissing(TMongoWire &wire, const QString &collection)
{
    bool exists = true;
    try {
        const IBSONDocumentPtr reply = wire.RunCommand(BuildBSONDocument(
            {"listCollections", 1, "filter", TVariant(BuildBSONDocument({"name", collection}))}));
        const IBSONDocumentPtr cursor = AsBSONDocument(reply->Get_Item(QStringLiteral("cursor")));
        const TVariant batch = cursor->Get_Item(QStringLiteral("firstBatch"));
        exists = batch.IsArray() && batch.AsArray().Count() > 0;
    } catch (const std::exception &e) {
        // Servers before 3.0 cannot list collections; the read goes on
        // without the check.
        GetLogger().Debug(QStringLiteral("TMongoReader: cannot check that collection \"%1\" exists: %2")
                              .arg(collection, ExceptionMessage(e)));
        return;
    }
    FSourceMissing = !exists;
    if (!exists)
        LogRunWarning(QStringLiteral("Collection \"%1\" does not exist in database %2; nothing was read from it.")
                          .arg(collection, wire.DatabaseName()));
}

int TMongoReader::QueryLimit() const
{
    const QString lower = QueryText.toLower();
    const QString call = QStringLiteral(".limit(");
    const qsizetype at = lower.indexOf(call);
    if (at < 0)
        return 0;
    const qsizetype from = at + call.size();
    const qsizetype close = lower.indexOf(u')', from);
    const QString number = lower.mid(from, close < 0 ? -1 : close - from).trimmed();
    bool ok = false;
    const int limit = number.toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(number));
    return limit;
}

void TMongoReader::Open()
{
    FLastOpenFirst = false;
    FLastBatchSize = kBatchSize;
    FSourceMissing = false;
    TMongoWire &wire = BeginOpen(QStringLiteral("TMongoReader.Open"));
    if (SourceKind == TMongoSourceKind::Collection) {
        // A reader given only a find text reads the collection it names.
        const QString collection = Collection.isEmpty() ? QueryCollection(QueryText) : Collection;
        // Counted before the query so that an empty collection needs no
        // document at all.
        FTotalRows = wire.Count(collection);
        if (FTotalRows == 0)
            WarnIfMissing(wire, collection);
        StartQuery(kBatchSize, FTotalRows > 0 ? 1 : 0);
    } else {
        const int limit = QueryLimit();  // a bad limit fails before anything is sent
        const int returned = StartQuery(kBatchSize, kBatchSize);
        if (returned == kBatchSize)  // a full first batch: more may follow
            FTotalRows = limit > 0 ? limit : -1;
        else
            FTotalRows = limit > 0 && limit < returned ? limit : returned;
        if (returned == 0)
            WarnIfMissing(wire, QueryCollection(QueryText));
    }
    DiscoverColumns();
    StartWatchingFields();
    SetRecNo(1);
}

void TMongoReader::StartWatchingFields()
{
    FWatchFields = true;
    FReportedFields.clear();
    for (int i = 1; i < FBuffered; ++i)
        if (FUnreadable[size_t(i)].isEmpty())
            ReportFieldsOutsideColumns(FDocuments[size_t(i)], 0, i + 1);
    FKnownSlots = FDocuments.front()->SlotCount();
}

void TMongoReader::ReportFieldsOutsideColumns(const IBSONDocumentPtr &document, int32_t fromSlot, int row)
{
    const int32_t slotCount = document->SlotCount();
    for (int32_t i = fromSlot; i < slotCount; ++i) {
        const QString key = document->SlotKey(i);
        if (FColumns.contains(key) || FReportedFields.contains(key))
            continue;
        // A slot the current load did not set, or a null value: nothing is lost.
        const TVariant value = document->Get_Item(key);
        if (value.IsNull() || value.IsEmpty() ||
            (!IncludeId && key.compare(QLatin1String("_id"), Qt::CaseInsensitive) == 0))
            continue;
        FReportedFields.insert(key);
        LogRunWarning(QStringLiteral("Field \"%1\" of the document at row %2 is not among the columns, which the "
                                     "first document gave; its values are not copied.")
                          .arg(key)
                          .arg(row));
    }
}

void TMongoReader::OpenFirst(int n)
{
    FLastOpenFirst = true;
    FWatchFields = false; // a sample copies nothing
    FLastBatchSize = n;
    // A batch size of 0 leaves the first reply's size to the server; read
    // ahead as far as a server's default first batch goes.
    BeginOpen(QStringLiteral("TMongoReader.OpenFirst"));
    FTotalRows = StartQuery(n, n > 0 ? n : 101);
    DiscoverColumns();
    SetRecNo(1);
}

void TMongoReader::DiscoverColumns()
{
    FColumns.clear();
    if (FTotalRows != 0 && FBuffered > 0) {
        QStringList keys;
        if (FUnreadable.front().isEmpty()) {
            const TVariant pairs = FDocuments.front()->ToPairArray();
            const TVarArray &array = pairs.AsArray();
            for (int i = 0; i + 1 < array.Count(); i += 2)
                keys << array.Item(i).AsString();
        } else {
            // A first document that cannot be read still names its fields.
            keys = RawBsonKeys(FCursor->DocumentBytes(FSpans.front()));
        }
        QStringList names;
        for (const QString &name : keys)
            if (IncludeId || name.toLower() != QLatin1String("_id"))
                names << name;
        FColumns = SortByJsonMemberHash(std::move(names));
    }
    FValues.assign(size_t(FColumns.size()), QString());
}

void TMongoReader::Close()
{
    FCursor.reset();  // kills an open server cursor
    FBuffered = 0;
    FCurrent = 0;
    FHasRow = false;
}

bool TMongoReader::Next()
{
    FRenderFailure.clear();
    if (FCurrent + 1 < FBuffered) {
        ++FCurrent;
        FHasRow = true;
    } else {
        FCurrent = 0;
        FHasRow = FCursor && Fetch(0);
        FBuffered = FHasRow ? 1 : 0;
        // A key new to the reloaded document takes a new slot: the only
        // time a field can be one the columns lack.
        if (FHasRow && FWatchFields && FUnreadable.front().isEmpty() &&
            FDocuments.front()->SlotCount() > FKnownSlots) {
            ReportFieldsOutsideColumns(FDocuments.front(), FKnownSlots, RecNo() + 1);
            FKnownSlots = FDocuments.front()->SlotCount();
        }
    }
    SetRecNo(RecNo() + 1);
    return FHasRow;
}

void TMongoReader::GotoIndex(int rowNumber)
{
    if (rowNumber <= 0 || rowNumber == RecNo())
        return;
    if (rowNumber < RecNo()) {
        if (FLastOpenFirst)
            OpenFirst(FLastBatchSize);
        else
            Open();
    }
    while (RecNo() < rowNumber && Next()) {
    }
}

const QString &TMongoReader::ColumnValue(int index)
{
    const QString &unreadable = FUnreadable[size_t(FCurrent)];
    if (!unreadable.isEmpty())
        throw ESourceReadError(unreadable);
    // Looked at where it lies in the document: a copy per value costs a
    // reference count and its release.
    static const TVariant null = TVariant::MakeNull();
    const TVariant *found = CurrentDocument()->Find(FColumns.at(index));
    const TVariant &value = found ? *found : null;
    QString &text = FValues[size_t(index)];
    try {
        text = MongoValueText(value);
    } catch (const std::exception &e) {
        RaiseRenderFailure(index, value, e);
    }
    return text;
}

bool TMongoReader::ColumnIsNull(int index)
{
    return IsNullMongoValue(CurrentDocument()->KindOf(FColumns.at(index)));
}

void TMongoReader::RaiseRenderFailure(int index, const TVariant &value, const std::exception &e)
{
    TLogger &log = GetLogger();
    log.Debug(QStringLiteral("TMongoReader.ColumnValue(%1) ").arg(index) + FColumns.at(index));
    log.Debug(QStringLiteral("VarType: ") + QString::number(value.Kind()));
    QString document;
    try {
        document = PrettyJson(BsonToJson(CurrentDocument()));
    } catch (const std::exception &inner) {
        // The same value may keep the document from being shown as JSON.
        document = QStringLiteral("(not shown: ") + ExceptionMessage(inner) + u')';
    }
    log.Debug(QStringLiteral("CurrentDoc: ") + document);
    FRenderFailure = QStringLiteral("Field \"%1\": %2").arg(FColumns.at(index), ExceptionMessage(e));
    throw ESourceReadError(ExceptionMessage(e));
}

QStringList TMongoReader::UnreadableRow() const
{
    if (!FHasRow || !FCursor)
        return {};
    const QString &reason =
        FUnreadable[size_t(FCurrent)].isEmpty() ? FRenderFailure : FUnreadable[size_t(FCurrent)];
    if (reason.isEmpty())
        return {};
    const QByteArray bytes = FCursor->DocumentBytes(FSpans[size_t(FCurrent)]);
    return {bytes.isEmpty() ? QStringLiteral("(the document's bytes are no longer at hand)") : RawBsonToJson(bytes),
            reason};
}

QString TMongoReader::GetDesc() const
{
    if (SourceKind == TMongoSourceKind::Collection)
        return QStringLiteral("Form Mongo Collection: ") + CollectionName();
    return QStringLiteral("From Mongo Query: ") + QueryText;
}

QString TMongoReader::GetBadFileName() const
{
    QString folder;
    try {
        folder = AppPaths::DocumentsFolder();
    } catch (const std::exception &) {
        // Not reported: the bad-row file creator reports a file it cannot write.
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Quillmere/");
    }
    // A collection name may hold a path separator; it must not leave the folder.
    QString name = CollectionName();
    name.replace(u'/', u'_').replace(u'\\', u'_');
    return folder + name + QStringLiteral("_bad.csv");
}
