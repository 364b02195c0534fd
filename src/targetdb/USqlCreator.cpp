#include "targetdb/USqlCreator.h"

#include "parsing/UConvertError.h"
#include "parsing/UValueRules.h"
#include "platform/ULog.h"
#include "targetdb/UDBHelper.h"
#include "targetdb/UDBKinds.h"
#include "targetdb/UDBLogonOption.h"
#include "targetdb/UTableStruct.h"

#include <QSet>
#include <algorithm>

namespace
{

const QString kCrLf = QStringLiteral("\r\n");

// Slot markers of the script template: Unicode noncharacters, which no name
// or format has any business holding (checked before use).
constexpr QChar kSlotOpen = QChar(0xFDD0);
constexpr QChar kSlotClose = QChar(0xFDD1);

// Oracle bind names are identifiers; MakeParamName leaves characters such as
// "," or ";" in place, which would change what the statement says.
QString LegalParamName(const QString &name)
{
    QString result = name;
    for (QChar &c : result) {
        const char16_t u = c.unicode();
        const bool legal =
            (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
        if (!legal)
            c = u'_';
    }
    return result;
}

// Dates and numbers are read on one line.
QString OnOneLine(QString text)
{
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

TSqlLiteral ValueLiteral(QString text)
{
    return TSqlLiteral{TSqlLiteral::TKind::Value, std::move(text)};
}
TSqlLiteral NullValue()
{
    return ValueLiteral(QStringLiteral("null"));
}

} // namespace

bool IsSqlNumberText(QStringView text)
{
    return IsPlainNumberText(text);
}


void TSqlStatementTemplate::Render(const std::vector<TSqlLiteral> &literals, QString &out) const
{
    out.resize(0);
    for (std::size_t k = 0; k < FSlotFields.size(); ++k) {
        out += FTexts.at(qsizetype(k));
        const int field = FSlotFields[k];
        const TSqlLiteral *literal = std::size_t(field) < literals.size() ? &literals[std::size_t(field)] : nullptr;
        switch (literal ? literal->Kind : TSqlLiteral::TKind::Unset) {
        case TSqlLiteral::TKind::Unset:
            out += FExprs.at(field);
            break;
        case TSqlLiteral::TKind::Expression:
            out += literal->Text;
            break;
        case TSqlLiteral::TKind::Value:
            out += FExprPrefixes.at(field);
            out += literal->Text;
            out += FExprSuffixes.at(field);
            break;
        }
    }
    out += FTexts.last();
}

TSqlCreator::TSqlCreator() = default;

TSqlCreator::~TSqlCreator() = default;

void TSqlCreator::SetTableStruct(TTableStruct *tableStruct)
{
    FStruct = tableStruct;
    FHelper.reset();
    FHelperKind.clear();
    FFields.clear();
    FParamNames.clear();
    FParamExprs.clear();
    if (FStruct && !FStruct->DBType().isEmpty())
        EnsureHelper();
}

void TSqlCreator::SetSourceFieldTypes(const TTableStruct *source)
{
    FSourceNumberFields.clear();
    if (!source)
        return;
    for (const QString &name : source->FieldNames)
        FSourceNumberFields.push_back(IsNumericType(source->FieldType(name)));
}

void TSqlCreator::EnsureHelper()
{
    if (!FStruct)
        throw Exception(QStringLiteral("TSqlCreator: TableStruct is not set."));
    const QString kind = FStruct->DBType();
    if (FHelper && kind == FHelperKind)
        return;
    FHelper = CreateDBHelper(kind);
    FHelperKind = kind;
    // With standard_conforming_strings off PostgreSQL reads a backslash in
    // a plain literal as an escape, so such texts are written as E'...'.
    FBackslashEscapes = ParseDBKind(kind) == TDBKind::Postgres;
    FCurrentDateFunction = FHelper->GetCurrentDateFunction();
    FCanStoreNul = FHelper->CanStoreNul();
}

const TDBHelper &TSqlCreator::Helper() const
{
    if (!FHelper)
        throw Exception(QStringLiteral("TSqlCreator: TableStruct is not set."));
    return *FHelper;
}

TDateFormatParser &TSqlCreator::DateParser() const
{
    if (!FStruct)
        throw Exception(QStringLiteral("TSqlCreator: TableStruct is not set."));
    return FStruct->DateParser();
}

const TSqlCreator::TField &TSqlCreator::At(int field) const
{
    if (field < 0 || std::size_t(field) >= FFields.size())
        throw Exception(QStringLiteral("TSqlCreator: field index %1 is out of range.").arg(field));
    return FFields[std::size_t(field)];
}

TSqlCreator::TField &TSqlCreator::At(int field)
{
    return const_cast<TField &>(std::as_const(*this).At(field));
}

void TSqlCreator::Prepare()
{
    EnsureHelper();
    DateParser().ClearCaches();
    BuildParamNames();
    ClassifyFields();
    BuildParamExprs();
}

void TSqlCreator::BuildParamNames()
{
    FFields.clear();
    FFields.resize(std::size_t(FStruct->FieldNames.Count()));
    FParamNames.clear();
    QSet<QString> taken; // case-folded
    for (int i = 0; i < FStruct->FieldNames.Count(); ++i) {
        TField &field = FFields[std::size_t(i)];
        field.Name = FStruct->FieldNames.At(i);
        QString name = LegalParamName(MakeParamName(field.Name));
        while (taken.contains(name.toCaseFolded()))
            name = MakeUniqueName(name, 30, 4);
        taken.insert(name.toCaseFolded());
        field.ParamName = name;
        field.Format = FStruct->DateFormats.Value(field.Name);
        field.NullText = FStruct->NullTexts.Value(field.Name);
        FParamNames << name;
    }
}

void TSqlCreator::ClassifyFields()
{
    FHasLob = false;
    FHasBinaryLob = false;
    const bool typed = !FStruct->FieldTypes.IsEmpty();
    const bool bySource =
        std::find(FSourceNumberFields.begin(), FSourceNumberFields.end(), true) != FSourceNumberFields.end();
    for (std::size_t i = 0; i < FFields.size(); ++i) {
        TField &field = FFields[i];
        if (!typed) {
            // A script target fed by a source without declared types.
            field.Type = ftUnknown;
            const bool number = bySource ? i < FSourceNumberFields.size() && FSourceNumberFields[i]
                                         : FStruct->NumberFields.Contains(field.Name);
            field.Class = FStruct->DateFormats.Contains(field.Name) ? TFieldClass::Date
                          : number                                  ? TFieldClass::Number
                                                                    : TFieldClass::None;
            continue;
        }
        field.Type = FStruct->FieldType(field.Name);
        if (IsDateTimeType(field.Type)) {
            field.Class = TFieldClass::Date;
        } else if (IsNumericType(field.Type)) {
            field.Class = TFieldClass::Number;
        } else if (IsLobType(field.Type)) {
            field.Class = TFieldClass::Lob;
            FHasLob = true;
            FHasBinaryLob = FHasBinaryLob || IsBinaryLobType(field.Type);
        } else {
            field.Class = TFieldClass::None;
        }
    }
}

QString TSqlCreator::DateParamExpr(const TField &field) const
{
    const QString ref = u':' + field.ParamName;
    if (!FHelper->NeedsStringToDateFunction())
        return ref;
    const TFieldType type = FStruct->FieldTypes.IsEmpty() ? ftDateTime : field.Type;
    const QString target = DateParser().BuildTargetExpression(field.Format, type);
    const QString trimmed = target.trimmed();
    if (trimmed.isEmpty() || trimmed.compare(DateFormatChoice::AutoDetect, Qt::CaseInsensitive) == 0)
        return ref;
    static const QString placeholder = QStringLiteral("ParamName");
    const qsizetype at = target.indexOf(placeholder);
    if (at >= 0)
        return target.left(at) + ref + target.mid(at + placeholder.size());
    // The parser has doubled the quotes of the mask already.
    return FHelper->GetStringToDateFunction(type) + u'(' + ref + QStringLiteral(",'") + target + QStringLiteral("')");
}

void TSqlCreator::BuildParamExprs()
{
    FParamExprs.clear();
    for (TField &field : FFields) {
        const QString ref = u':' + field.ParamName;
        switch (field.Class) {
        case TFieldClass::Lob:
            field.ParamExpr = FHelper->GetLobParamExpr(field.ParamName, field.Format);
            break;
        case TFieldClass::Date:
            field.ParamExpr = DateParamExpr(field);
            break;
        default:
            field.ParamExpr = FHelper->GetNumberParamExpr(field.ParamName, field.Format);
            break;
        }
        // The first reference is the parameter; nothing before it in any of
        // the expressions above can hold ":" and the parameter name.
        const qsizetype at = field.ParamExpr.indexOf(ref);
        if (at < 0)
            throw Exception(QStringLiteral("TSqlCreator.Prepare, FieldName: %1, the expression %2 lacks %3")
                                .arg(field.Name, field.ParamExpr, ref));
        field.ExprPrefix = field.ParamExpr.left(at);
        field.ExprSuffix = field.ParamExpr.mid(at + ref.size());
        field.FirstNumberKind = TNumberFormat::nfUndefined;
        FParamExprs << field.ParamExpr;
    }
}

QString TSqlCreator::GetQualifiedTableName() const
{
    return Helper().GetQualifiedName(FStruct->SchemaName, FStruct->TableName);
}

QString TSqlCreator::KeyFieldName(const char *operation) const
{
    const int index = FStruct->FieldNames.IndexOf(FStruct->KeyField);
    // Without its key an UPDATE would overwrite every row of the table.
    if (FStruct->KeyField.isEmpty() || index < 0)
        throw Exception(QStringLiteral("TSqlCreator.%1, KeyField: %2 is not in FieldNames.")
                            .arg(QLatin1StringView(operation), FStruct->KeyField));
    return FStruct->FieldNames.At(index);
}

QString TSqlCreator::BuildWriteSql(const QStringList &exprs) const
{
    const QString mode = FStruct->WriteMode.toLower();
    if (mode == u"update")
        return BuildUpdateSql(exprs);
    if (mode == u"upsert")
        return Helper().GetMergeSql(FStruct->SchemaName, FStruct->TableName, exprs, FStruct->FieldNames.Names(),
                                    KeyFieldName("GetMergeSql"));
    return BuildInsertSql(exprs);
}

QString TSqlCreator::GetWriteSql()
{
    Prepare();
    return BuildWriteSql(FParamExprs);
}

QString TSqlCreator::BuildInsertSql(const QStringList &exprs) const
{
    return QStringLiteral("insert into ") + GetQualifiedTableName() + QStringLiteral(" (") +
           Helper().JoinQuotedNames(FStruct->FieldNames.Names()) + QStringLiteral(") ") + kCrLf +
           QStringLiteral("  values (") + exprs.join(u',') + QStringLiteral(") ");
}

QString TSqlCreator::GetInsertSql() const
{
    return BuildInsertSql(FParamExprs);
}

QString TSqlCreator::GetPlainInsertSql()
{
    Prepare();
    QStringList refs;
    refs.reserve(FParamNames.size());
    for (const QString &name : FParamNames)
        refs << u':' + name;
    return BuildInsertSql(refs);
}

QString TSqlCreator::BuildUpdateSql(const QStringList &exprs) const
{
    const QString key = KeyFieldName("GetUpdateSql").toUpper();
    QString sets = QStringLiteral("update ") + GetQualifiedTableName() + QStringLiteral(" set ");
    QString where;
    for (int i = 0; i < FStruct->FieldNames.Count(); ++i) {
        const QString &name = FStruct->FieldNames.At(i);
        const QString assignment = Helper().QuoteIdentifier(name) + u'=' + exprs.value(i);
        if (name.toUpper() == key)
            where = QStringLiteral("where ") + assignment + u' ';
        else
            sets += assignment + u',';
    }
    if (sets.endsWith(u','))
        sets.chop(1);
    return sets + kCrLf + where;
}

QString TSqlCreator::GetUpdateSql() const
{
    return BuildUpdateSql(FParamExprs);
}

QString TSqlCreator::GetTruncateSql() const
{
    return QStringLiteral("truncate table ") + GetQualifiedTableName();
}

QString TSqlCreator::GetDeleteSql() const
{
    return QStringLiteral("delete from ") + GetQualifiedTableName();
}

TSqlStatementTemplate TSqlCreator::GetScriptTemplate()
{
    const QString plain = GetWriteSql();
    if (plain.contains(kSlotOpen) || plain.contains(kSlotClose))
        throw Exception(QStringLiteral("TSqlCreator.GetScriptTemplate, a name holds a reserved character."));
    QStringList markers;
    for (int i = 0; i < FieldCount(); ++i)
        markers << kSlotOpen + QString::number(i) + kSlotClose;
    const QString marked = BuildWriteSql(markers) + u';' + kCrLf;

    TSqlStatementTemplate result;
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = marked.indexOf(kSlotOpen, from);
        if (open < 0)
            break;
        const qsizetype close = marked.indexOf(kSlotClose, open);
        result.FTexts << marked.mid(from, open - from);
        result.FSlotFields.push_back(marked.mid(open + 1, close - open - 1).toInt());
        from = close + 1;
    }
    result.FTexts << marked.mid(from);
    for (const TField &field : FFields) {
        result.FExprs << field.ParamExpr;
        result.FExprPrefixes << field.ExprPrefix;
        result.FExprSuffixes << field.ExprSuffix;
    }
    return result;
}

QString TSqlCreator::ParseNumber(int field, const QString &text, TNumberTextMode mode)
{
    TField &f = At(field);
    // Each value is read by its own shape: a column holding 12,5 and 2.25
    // must not have the second read as a comma decimal because of the first.
    const TNumberFormat kind = FNumberParser.DetectNumberFormat(text);
    if (f.FirstNumberKind == TNumberFormat::nfUndefined) {
        f.FirstNumberKind = kind;
        TLogger &logger = GetLogger();
        if (logger.IsDebugEnabled())
            logger.Debug(QStringLiteral("In TSqlCreator.ParseNumber, ") + f.Name + QStringLiteral(" => ") +
                         NumberFormatName(kind));
    }
    return mode == TNumberTextMode::DB ? FNumberParser.ToLocaleNumberText(text, kind)
                                       : FNumberParser.ToPlainNumberText(text, kind);
}

TDateValue TSqlCreator::ParseDate(int field, const QString &text)
{
    TField &f = At(field);
    TDateFormatParser &parser = DateParser();
    const bool unsettled =
        f.Format.isEmpty() || f.Format.compare(DateFormatChoice::AutoDetect, Qt::CaseInsensitive) == 0;
    if (!unsettled && f.Format.compare(DateFormatChoice::DetectPerRecord, Qt::CaseInsensitive) != 0)
        return parser.ParseDateText(text, f.Format);
    const QString detected = parser.DetectFormat(text);
    // A found format is kept for the field; "Cannot Detect" would make every
    // later value of the field unreadable.
    if (unsettled && detected.compare(u"Cannot Detect", Qt::CaseInsensitive) != 0) {
        f.Format = detected;
        FStruct->DateFormats.SetValue(f.Name, detected);
    }
    return parser.ParseDateText(text, detected);
}

QString TSqlCreator::FormatDateValue(int field, const QString &text)
{
    return DateParser().ConvertDateText(text, At(field).Format);
}

bool TSqlCreator::IsNullText(int field, const QString &value) const
{
    const QString &nullText = At(field).NullText;
    return !nullText.isEmpty() && value.compare(nullText, Qt::CaseInsensitive) == 0;
}

bool TSqlCreator::IsEmptyDateText(QStringView text)
{
    return ::IsEmptyDateText(text);
}

const QString &TSqlCreator::TextForTarget(const QString &text, QString &scratch) const
{
    if (!text.contains(QChar(0)) || FCanStoreNul)
        return text;
    if (!FStruct->StripNulChars)
        throw EConvertError(QStringLiteral("The text holds a NUL character (U+0000), which the target database "
                                           "cannot store in a text; set StripNulChars=1 in the session to drop "
                                           "such characters."));
    scratch = text;
    scratch.remove(QChar(0));
    return scratch;
}

bool TSqlCreator::IsNationalField(int field) const
{
    if (!FStruct)
        return false;
    const QString type = FStruct->FieldDBTypes.Value(At(field).Name).trimmed();
    return type.startsWith(QLatin1String("NCHAR"), Qt::CaseInsensitive)
           || type.startsWith(QLatin1String("NVARCHAR2"), Qt::CaseInsensitive)
           || type.startsWith(QLatin1String("NCLOB"), Qt::CaseInsensitive);
}

bool TSqlCreator::HasFieldDBType(const QString &typeText) const
{
    if (!FStruct)
        return false;
    for (int i = 0; i < FStruct->FieldDBTypes.Count(); ++i)
        if (FStruct->FieldDBTypes.ValueAt(i) == typeText)
            return true;
    return false;
}

TSqlLiteral TSqlCreator::NullLiteral(int field) const
{
    // A date field's whole expression gives way: no text-to-date call of null.
    if (At(field).Class == TFieldClass::Date)
        return TSqlLiteral{TSqlLiteral::TKind::Expression, QStringLiteral("null")};
    return NullValue();
}

TSqlLiteral TSqlCreator::ToSqlLiteral(int field, const QString &value)
{
    const TField &f = At(field);
    if (IsNullText(field, value))
        return NullLiteral(field);
    QString scratch;
    const QString &text = TextForTarget(value, scratch);
    if (f.Class == TFieldClass::Date)
        return DateLiteral(field, text);
    if (f.Type == ftBoolean)
        return BooleanLiteral(text);
    if (f.Class == TFieldClass::Number)
        return NumberLiteral(field, text);
    // A text is a text: "null" and "(null)" too. Only a real NULL (a missing
    // value of the source) or the NULLIF text is NULL.
    return ValueLiteral(TextValueLiteral(field, text));
}

TSqlLiteral TSqlCreator::DateLiteral(int field, const QString &value)
{
    const QString text = OnOneLine(value);
    const QStringView trimmed = QStringView(text).trimmed();
    if (IsEmptyDateText(trimmed))
        return TSqlLiteral{TSqlLiteral::TKind::Expression, QStringLiteral("null")};
    if (!FCurrentDateFunction.isEmpty() && trimmed.compare(FCurrentDateFunction, Qt::CaseInsensitive) == 0)
        return TSqlLiteral{TSqlLiteral::TKind::Expression, FCurrentDateFunction};
    // Escaped last: the conversion may cut or rewrite the text, and must not
    // be able to split a doubled quote.
    return ValueLiteral(TextLiteral(FormatDateValue(field, trimmed.toString())));
}

TSqlLiteral TSqlCreator::BooleanLiteral(const QString &value) const
{
    if (IsMissingValueText(value))
        return NullValue();
    bool flag = false;
    if (!ReadBooleanText(value, flag))
        throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(value));
    return ValueLiteral(Helper().BooleanLiteral(flag));
}

