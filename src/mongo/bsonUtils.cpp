/*
 * Converts between the shell's JSON dialect and BSON documents, and renders BSON values that have
 * no variant kind of their own as text. TJsonReader walks the text once with a stack of open
 * objects and arrays. Object members are set through Set_Item as they arrive, while array elements
 * are collected and become one typed variant array when the array closes. TJsonWriter walks a
 * document's visible elements in load order and records the path of keys and indexes, so an
 * unsupported value can be named in its error. The date helpers near the end turn ISODate and new
 * Date texts into date values for the reader, and format date values for the writer.
 */
#include "mongo/bsonUtils.h"

#include "mongo/UMemoryStream.h"
#include "parsing/UValueRules.h"

#include <QStringList>
#include <QtEndian>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// ---- reading JSON ----

[[noreturn]] void RaiseNotInteger(const QString &text)
{
    // The message quotes the text as it was given, before any trimming.
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

int HexDigit(ushort c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Leading and trailing white space is allowed, so " 7" gives 7. Anything else Qt's toInt rejects,
// an empty text included, raises EConvertError.
int StrToInt(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        RaiseNotInteger(text);
    return value;
}

// Kinds an array of kind `arrayKind` takes without becoming an array of
// Variant. JSON itself yields only SmallInt, Integer and Int64 of these.
bool ArrayKindAccepts(TVarKind arrayKind, TVarKind kind)
{
    using namespace VarKind;
    // Each case lists the kinds whose values fit the array kind's range. Any other array kind, and
    // every non-integer kind, needs exactly the same kind.
    switch (arrayKind) {
    case SmallInt: return kind == SmallInt || kind == ShortInt || kind == Byte;
    case Integer: return kind == SmallInt || kind == Integer || kind == ShortInt || kind == Byte || kind == Word;
    case Word: return kind == SmallInt || kind == Byte || kind == Word;
    case LongWord: return kind == SmallInt || (kind >= ShortInt && kind <= LongWord);
    case Int64: return kind == SmallInt || kind == Integer || (kind >= ShortInt && kind <= Int64);
    default: return kind == arrayKind;
    }
}

// An integer element stored with the kind of the array that holds it.
TVariant AsKind(const TVariant &v, TVarKind kind)
{
    // The narrowing is a plain cast of AsInt64. The reader calls this only for elements whose kind
    // ArrayKindAccepts approved, so JSON integers fit the target.
    switch (kind) {
    case VarKind::Integer: return TVariant(int32_t(v.AsInt64()));
    case VarKind::Int64: return TVariant(v.AsInt64());
    case VarKind::SmallInt: return TVariant::MakeSmallInt(int16_t(v.AsInt64()));
    case VarKind::Word: return TVariant::MakeWord(uint16_t(v.AsInt64()));
    case VarKind::LongWord: return TVariant::MakeLongWord(uint32_t(v.AsInt64()));
    default: return v;
    }
}

// Reads one JSON object. Objects and arrays open frames on a stack instead
// of recursing, so a deeply nested text cannot exhaust the call stack.
class TJsonReader
{
public:
    // Only a reference to the text is kept, so the text must outlive the reader; JsonToBson keeps
    // it alive for the whole Read call.
    explicit TJsonReader(const QString &text) : FText(text) {}
    void Read(const IBSONDocumentPtr &root);

private:
    // One open object or array. Count is the number of members begun so far and decides whether a
    // comma must come before the next one.
    struct TFrame
    {
        bool IsArray = false;
        IBSONDocumentPtr Doc;        // objects
        std::vector<TVariant> Items; // arrays
        // The first element sets this kind, and an element the kind does not accept widens it to
        // Variant.
        TVarKind Kind = VarKind::Empty;
        QString Key;                 // an array's key in its parent object
        int Count = 0;
    };

    bool AtEnd() const { return FPos >= FText.size(); }
    // Callers check AtEnd before calling this.
    QChar Cur() const { return FText[FPos]; }
    void SkipWhite()
    {
        // Every character up to code 32, control characters included, counts as white space.
        while (!AtEnd() && Cur().unicode() <= 32)
            ++FPos;
    }
    QString PositionSuffix(qsizetype at) const;
    [[noreturn]] void Fail(const char *message) const;
    // The date of a shell date call written at position at; a date that
    // does not exist raises EConvertError naming the member and the text.
    double ShellDate(qsizetype at, const QString &key, const QString &written, double (*parse)(const QString &),
                     const QString &argument) const;
    [[noreturn]] void FailNotClosed() const;
    void Expect(const char *word, const char *message);
    QString ReadString();
    QString ReadKey();
    TVariant ReadNumber();
    void ReadValue(const QString &key);
    void Store(const QString &key, TVariant &&value);
    void Push(TFrame &&frame);
    void CloseArray();

    const QString &FText;
    qsizetype FPos = 0;
    std::vector<TFrame> FStack;
};

// Builds the context shown after a decode error: the 1-based position, up to eight characters
// before, the character itself between markers, and up to eight after. Traced for at = 20:
// "(#21)", then "..." with characters 12 to 19, " >>> ", character 20, " <<< " and characters 21
// to 28. For at up to 7, all the preceding text is shown without "...".
QString TJsonReader::PositionSuffix(qsizetype at) const
{
    // CR LF, (#position)"text before >>> char <<< text after"
    const qsizetype pos = at + 1;
    QString suffix = QStringLiteral("\r\n(#%1)\"").arg(pos);
    suffix += pos <= 8 ? FText.left(at) : QStringLiteral("...") + FText.mid(at - 8, 8);
    suffix += QStringLiteral(" >>> ") + FText.mid(at, 1) + QStringLiteral(" <<< ") + FText.mid(at + 1, 8) +
              QLatin1Char('"');
    return suffix;
}

void TJsonReader::Fail(const char *message) const
{
    throw EJsonDecodeException(QString::fromLatin1(message) + PositionSuffix(FPos));
}

double TJsonReader::ShellDate(qsizetype at, const QString &key, const QString &written,
                              double (*parse)(const QString &), const QString &argument) const
{
    // An EConvertError from the parser is raised again with the call as written, the member and
    // the position of the call's first character. Other exceptions pass through unchanged.
    try {
        return parse(argument);
    } catch (const EConvertError &e) {
        // Inside an array the key is empty, so the array's own key is named instead. FStack.back()
        // is the frame receiving the value, because Read pushed it before calling ReadValue.
        const QString member = FStack.back().IsArray ? QStringLiteral("an element of \"%1\"").arg(FStack.back().Key)
                                                     : QStringLiteral("\"%1\"").arg(key);
        throw EConvertError(QStringLiteral("JSON %1 of %2 is not a valid date: %3").arg(written, member, e.Message()) +
                            PositionSuffix(at));
    }
}

void TJsonReader::FailNotClosed() const
{
    // The count covers the frames still open, the root object included.
    throw EJsonDecodeException(QStringLiteral("JSON with %1 objects or arrays not closed").arg(FStack.size()));
}

void TJsonReader::Expect(const char *word, const char *message)
{
    const QLatin1String w(word);
    // Compares the whole word at once. A text that ends early gives a shorter slice, so the
    // comparison fails.
    if (QStringView(FText).mid(FPos, w.size()) != w)
        Fail(message);
    FPos += w.size();
}

// Reads exactly one top-level object into root. Members are set through Set_Item, so they merge
// with whatever root already holds. Anything other than white space after the closing brace
// raises.
void TJsonReader::Read(const IBSONDocumentPtr &root)
{
    SkipWhite();
    if (AtEnd() || Cur() != QLatin1Char('{'))
        Fail("JSON doesn't define an object, \"{\" expected.");
    ++FPos;
    TFrame top;
    top.Doc = root;
    Push(std::move(top));
    // Each turn of the loop handles one event: either a closing bracket, or one member after its
    // comma, key and colon.
    while (!FStack.empty()) {
        SkipWhite();
        if (AtEnd())
            FailNotClosed();
        TFrame &frame = FStack.back();
        const QChar c = Cur();
        // Closing an array converts its collected elements and stores them in the parent. Closing
        // an object only pops its frame, because its members were stored as they came.
        if (c == QLatin1Char(frame.IsArray ? ']' : '}')) {
            ++FPos;
            if (frame.IsArray)
                CloseArray();
            else
                FStack.pop_back();
            continue;
        }
        // A trailing comma, as in [1,], passes this check and then fails in ReadValue, since ']'
        // starts no value.
        if (frame.Count > 0) {
            if (c != QLatin1Char(','))
                Fail("JSON element not delimited by comma");
            ++FPos;
            SkipWhite();
            if (AtEnd())
                FailNotClosed();
        }
        ++frame.Count;
        QString key;
        if (!frame.IsArray) {
            key = ReadKey();
            SkipWhite();
            if (AtEnd() || Cur() != QLatin1Char(':'))
                Fail("JSON key, value not separated by colon");
            ++FPos;
            SkipWhite();
            if (AtEnd())
                FailNotClosed();
        }
        ReadValue(key); // may push a frame; `frame` is not used after this
    }
    SkipWhite();
    if (!AtEnd())
        throw EJsonDecodeException(QStringLiteral("JSON with unexpected data past end #%1").arg(FPos + 1));
}

void TJsonReader::Push(TFrame &&frame)
{
    // The root frame counts, so at most MaxBSONNestingDepth levels can be open at once, root
    // included; the next one raises.
    if (int(FStack.size()) >= MaxBSONNestingDepth)
        Fail("JSON nesting too deep");
    FStack.push_back(std::move(frame));
}

QString TJsonReader::ReadKey()
{
    // A quoted key may use escapes. An unquoted key stops at white space, ':' or '"', so {a b:1}
    // reads the key "a" and then fails for lack of a colon.
    if (Cur() == QLatin1Char('"'))
        return ReadString();
    // Unquoted, as the shell allows: everything printable up to ':' or '"'.
    const qsizetype start = FPos;
    while (!AtEnd() && Cur().unicode() > 32 && Cur() != QLatin1Char(':') && Cur() != QLatin1Char('"'))
        ++FPos;
    return FText.mid(start, FPos - start);
}

QString TJsonReader::ReadString()
{
    // Plain runs are copied at once, and each escape adds one character.
    ++FPos; // the opening quote
    QString out;
    for (;;) {
        const qsizetype start = FPos;
        while (!AtEnd() && Cur() != QLatin1Char('"') && Cur() != QLatin1Char('\\'))
            ++FPos;
        out += QStringView(FText).mid(start, FPos - start);
        if (AtEnd())
            FailNotClosed();
        if (Cur() == QLatin1Char('"')) {
            ++FPos;
            return out;
        }
        ++FPos; // the backslash
        if (AtEnd())
            FailNotClosed();
        switch (Cur().unicode()) {
        case '"': out += QLatin1Char('"'); break;
        case '/': out += QLatin1Char('/'); break;
        case '\\': out += QLatin1Char('\\'); break;
        case 'b': out += QLatin1Char('\b'); break;
        case 'f': out += QLatin1Char('\f'); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'u': {
            // Exactly four hex digits make one UTF-16 code unit. A character outside the basic
            // plane arrives as two escapes, whose surrogates are appended one after the other.
            ushort code = 0;
            for (int i = 0; i < 4; ++i) {
                ++FPos;
                const int digit = AtEnd() ? -1 : HexDigit(Cur().unicode());
                if (digit < 0)
                    Fail("JSON Invalid espace sequence");
                code = ushort(code * 16 + digit);
            }
            out += QChar(code);
            break;
        }
        default: Fail("JSON Unknown escape sequence");
        }
        ++FPos;
    }
}

TVariant TJsonReader::ReadNumber()
{
    // Called only on '-' or an ASCII digit. The integer part is accumulated in 64 bits. A
    // fraction, an exponent or a magnitude beyond the signed 64-bit range sends the whole token to
    // the double parser.
    const qsizetype start = FPos;
    const bool negative = Cur() == QLatin1Char('-');
    if (negative)
        ++FPos;
    uint64_t magnitude = 0;
    bool overflow = false;
    while (!AtEnd() && Cur().isDigit() && Cur().unicode() < 128) {
        const uint64_t digit = uint64_t(Cur().unicode() - '0');
        // The bound is checked before multiplying, so magnitude never wraps. Once overflow is set,
        // later digits are only consumed.
        if (magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10)
            overflow = true;
        else
            magnitude = magnitude * 10 + digit;
        ++FPos;
    }
    // The negative limit is one larger. "-9223372036854775808" has magnitude 2^63, fits, and
    // becomes the smallest int64 through 0 - magnitude, while "9223372036854775808" takes the
    // double path.
    const uint64_t int64Limit = negative ? uint64_t(1) << 63 : uint64_t(std::numeric_limits<int64_t>::max());
    const bool fraction = !AtEnd() && (Cur() == QLatin1Char('.') || Cur() == QLatin1Char('e') || Cur() == QLatin1Char('E'));
    if (fraction || overflow || magnitude > int64Limit) {
        // Beyond 64 bits a whole number is kept as a double rather than
        // silently wrapped.
        static const QString numberChars = QStringLiteral("0123456789+-.eE");
        // The token is widened from its start over digits, signs, points and exponent letters, so
        // "1.5e-3" is read whole. The double parser decides whether the collected characters form
        // a number.
        while (!AtEnd() && numberChars.contains(Cur()))
            ++FPos;
        const QString token = FText.mid(start, FPos - start);
        bool ok = false;
        const double value = token.toDouble(&ok); // always the C locale
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(token));
        return TVariant(value);
    }
    // Magnitudes up to 2147483647 become int32. -2147483648 is not among them and comes back as
    // Int64.
    if (magnitude <= uint64_t(std::numeric_limits<int32_t>::max())) {
        const int32_t value = negative ? -int32_t(magnitude) : int32_t(magnitude);
        // Values 0 to 127 come back as SmallInt, and other 32-bit values, negative ones included,
        // as Integer: 5 gives SmallInt, while -5 and 300 give Integer.
        return value >= 0 && value <= 127 ? TVariant::MakeSmallInt(int16_t(value)) : TVariant(value);
    }
    return TVariant(negative ? int64_t(0 - magnitude) : int64_t(magnitude));
}

void TJsonReader::ReadValue(const QString &key)
{
    // Called at the value's first character, after white space. Strings, literals and numbers are
    // stored at once. '{' and '[' only push a frame, and later turns of Read's loop read their
    // content.
    const QChar c = Cur();
    switch (c.unicode()) {
    case '"':
        Store(key, TVariant(ReadString()));
        return;
    case 't':
        Expect("true", "JSON true misspelled");
        Store(key, TVariant(true));
        return;
    case 'f':
        Expect("false", "JSON false misspelled");
        Store(key, TVariant(false));
        return;
    case 'n':
        // The second character tells "new Date(" apart from "null".
        if (FPos + 1 < FText.size() && FText[FPos + 1] == QLatin1Char('e')) {
            const qsizetype start = FPos;
            Expect("new Date(", "JSON Date misspelled");
            // The arguments run to the first ')', with no nesting or quoting, and go to
            // ParseNewDateText, which takes "year, month, day".
            const qsizetype close = FText.indexOf(QLatin1Char(')'), FPos);
            if (close < 0)
                FailNotClosed();
            const QString args = FText.mid(FPos, close - FPos);
            FPos = close + 1;
            // start is the position of "new", so an invalid date is reported there.
            Store(key, TVariant::MakeDate(ShellDate(start, key, QStringLiteral("new Date(%1)").arg(args),
                                                    ParseNewDateText, args)));
        } else {
            Expect("null", "JSON null misspelled");
            Store(key, TVariant::MakeNull());
        }
        return;
    case 'I': {
        const qsizetype start = FPos;
        Expect("ISODate(\"", "JSON ISODate misspelled");
        // The date text runs to the next quote. ShellDate is given the whole rebuilt call, and
        // ParseIsoDateText finds the content again inside it.
        const qsizetype quote = FText.indexOf(QLatin1Char('"'), FPos);
        if (quote < 0)
            FailNotClosed();
        const QString inner = FText.mid(FPos, quote - FPos);
        FPos = quote;
        Expect("\")", "JSON ISODate misspelled");
        const QString written = QStringLiteral("ISODate(\"") + inner + QStringLiteral("\")");
        Store(key, TVariant::MakeDate(ShellDate(start, key, written, ParseIsoDateText, written)));
        return;
    }
    case '{': {
        ++FPos;
        TFrame frame;
        IBSONDocument *existing = nullptr;
        // Inside an array every '{' makes a new document. For a repeated key whose old value is
        // not a document, the new document replaces it through Set_Item.
        if (!FStack.back().IsArray) {
            // A repeated key merges into the document already there.
            const TVariant old = FStack.back().Doc->Get_Item(key);
            if (old.IsInterface() && old.AsInterface())
                existing = dynamic_cast<IBSONDocument *>(old.AsInterface());
        }
        if (existing) {
            frame.Doc = IBSONDocumentPtr(existing);
        } else {
            frame.Doc = CreateBSONDocument();
            // The document is stored in the parent before its members are read; later turns then
            // set the members on it through the frame.
            Store(key, TVariant(frame.Doc));
        }
        Push(std::move(frame));
        return;
    }
    case '[': {
        ++FPos;
        TFrame frame;
        frame.IsArray = true;
        // The key is kept so that CloseArray can store the finished array under it in the parent
        // frame.
        frame.Key = key;
        Push(std::move(frame));
        return;
    }
    default:
        // Only JSON number starts are taken here; a leading '+' or '.' falls through to the error.
        if (c == QLatin1Char('-') || (c.isDigit() && c.unicode() < 128)) {
            Store(key, ReadNumber());
            return;
        }
        Fail("JSON Unrecognized value type");
    }
}

void TJsonReader::Store(const QString &key, TVariant &&value)
{
    TFrame &frame = FStack.back();
    if (!frame.IsArray) {
        frame.Doc->Set_Item(key, value);
        return;
    }
    // Nested arrays cannot name an array kind as element kind: Variant.
    const TVarKind kind = value.IsArray() ? TVarKind(VarKind::Variant) : value.Kind();
    if (frame.Items.empty())
        frame.Kind = kind;
    else if (frame.Kind != VarKind::Variant && !ArrayKindAccepts(frame.Kind, kind))
        frame.Kind = VarKind::Variant;
    frame.Items.push_back(std::move(value));
}

void TJsonReader::CloseArray()
{
    // The frame is popped first, so the Store below lands in the parent frame: as an object's
    // member or as one element of an enclosing array.
    TFrame frame = std::move(FStack.back());
    FStack.pop_back();
    // An empty array has no first element to set a kind, so it is made of Variant.
    const TVarKind kind = frame.Items.empty() ? TVarKind(VarKind::Variant) : frame.Kind;
    // Elements of other accepted kinds are converted to the array kind, so [200, 1] becomes an
    // Integer array holding 200 and 1.
    if (kind != VarKind::Variant)
        for (TVariant &item : frame.Items)
            if (item.Kind() != kind)
                item = AsKind(item, kind);
    Store(frame.Key, MakeVarArray(kind, std::move(frame.Items)));
}

// ---- writing JSON ----

// Copies runs of plain characters at once: a per-character append is a
// good part of a row's cost for long texts.
void AppendEscaped(QString &out, QStringView text)
{
    static const char hex[] = "0123456789ABCDEF";
    out += QLatin1Char('"');
    const QChar *run = text.data();
    const QChar *const end = run + text.size();
    // Characters from 32 up, other than the quote, slash and backslash, stay in the current run.
    // The run is flushed only when a character must be escaped, and once more at the end.
    for (const QChar *p = run; p < end; ++p) {
        const char16_t c = p->unicode();
        if (c >= 32 && c != u'"' && c != u'/' && c != u'\\')
            continue;
        out.append(run, p - run);
        run = p + 1;
        switch (c) {
        case 8: out += QLatin1String("\\b"); break;
        case 9: out += QLatin1String("\\t"); break;
        case 10: out += QLatin1String("\\n"); break;
        case 12: out += QLatin1String("\\f"); break;
        case 13: out += QLatin1String("\\r"); break;
        case '"': out += QLatin1String("\\\""); break;
        case '/': out += QLatin1String("\\/"); break;
        case '\\': out += QLatin1String("\\\\"); break;
        default:
            out += QLatin1String("\\u00");
            out += QLatin1Char(hex[c >> 4]);
            out += QLatin1Char(hex[c & 15]);
        }
    }
    out.append(run, end - run);
    out += QLatin1Char('"');
}

// Not-a-number and the infinities are no JSON numbers; Extended JSON
// writes them as {"$numberDouble": ...}. Negative zero keeps its sign as
// -0.0, which JSON readers take for a double.
void AppendJsonDouble(QString &out, double value)
{
    if (!std::isfinite(value)) {
        // AppendDoubleText writes the non-finite value's text, quoted inside the wrapper object.
        out += QLatin1String("{\"$numberDouble\":\"");
        AppendDoubleText(out, value);
        out += QLatin1String("\"}");
        return;
    }
    // Zero compares equal to negative zero, so only signbit tells them apart.
    if (value == 0 && std::signbit(value)) {
        out += QLatin1String("-0.0");
        return;
    }
    AppendDoubleText(out, value);
}

// The BSON types written as marked texts (regular expressions, JavaScript
// code) in their Extended JSON form; other texts as JSON strings.
void AppendJsonString(QString &out, const QString &text)
{
    // Only a text that starts with U+FFF1 is checked for the markers. Any other text, or a marked
    // text with neither prefix, is written as a plain string.
    if (!text.isEmpty() && text.front() == QChar(0xFFF1)) {
        if (text.startsWith(BSONRegExPrefix)) {
            // A marked regex text holds "/pattern/options". The first character after the prefix
            // is skipped, and the last '/' splits the rest, so "/a/b/i" gives pattern "a/b" and
            // options "i". With no further '/', the whole remainder is the pattern and the options
            // are empty.
            const QStringView body = QStringView(text).mid(BSONRegExPrefix.size() + 1); // after the first "/"
            const qsizetype slash = body.lastIndexOf(u'/');
            out += QLatin1String("{\"$regularExpression\":{\"pattern\":");
            AppendEscaped(out, slash < 0 ? body : body.left(slash));
            out += QLatin1String(",\"options\":");
            AppendEscaped(out, slash < 0 ? QStringView() : body.mid(slash + 1));
            out += QLatin1String("}}");
            return;
        }
        if (text.startsWith(BSONJavaScriptPrefix)) {
            out += QLatin1String("{\"$code\":");
            AppendEscaped(out, QStringView(text).mid(BSONJavaScriptPrefix.size()));
            out += QLatin1Char('}');
            return;
        }
    }
    AppendEscaped(out, text);
}

class TJsonWriter
{
public:
    TJsonWriter() { FOut.reserve(256); } // most rows' documents fit without growing
    void WriteDocument(IBSONDocument &doc);
    void Append(QLatin1Char c) { FOut += c; }
    // The text is moved out, so call this once, when writing is done.
    QString Result() { return std::move(FOut); }

private:
    void WriteValue(const TVariant &v);
    [[noreturn]] void Fail(const QString &message) const;

    // One entry per open level: a member's key, or an array index when Key
    // is null. The error text is only built when needed.
    struct TLevel
    {
        // Points at the key held by the document being written. It is valid only while that
        // element is written, which is as long as the level stays on FPath.
        const QString *Key;
        int Index;
    };
    QString FOut;
    std::vector<TLevel> FPath;
};

void TJsonWriter::Fail(const QString &message) const
{
    // The path is appended from the outermost level. For a member "a" holding an array whose
    // element 2 fails, the message is followed by ` "a" #2`.
    QString text = message;
    for (const TLevel &level : FPath)
        text += level.Key ? QStringLiteral(" \"") + *level.Key + QLatin1Char('"') : QStringLiteral(" #%1").arg(level.Index);
    throw EJsonEncodeException(text);
}

void TJsonWriter::WriteDocument(IBSONDocument &doc)
{
    // Walks positions rather than slots, so members come in the order the current load met them. A
    // slot whose value the current load did not set is skipped, and it gets no comma.
    FOut += QLatin1Char('{');
    bool first = true;
    const int32_t count = doc.ElementCount();
    for (int32_t position = 0; position < count; ++position) {
        const int32_t slot = doc.ElementSlot(position);
        const TVariant *value = doc.SlotValue(slot);
        if (!value)
            continue;
        if (!first)
            FOut += QLatin1Char(',');
        first = false;
        const QString &key = doc.SlotKey(slot);
        AppendEscaped(FOut, key);
        FOut += QLatin1Char(':');
        FPath.push_back({&key, 0});
        WriteValue(*value);
        FPath.pop_back();
    }
    FOut += QLatin1Char('}');
}

void TJsonWriter::WriteValue(const TVariant &v)
{
    const TVarKind kind = v.Kind();
    // A value held by reference is refused before anything is written for it.
    if (kind & VarKind::ByRef)
        Fail(QStringLiteral("VarByRef: not implemented"));
    if (v.IsArray()) {
        const TVarArray *array = v.ArrayRef().get();
        // Only one-dimensional arrays are written. Each element goes through this same method, so
        // arrays of documents or of arrays nest.
        if (!array || array->DimCount() != 1)
            Fail(QStringLiteral("VarArray: multi-dimensional arrays not supported"));
        FOut += QLatin1Char('[');
        for (int i = 0; i < array->Count(); ++i) {
            if (i > 0)
                FOut += QLatin1Char(',');
            FPath.push_back({nullptr, i});
            // A byte array is read element by element through Item; other arrays are walked
            // through Items().
            if (array->IsBytes())
                WriteValue(array->Item(i));
            else
                WriteValue(array->Items()[size_t(i)]); // no copy of each element
            FPath.pop_back();
        }
        FOut += QLatin1Char(']');
        return;
    }
    switch (kind) {
    case VarKind::Null: FOut += QLatin1String("null"); return;
    case VarKind::SmallInt:
    case VarKind::Integer:
    case VarKind::ShortInt:
    case VarKind::Byte:
    case VarKind::Word:
    case VarKind::LongWord:
    case VarKind::Int64: {
        char digits[24];
        // An int64 needs at most 20 characters, so 24 is enough.
        const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, v.AsInt64());
        FOut += QLatin1StringView(digits, written.ptr - digits);
        return;
    }
    case VarKind::Single:
    case VarKind::Double:
    // Currency is written through its double value.
    case VarKind::Currency: AppendJsonDouble(FOut, v.ToDouble()); return;
    case VarKind::Date:
        // A date is written as a quoted ISO text without a zone suffix, not as Extended JSON's
        // $date object.
        FOut += QLatin1Char('"');
        AppendIsoDateTimeText(FOut, v.AsDouble());
        FOut += QLatin1Char('"');
        return;
    case VarKind::Boolean: FOut += v.AsBoolean() ? QLatin1String("true") : QLatin1String("false"); return;
    case VarKind::String: AppendJsonString(FOut, v.AsString()); return;
    case VarKind::Dispatch:
    case VarKind::Unknown: {
        // Raw BSON values are tried first. Then a null interface gives null and a document is
        // written nested; any other interface raises.
        if (const TBSONRawValue *raw = AsBSONRawValue(v)) {
            FOut += BsonRawValueJson(*raw);
            return;
        }
        if (!v.AsInterface()) {
            FOut += QLatin1String("null");
            return;
        }
        auto *doc = dynamic_cast<IBSONDocument *>(v.AsInterface());
        if (!doc)
            Fail(QStringLiteral("No supported interface found on object"));
        WriteDocument(*doc);
        return;
    }
    default:
        // The kind is shown as four upper-case hex digits.
        Fail(QStringLiteral("Unsupported variant type ") +
             QStringLiteral("%1").arg(kind, 4, 16, QLatin1Char('0')).toUpper());
    }
}

} // namespace

