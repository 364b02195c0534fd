#pragma once

#include "platform/uni/UOciLibrary.h"
#include "platform/uni/UUniStatement.h"

#include <QByteArray>

class TOracleUniProvider;

// One OCI statement of an Oracle session. Parameters are bound by name; a
// bind is renewed only when a value no longer fits its declared size or
// changes its type, so re-executing a prepared INSERT row after row costs no
// binding and no allocation. Texts and bytes are declared with their actual
// length, as Oracle requires: a bind declared over 4,000 bytes is a LONG to
// the server, which a VARCHAR2 refuses (ORA-01461) and which may not follow
// a LOB bind (ORA-24816). Values up to 32,767 bytes therefore travel as
// VARCHAR2/RAW unless a LOB bind comes before them; others go through
// temporary LOBs, freed after each execution. Parameters of national
// columns carry the national character set form. Result columns are fetched
// as text (numbers and dates in the session's formats), RAW as bytes, and
// LOBs through locators, read in their own character set form.
class TOracleStatement : public TUniStatement
{
public:
    explicit TOracleStatement(TOracleUniProvider &provider) : FProvider(provider) {}
    ~TOracleStatement() override;

    void Prepare(const TParsedSql &sql, bool reusable) override;
    void Unprepare() noexcept override;
    bool Execute(const std::vector<std::unique_ptr<TUniParam>> &params) override;
    // Array DML: the rows go as arrays, one execution with OCI_BATCH_ERRORS;
    // the failed rows are read from the error records. Rows whose values do
    // not fit an array of one type per column (LOBs, texts over 4,000
    // bytes, mixed kinds) go one by one.
    void ExecuteBatch(const std::vector<TUniParamRow> &rows, int count, int maxFailures,
                      TUniBatchResult &result, bool commitWhenClean) override;
    qint64 RowsAffected() const override { return FRowsAffected; }
    std::vector<TUniColumnInfo> Columns() override { return FColumns; }
    bool Fetch() override;
    TUniRawValue Value(int column) const override;
    void CloseCursor() noexcept override;

private:
    // The buffer one parameter travels in.
    struct TBind
    {
        QByteArray Placeholder; // ":name"
        OCIBind *Handle = nullptr;
        ub2 DataType = 0;
        const void *Data = nullptr;
        sb4 Size = 0;
        sb2 Indicator = 0;
        ub2 Length = 0;
        qint64 Integer = 0;
        double Float = 0;
        QByteArray Text;
        QByteArray Bytes;
        bool National = false;
        TOciDescriptor<OCILobLocator> Lob; // the locator of a temporary LOB value
        OCILobLocator *LobLocator = nullptr; // the variable the bind names
        bool TemporaryLob = false;           // a temporary LOB to free after the execution
    };
    // The buffer one result column is fetched into.
    struct TDefine
    {
        ub2 DataType = 0;
        QByteArray Buffer;
        sb2 Indicator = 0;
        ub2 Length = 0;
        TOciDescriptor<OCILobLocator> Lob; // owns the locator
        OCILobLocator *LobLocator = nullptr; // the variable OCI fills through the define
        bool CharacterLob = false;
        ub1 Form = SQLCS_IMPLICIT; // SQLCS_NCHAR for NCHAR, NVARCHAR2 and NCLOB columns
        bool Unreadable = false; // BFILE, objects: described, always read as NULL
    };

    // Binds one value; lobBefore says whether a LONG or LOB bind comes
    // earlier in the statement. Returns whether this bind is a LOB.
    bool BindValue(TBind &bind, const TUniParam &param, bool lobBefore);
    void BindTemporaryLob(TBind &bind, bool character, const char *data, qsizetype size);
    void FreeTemporaryLobs() noexcept;
    // The array of one parameter for an array execution.
    struct TArrayBind
    {
        ub2 DataType = SQLT_CHR;
        sb4 Size = 1; // bytes per element
        QByteArray Data;
        std::vector<sb2> Indicators;
        std::vector<ub2> Lengths;
    };
    // Fills FArrays from the rows; false when they cannot go as arrays.
    bool FillArrays(const std::vector<TUniParamRow> &rows, int count);
    // Binds the arrays and runs the first `iterations` rows; the outcome of
    // each goes to result.
    void ExecuteArrays(int iterations, TUniBatchResult &result);

    void Describe();
    void DefineColumn(ub4 position, OCIParam *param);
    void ReadLob(TDefine &define);

    TOracleUniProvider &FProvider;
    TOciStatement FStatement;
    ub2 FStatementType = 0;
    std::vector<TBind> FBinds;
    std::vector<TArrayBind> FArrays; // parallel to FBinds
    TOciHandle<OCIError> FBatchError; // receives one error record of a batch at a time
    QByteArray FScratch;
    std::vector<TDefine> FDefines; // sized once per describe: buffers must not move
    std::vector<TUniColumnInfo> FColumns;
    qint64 FRowsAffected = 0;
};