TSqlLiteral TSqlCreator::NumberLiteral(int field, const QString &value)
{
    QString number;
    if (!ReadNumber(field, OnOneLine(value), number))
        return NullValue();
    double special = 0;
    if (ReadNonFiniteText(number, special))
        return ValueLiteral(Helper().NonFiniteLiteral(special));
    if (!IsPlainNumberText(number))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(value));
    // A whole number in any notation goes to an integer column as its
    // digits ("1E5" is 100000), as the database writer binds it.
    qint64 integer = 0;
    if (IsIntegerType(At(field).Type) && ReadIntegerText(number, integer))
        return ValueLiteral(QString::number(integer));
    return ValueLiteral(Helper().NumberLiteral(number));
}

bool TSqlCreator::ReadNumber(int field, const QString &text, QString &number)
{
    QStringView value = QStringView(text).trimmed();
    // A number in parentheses, (1,234.50), and the shell wrappers
    // NumberInt(7), NumberLong("42") and NumberDecimal("1.5") are read
    // without their parentheses. Any other text with parentheses (a piece of
    // code, a phrase) is no number: it must not become the NULL of its empty
    // inside.
    if (value.endsWith(u')')) {
        for (QStringView opening : {u"(", u"NumberInt(", u"NumberLong(", u"NumberDecimal("}) {
            if (value.startsWith(opening)) {
                value = value.mid(opening.size(), value.size() - opening.size() - 1).trimmed();
                break;
            }
        }
    }
    if (IsMissingValueText(value))
        return false;
    double special = 0;
    if (ReadNonFiniteText(value, special)) {
        number = DoubleText(special);
        return true;
    }
    // Plain form with "." whatever the user's locale: the text goes to the
    // database as it is, which no locale can misread.
    number = ParseNumber(field, value.size() == text.size() ? text : value.toString(), TNumberTextMode::SQL);
    return true;
}