// The temporary reader lives only for this call, so its reference to text stays valid while
// reading.
void JsonToBson(const QString &text, const IBSONDocumentPtr &doc) { TJsonReader(text).Read(doc); }

IBSONDocumentPtr JsonToBson(const QString &text)
{
    IBSONDocumentPtr doc = CreateBSONDocument();
    JsonToBson(text, doc);
    return doc;
}

QString BsonToJson(const IBSONDocumentPtr &doc)
{
    TJsonWriter writer;
    writer.WriteDocument(*doc);
    return writer.Result();
}

QString DocumentArrayToJson(const TVariant &documents)
{
    // Each element of documents must be a document and is written as one JSON object between
    // brackets. An element that is not a document makes AsBSONDocument raise EConvertError, and
    // the partial output is dropped.
    TJsonWriter writer;
    writer.Append(QLatin1Char('['));
    const TVarArray &array = documents.AsArray();
    for (int i = 0; i < array.Count(); ++i) {
        if (i > 0)
            writer.Append(QLatin1Char(','));
        if (array.IsBytes())
            AsBSONDocument(array.Item(i)); // raises: a byte is no document
        writer.WriteDocument(*AsBSONDocument(array.Items()[size_t(i)]));
    }
    writer.Append(QLatin1Char(']'));
    return writer.Result();
}

