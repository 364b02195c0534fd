#pragma once

#include "parsing/UDateValue.h"
#include "platform/UFieldType.h"
#include "parsing/UNumberFormatParser.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>
#include <vector>

class TDBHelper;
class TDateFormatParser;
class TTableStruct;

// How ParseNumber writes a number: "DB" in the user's locale for a bound
// parameter, "SQL" plain with a point for statement text.
enum class TNumberTextMode { DB, SQL };

// What one value of a row becomes in a script statement: either the text in
// place of the bind parameter inside the field's expression (a quoted text,
// a number, null), or the text in place of the whole expression (null or the
// current-date function of a date field). Unset leaves the expression as it
// is.
struct TSqlLiteral {
    enum class TKind : quint8 { Unset, Value, Expression };
    TKind Kind = TKind::Unset;
    QString Text;
};

// A script statement cut at its parameter expressions. A row's literals go
// into the slots as the statement is written out, so no value is searched
// for or replaced in text that already holds another value: a value that
// looks like a parameter name stays a value, and ":p_A_0" never hits
// ":p_A_0_001".
class TSqlStatementTemplate
{
public:
    // out := the statement with every slot filled from literals[field].
    // `out` is reused from row to row so that its buffer is kept.
    void Render(const std::vector<TSqlLiteral> &literals, QString &out) const;

private:
    friend class TSqlCreator;
    QStringList FTexts;           // the text around the slots: one more than slots
    std::vector<int> FSlotFields; // the field of each slot, in statement order
    QStringList FExprs;           // per field: the whole parameter expression,
    QStringList FExprPrefixes;    // the text before the bind parameter
    QStringList FExprSuffixes;    // and the text after it
};

// Turns a destination table structure into the statement that writes one row
// (INSERT for "Append" and "Replace", UPDATE keyed on one column for
// "Update", the dialect's MERGE for "Upsert") and converts the values of
// that row: numbers, dates, NULLIF texts. The database writers bind values
// to the parameters; the SQL-file writer puts literals in their place.
// Fields are addressed by their index in the structure's FieldNames.
class TSqlCreator
{
public:
    TSqlCreator();
    virtual ~TSqlCreator();
    TSqlCreator(const TSqlCreator &) = delete;
    TSqlCreator &operator=(const TSqlCreator &) = delete;

    // Borrowed; the dialect helper of its kind is made here when the kind is
    // known, otherwise by Prepare.
    void SetTableStruct(TTableStruct *tableStruct);
    TTableStruct *TableStruct() const { return FStruct; }
    // The source's numeric fields become number fields by position (source
    // field i feeds destination field i) when the destination has no field
    // types. Null forgets them.
    void SetSourceFieldTypes(const TTableStruct *source);

    // Parameter names, field classes and parameter expressions from the
    // structure as it is now.
    void Prepare();
    // Prepares, then the statement of the write mode. "Update" and "Upsert"
    // raise when the key is not among the fields.
    QString GetWriteSql();
    QString GetInsertSql() const;
    QString GetPlainInsertSql();
    QString GetUpdateSql() const;
    QString GetTruncateSql() const;
    QString GetDeleteSql() const;
    QString GetQualifiedTableName() const;
    // Prepares; GetWriteSql + ";" + CR LF cut at its parameter expressions.
    TSqlStatementTemplate GetScriptTemplate();

    // Per field, valid after Prepare.
    int FieldCount() const { return int(FFields.size()); }
    const QString &FieldName(int field) const { return At(field).Name; }
    const QString &ParamName(int field) const { return At(field).ParamName; }
    const QString &ParamExpr(int field) const { return At(field).ParamExpr; }
    // ftUnknown when the structure has no field types.
    TFieldType FieldType(int field) const { return At(field).Type; }
    // Whether the field's database type is a national-character one (NCHAR,
    // NVARCHAR2, NCLOB), whose values travel in the national character set.
    bool IsNationalField(int field) const;
    const QString &DateFormat(int field) const { return At(field).Format; }
    const QString &NullText(int field) const { return At(field).NullText; }
    bool IsDateField(int field) const { return At(field).Class == TFieldClass::Date; }
    bool IsNumberField(int field) const { return At(field).Class == TFieldClass::Number; }
    bool IsLobField(int field) const { return At(field).Class == TFieldClass::Lob; }
    bool IsBooleanField(int field) const { return At(field).Type == ftBoolean; }
    bool HasLobFields() const { return FHasLob; }
    bool HasBinaryLob() const { return FHasBinaryLob; }
    const QStringList &ParamNames() const { return FParamNames; }
    const QStringList &ParamExprs() const { return FParamExprs; }