namespace
{

// "\00E9" for one UTF-16 code unit, as UNISTR reads it.
void AppendUnistrEscape(QString &out, QChar unit)
{
    out += u'\\';
    out += QStringLiteral("%1").arg(unit.unicode(), 4, 16, QLatin1Char('0')).toUpper();
}

// UNISTR('...') pieces of the text, each within the literal limit and within
// the 4,000 bytes of an NVARCHAR2 (2,000 UTF-16 code units). Only printable
// ASCII stays as it is, so nothing passes through the database character set.
QStringList UnistrPieces(const QString &text, int limit)
{
    QStringList pieces;
    QString current;
    int units = 0;
    const auto flush = [&] {
        pieces << QStringLiteral("unistr('") + current + QStringLiteral("')");
        current.clear();
        units = 0;
    };
    QString piece;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        piece.clear();
        if (c == u'\\')
            piece = QStringLiteral("\\\\");
        else if (c == u'\'')
            piece = QStringLiteral("''");
        else if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
            piece = c;
        else {
            AppendUnistrEscape(piece, c);
            if (pair)
                AppendUnistrEscape(piece, text[++i]);
        }
        const int pieceUnits = pair ? 2 : 1;
        if (current.size() + piece.size() > limit || units + pieceUnits > limit / 2)
            flush();
        current += piece;
        units += pieceUnits;
    }
    if (!current.isEmpty() || pieces.isEmpty())
        flush();
    return pieces;
}

} // namespace