// ---- values without a variant kind ----

namespace {

QString HexText(const char *bytes, int count)
{
    // Lower-case hex, two digits per byte.
    return QString::fromLatin1(QByteArray(bytes, count).toHex());
}

// A BSON string (int32 length with the NUL, the bytes, NUL) at p.
QString BsonStringAt(const char *p, int *size = nullptr)
{
    // The length counts the trailing NUL, so len - 1 bytes are decoded. size reports the whole
    // string including its length field: "ab" is stored with length 3 and takes 7 bytes.
    const int32_t len = qFromLittleEndian<int32_t>(p);
    if (size)
        *size = 4 + len;
    return QString::fromUtf8(p + 4, len - 1);
}

QString TimestampText(const QByteArray &bytes)
{
    // The low four bytes hold the increment and the high four the seconds; the text lists the
    // seconds first.
    const uint32_t increment = qFromLittleEndian<uint32_t>(bytes.constData());
    const uint32_t seconds = qFromLittleEndian<uint32_t>(bytes.constData() + 4);
    return QStringLiteral("Timestamp(%1, %2)").arg(seconds).arg(increment);
}

} // namespace

QString Decimal128Text(const char *bytes)
{
    // Decodes a 16-byte little-endian decimal128 value in its binary integer decimal encoding into
    // MongoDB's text form.
    const uint64_t low = qFromLittleEndian<uint64_t>(bytes);
    const uint64_t high = qFromLittleEndian<uint64_t>(bytes + 8);
    const bool negative = high >> 63;
    // The five bits after the sign choose the form. 11110 is infinity and 11111 is NaN. Any other
    // pattern starting 11 is the second form. Everything else is the usual form, with a 14-bit
    // exponent and a 113-bit significand.
    const unsigned combination = unsigned(high >> 58) & 0x1F;
    int biased;
    unsigned __int128 significand = 0;
    if ((combination >> 3) == 3) {
        if (combination == 0x1E)
            return negative ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
        if (combination == 0x1F)
            return QStringLiteral("NaN");
        // The other form's significand always exceeds the largest allowed
        // one, which makes it zero.
        biased = int((high >> 47) & 0x3FFF);
    } else {
        biased = int((high >> 49) & 0x3FFF);
        significand = (static_cast<unsigned __int128>(high & 0x1FFFFFFFFFFFFULL) << 64) | low;
        unsigned __int128 largest = 1;
        for (int i = 0; i < 34; ++i)
            largest *= 10;
        if (significand >= largest)
            significand = 0;
    }
    // The exponent bias is 6176, so a biased 6175 means exponent -1.
    const int exponent = biased - 6176;
    char digitBuffer[40];
    int count = 0;
    do {
        digitBuffer[count++] = char('0' + int(significand % 10));
        significand /= 10;
    } while (significand != 0);
    std::string digits(digitBuffer, size_t(count));
    std::reverse(digits.begin(), digits.end());
    // adjusted is the exponent of the first digit: significand 15 with exponent -1 gives count 2
    // and adjusted 0.
    const int adjusted = exponent + count - 1;

    std::string text = negative ? "-" : "";
    // Scientific form is used for a positive exponent, or when the first digit lies below 10^-6.
    // Significand 1 with exponent 3 gives "1E+3", and with exponent -10 it gives "1E-10".
    if (exponent > 0 || adjusted < -6) {
        text += digits[0];
        if (count > 1)
            text += '.' + digits.substr(1);
        text += 'E';
        if (adjusted >= 0)
            text += '+';
        text += std::to_string(adjusted);
    } else if (exponent == 0) {
        // Exponent 0 writes the digits as an integer, so significand 15 gives "15".
        text += digits;
    } else {
        // Otherwise the point goes inside the digits or after leading zeros. 15 with exponent -1
        // gives "1.5", and 5 with exponent -3 has point -2 and gives "0.005".
        const int point = count + exponent; // digits before the decimal point
        if (point > 0)
            text += digits.substr(0, size_t(point)) + '.' + digits.substr(size_t(point));
        else
            text += "0." + std::string(size_t(-point), '0') + digits;
    }
    return QString::fromLatin1(text);
}

