// SQL scripts of the SQL window and statements with parameters: the script
// splitter, the parameter finder and the lexer under both dialects.

#include "FuzzSupport.h"
#include "platform/uni/USqlLexer.h"
#include "platform/uni/USqlParams.h"
#include "platform/uni/USqlScriptSplitter.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::InitProcess(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString sql = Fuzz::Text(data, size);
    for (TScriptDialect dialect : {TScriptDialect::Oracle, TScriptDialect::PostgreSQL})
        Fuzz::Expect([&] {
            for (const QString &statement : SplitSqlScript(sql, dialect))
                SqlLexer::HasCode(statement);
        });
    for (TParamMarkers markers : {TParamMarkers::Named, TParamMarkers::Numbered})
        Fuzz::Expect([&] { ParseSqlParams(sql, markers); });
    Fuzz::Expect([&] {
        SqlLexer::TSpan kind;
        for (qsizetype pos = 0; pos < sql.size();) {
            const qsizetype next = SqlLexer::SkipSpan(sql, pos, &kind);
            pos = next > pos ? next : pos + 1;
        }
    });
    return 0;
}
