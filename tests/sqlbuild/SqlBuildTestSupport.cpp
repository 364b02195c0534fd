/*
 * Shared helpers for the SQL-building tests. MakeTable builds an HR.ORDERS TTableStruct of a given
 * kind, write mode and key, entering per-field type, date format and NULL text only where a field
 * sets them. CodeOutsideLiterals walks a statement with the SQL lexer and collapses every lexed
 * span to one mark, so only the statement's code is left to compare.
 */
#include "SqlBuildTestSupport.h"

#include "platform/uni/USqlLexer.h"
#include "targetdb/UTableStruct.h"

std::unique_ptr<TTableStruct> MakeTable(const QString &kind, const QString &writeMode, const QString &keyField,
                                        const QList<TTestField> &fields)
{
    auto table = std::make_unique<TTableStruct>();
    table->SetDBType(kind);
    table->SchemaName = QStringLiteral("HR");
    table->TableName = QStringLiteral("ORDERS");
    table->WriteMode = writeMode;
    table->KeyField = keyField;
    QStringList names;
    for (const TTestField &field : fields) {
        names << field.Name;
        // ftUnknown leaves the field without a FieldTypes entry, so it stays untyped for the
        // creator.
        if (field.Type != ftUnknown)
            table->FieldTypes.SetValue(field.Name, field.Type);
        if (!field.Format.isEmpty())
            table->DateFormats.SetValue(field.Name, field.Format);
        if (!field.NullText.isEmpty())
            table->NullTexts.SetValue(field.Name, field.NullText);
    }
    table->SetFieldNames(names);
    return table;
}

QString CodeOutsideLiterals(const QString &sql)
{
    QString result;
    qsizetype pos = 0;
    while (pos < sql.size()) {
        SqlLexer::TSpan kind;
        // SkipSpan reports the kind of span starting at pos and where it ends. None means ordinary
        // code, copied one character at a time.
        const qsizetype end = SqlLexer::SkipSpan(sql, pos, &kind);
        if (kind == SqlLexer::TSpan::None) {
            result += sql.at(pos++);
            continue;
        }
        // A literal span becomes one "?" and any other span one "#", whatever its length. For
        // example, 'O''Brien' becomes "?".
        result += kind == SqlLexer::TSpan::Literal ? u'?' : u'#';
        pos = end;
    }
    return result;
}