QString BsonRawValueJson(const TBSONRawValue &value)
{
    // Each raw type is rendered as its Extended JSON wrapper. The bytes are read at fixed offsets,
    // so a value must carry the full layout of its type.
    const QByteArray &bytes = value.Bytes();
    switch (value.Type()) {
    case BSONRawType::Decimal128:
        return QStringLiteral("{\"$numberDecimal\":\"") + Decimal128Text(bytes.constData()) + QStringLiteral("\"}");
    case BSONRawType::Timestamp:
        // The first argument fills t with the seconds from the high four bytes; the second fills i
        // with the increment from the low four.
        return QStringLiteral("{\"$timestamp\":{\"t\":%1,\"i\":%2}}")
            .arg(qFromLittleEndian<uint32_t>(bytes.constData() + 4))
            .arg(qFromLittleEndian<uint32_t>(bytes.constData()));
    case BSONRawType::MinKey: return QStringLiteral("{\"$minKey\":1}");
    case BSONRawType::MaxKey: return QStringLiteral("{\"$maxKey\":1}");
    case BSONRawType::Undefined: return QStringLiteral("{\"$undefined\":true}");
    case BSONRawType::DBPointer: {
        // The bytes are a BSON string holding the namespace, followed by the 12-byte ObjectId,
        // which is written as $oid hex.
        int size = 0;
        const QString ns = BsonStringAt(bytes.constData(), &size);
        QString out = QStringLiteral("{\"$dbPointer\":{\"$ref\":");
        AppendEscaped(out, ns);
        return out + QStringLiteral(",\"$id\":{\"$oid\":\"") + HexText(bytes.constData() + size, 12) +
               QStringLiteral("\"}}}");
    }
    case BSONRawType::CodeWithScope: {
        // The bytes start with a total length, then the code string, then the scope document. The
        // scope is loaded and written through BsonToJson, and malformed scope bytes raise
        // EBSONException from Load.
        int size = 0;
        const QString code = BsonStringAt(bytes.constData() + 4, &size);
        TMemoryStream stream;
        stream.Assign(bytes.mid(4 + size));
        const IBSONDocumentPtr scope = CreateBSONDocument();
        scope->Load(stream);
        QString out = QStringLiteral("{\"$code\":");
        AppendEscaped(out, code);
        return out + QStringLiteral(",\"$scope\":") + BsonToJson(scope) + QLatin1Char('}');
    }
    case BSONRawType::Binary: {
        // The bytes start with the int32 length, then the subtype byte, then the data. Base64
        // covers only the data, and the subtype goes out as two hex digits.
        QString out = QStringLiteral("{\"$binary\":{\"base64\":");
        AppendEscaped(out, QString::fromLatin1(bytes.mid(5).toBase64()));
        return out + QStringLiteral(",\"subType\":\"") + HexText(bytes.constData() + 4, 1) + QStringLiteral("\"}}");
    }
    default:
        // Reached only for a type outside the cases above, shown as two upper-case hex digits.
        throw EJsonEncodeException(
            QStringLiteral("Unsupported BSON type %1").arg(value.Type(), 2, 16, QLatin1Char('0')).toUpper());
    }
}