    // The value in plain number form, read by its own shape (12,5 or 1.5 or
    // true); the first shape of each field goes to the debug log.
    QString ParseNumber(int field, const QString &text, TNumberTextMode mode);
    // Under the field's format; a field without one takes the format
    // detected from this text and keeps it.
    TDateValue ParseDate(int field, const QString &text);
    // The value text prepared for the statement's text-to-date call.
    QString FormatDateValue(int field, const QString &text);
    // The field has a NULLIF text and the value equals it in any case.
    bool IsNullText(int field, const QString &value) const;
    // A missing value ("", "-", "--", "N/A", "null"...) or a zero date, in
    // any case, around blanks.
    static bool IsEmptyDateText(QStringView text);
    // The value in plain number form (a point, no grouping) after the
    // parentheses rule; NaN and the infinities as "NaN", "Infinity",
    // "-Infinity". False when the value is a missing value (NULL). Raises
    // EConvertError for a shape that cannot be converted.
    bool ReadNumber(int field, const QString &text, QString &number);
    // The text as the target can store it: a text holding NUL characters is
    // refused with EConvertError, or loses them when the session says so,
    // for a target whose texts cannot hold them. `scratch` holds a changed
    // copy.
    const QString &TextForTarget(const QString &text, QString &scratch) const;
    // Some column's database type is exactly this text ("BFILE").
    bool HasFieldDBType(const QString &typeText) const;

    // The literal of one value for the SQL file. Raises EConvertError for a
    // number or boolean that does not read as one, so that no unchecked
    // text reaches the statement.
    virtual TSqlLiteral ToSqlLiteral(int field, const QString &value);
    // The literal of a NULL (a missing value in the source row).
    TSqlLiteral NullLiteral(int field) const;

    const TDBHelper &Helper() const;
    TDateFormatParser &DateParser() const;

private:
    enum class TFieldClass : quint8 { None, Date, Number, Lob };

    // What the statement and the value conversions need of one field,
    // worked out once by Prepare rather than looked up by name per value.
    struct TField {
        QString Name;
        QString ParamName;
        QString ParamExpr; // = ExprPrefix + ":" + ParamName + ExprSuffix
        QString ExprPrefix;
        QString ExprSuffix;
        QString Format; // the DateFormats entry
        QString NullText;
        TFieldType Type = ftUnknown;
        TFieldClass Class = TFieldClass::None;
        TNumberFormat FirstNumberKind = TNumberFormat::nfUndefined; // not yet logged
    };

    const TField &At(int field) const;
    TField &At(int field);
    void EnsureHelper();
    void BuildParamNames();
    void ClassifyFields();
    void BuildParamExprs();
    QString DateParamExpr(const TField &field) const;
    // Raises unless the key column is one of the fields; its spelling there.
    QString KeyFieldName(const char *operation) const;
    QString BuildWriteSql(const QStringList &exprs) const;
    QString BuildInsertSql(const QStringList &exprs) const;
    QString BuildUpdateSql(const QStringList &exprs) const;

    TSqlLiteral DateLiteral(int field, const QString &value);
    TSqlLiteral BooleanLiteral(const QString &value) const;
    TSqlLiteral NumberLiteral(int field, const QString &value);
    // A quoted text literal that nothing in the text can end early.
    QString TextLiteral(const QString &text) const;
    // The literal of a text field's value: in pieces within the database's
    // literal limit (joined into a LOB for LOB fields), and for national
    // fields of Oracle in UNISTR escapes, which keep every character whatever
    // the database character set.
    QString TextValueLiteral(int field, const QString &text) const;

    TTableStruct *FStruct = nullptr;
    std::unique_ptr<TDBHelper> FHelper;
    QString FHelperKind;
    bool FBackslashEscapes = false; // PostgreSQL may read backslashes in literals
    bool FCanStoreNul = true;
    QString FCurrentDateFunction;
    TNumberFormatParser FNumberParser;
    std::vector<TField> FFields;
    QStringList FParamNames;
    QStringList FParamExprs;
    bool FHasLob = false;
    bool FHasBinaryLob = false;
    std::vector<bool> FSourceNumberFields; // by position
};

// A number SQL reads as one whatever the locale (IsPlainNumberText).
bool IsSqlNumberText(QStringView text);