QString TSqlCreator::TextValueLiteral(int field, const QString &text) const
{
    const int limit = Helper().MaxTextLiteralBytes();
    const bool national = limit > 0 && IsNationalField(field);
    // A piece of this many UTF-16 units stays within the limit in UTF-8,
    // quotes doubled included.
    const qsizetype chunk = limit / 4;
    if (limit <= 0 || (!national && text.size() <= chunk))
        return TextLiteral(text);
    QStringList pieces;
    if (national) {
        pieces = UnistrPieces(text, limit);
    } else {
        for (qsizetype at = 0; at < text.size();) {
            qsizetype length = std::min(chunk, text.size() - at);
            if (at + length < text.size() && text[at + length - 1].isHighSurrogate())
                --length; // a character's two halves stay together
            pieces << TextLiteral(text.mid(at, length));
            at += length;
        }
    }
    if (pieces.size() > 1 && IsTextLobType(At(field).Type))
        pieces[0] = (national ? QStringLiteral("to_nclob(") : QStringLiteral("to_clob(")) + pieces[0] + u')';
    return pieces.join(QStringLiteral("||"));
}

QString TSqlCreator::TextLiteral(const QString &text) const
{
    QString escaped = Helper().EscapeString(text);
    const bool backslashes = FBackslashEscapes && escaped.contains(u'\\');
    if (backslashes)
        escaped.replace(u'\\', QStringLiteral("\\\\"));
    const QString open = backslashes ? QStringLiteral("E'") : QStringLiteral("'");
    auto apart = [](QChar c) { return c == u'\r' || c == u'\n' || c == QChar(0); };
    if (std::none_of(escaped.cbegin(), escaped.cend(), apart))
        return open + escaped + u'\'';
    // Line breaks go in as chr() pieces joined by ||: a script runner that
    // reads line by line (a blank line, a "/" line) must not take a value's
    // lines for its own. "a\r\nb" becomes 'a'||chr(13)||chr(10)||'b'. A NUL
    // (which only a target that stores it gets here) would end the script
    // for many tools, and goes in as chr(0).
    QString result;
    result.reserve(escaped.size() + 32);
    bool inText = false; // a quoted piece is open
    for (QChar c : std::as_const(escaped)) {
        if (apart(c)) {
            if (inText)
                result += u'\'';
            inText = false;
            if (!result.isEmpty())
                result += QStringLiteral("||");
            result += QStringLiteral("chr(%1)").arg(c.unicode());
            continue;
        }
        if (!inText) {
            if (!result.isEmpty())
                result += QStringLiteral("||");
            result += open;
            inText = true;
        }
        result += c;
    }
    if (inText)
        result += u'\'';
    return result;
}