QString BsonRawValueText(const TBSONRawValue &value)
{
    // Decimal128 and timestamps get a plain text; the other raw types use their Extended JSON.
    switch (value.Type()) {
    case BSONRawType::Decimal128: return Decimal128Text(value.Bytes().constData());
    case BSONRawType::Timestamp: return TimestampText(value.Bytes());
    default: return BsonRawValueJson(value);
    }
}

QString MarkedStringText(const QString &text)
{
    // Removes the marker prefix from a regex or JavaScript text; a regex keeps its
    // "/pattern/options" body. Any other text comes back unchanged.
    if (text.isEmpty() || text.front() != QChar(0xFFF1))
        return text;
    if (text.startsWith(BSONRegExPrefix))
        return text.mid(BSONRegExPrefix.size());
    if (text.startsWith(BSONJavaScriptPrefix))
        return text.mid(BSONJavaScriptPrefix.size());
    return text;
}

void AppendIsoDateTimeText(QString &out, double date)
{
    // Decodes the date into parts and writes "YYYY-MM-DDTHH:MM:SS.mmm", 23 characters for years 0
    // to 9999.
    const MongoDate::TParts p = MongoDate::Decode(date);
    char text[64];
    int length;
    if (p.Year >= 0 && p.Year <= 9999 && p.Month >= 0 && p.Month <= 99 && p.Day >= 0 && p.Day <= 99 &&
        p.Hour >= 0 && p.Hour <= 99 && p.Minute >= 0 && p.Minute <= 99 && p.Second >= 0 && p.Second <= 99 &&
        p.Millisecond >= 0 && p.Millisecond <= 999) {
        // Every field fits its width: the digits are written directly, as
        // printf's "%04d-%02d-%02dT%02d:%02d:%02d.%03d" would, without
        // printf's cost per value.
        auto put = [&text](int at, int value, int width) {
            for (int i = width - 1; i >= 0; --i, value /= 10)
                text[at + i] = char('0' + value % 10);
        };
        put(0, p.Year, 4);
        text[4] = '-';
        put(5, p.Month, 2);
        text[7] = '-';
        put(8, p.Day, 2);
        text[10] = 'T';
        put(11, p.Hour, 2);
        text[13] = ':';
        put(14, p.Minute, 2);
        text[16] = ':';
        put(17, p.Second, 2);
        text[19] = '.';
        put(20, p.Millisecond, 3);
        length = 23;
    } else {
        // Fields outside their widths, such as a negative year or one past 9999, take printf's
        // form, which widens the field and keeps a minus sign. The length comes from snprintf.
        length = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", p.Year, p.Month, p.Day,
                               p.Hour, p.Minute, p.Second, p.Millisecond);
    }
    out += QLatin1StringView(text, length);
}

// ---- shell date texts ----

double ParseIsoDateText(const QString &text)
{
    // The content ends at "Z\")" when that is present, else at the first '+', else at the closing
    // quote and parenthesis. The text from the terminator on is not read, and a text without a
    // terminator is read to its end.
    const QString terminator = text.contains(QLatin1String("Z\")")) ? QStringLiteral("Z\")")
                               : text.contains(QLatin1Char('+'))    ? QStringLiteral("+")
                                                                    : QStringLiteral("\")");
    const QString opening = QStringLiteral("ISODate(\"");
    // Without "ISODate(\"" the text itself is the content, so a bare "2020-03-04" is read the same
    // way.
    qsizetype start = text.indexOf(opening);
    start = start < 0 ? 0 : start + opening.size();
    qsizetype end = text.indexOf(terminator, start);
    if (end < 0)
        end = text.size();
    const QString inner = text.mid(start, end - start);

    MongoDate::TParts parts;
    // Fields are taken at fixed positions of "YYYY-MM-DDTHH:MM:SS.fff". The date part must be
    // numeric, while time fields that do not parse become 0.
    parts.Year = StrToInt(inner.mid(0, 4));
    parts.Month = StrToInt(inner.mid(5, 2));
    parts.Day = StrToInt(inner.mid(8, 2));
    // 'T' is looked for in the whole text, so without it only the date fields are set.
    if (text.contains(QLatin1Char('T'))) {
        auto orZero = [&](qsizetype from) {
            bool ok = false;
            const int v = inner.mid(from, 2).toInt(&ok);
            return ok ? v : 0;
        };
        parts.Hour = orZero(11);
        parts.Minute = orZero(14);
        parts.Second = orZero(17);
        if (text.contains(QLatin1Char('.'))) {
            // ".6" means 600 ms: the fraction is padded to three digits.
            const QString fraction = inner.mid(20, 3);
            parts.Millisecond = StrToInt(fraction.leftJustified(3, QLatin1Char('0')));
        }
    }
    return MongoDate::Encode(parts);
}

double ParseNewDateText(const QString &text)
{
    // Expects exactly "year, month, day", as in "2020, 3, 4". Each field is trimmed, any other
    // number of commas raises EConvertError naming the whole text, and the fields go to
    // MongoDate::Encode as written.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 3)
        RaiseNotInteger(text);
    MongoDate::TParts date;
    date.Year = StrToInt(parts[0]);
    date.Month = StrToInt(parts[1]);
    date.Day = StrToInt(parts[2]);
    return MongoDate::Encode(date);
}
