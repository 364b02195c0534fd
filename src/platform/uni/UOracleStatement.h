#pragma once

#include "platform/uni/UOciLibrary.h"
#include "platform/uni/UUniStatement.h"

#include <QByteArray>

class TOracleUniProvider;

// One OCI statement of an Oracle session. Parameters are bound by name; a
// bind is renewed only when a value no longer fits its buffer or changes its
// type, so re-executing a prepared INSERT row after row costs no binding and
// no allocation. Result columns are fetched as text (numbers and dates in the
// session's formats), RAW as bytes, and LOBs through locators.
class TOracleStatement : public TUniStatement
{
public:
    explicit TOracleStatement(TOracleUniProvider &provider) : FProvider(provider) {}
    ~TOracleStatement() override;

    void Prepare(const TParsedSql &sql, bool reusable) override;
    void Unprepare() noexcept override;
    bool Execute(const std::vector<std::unique_ptr<TUniParam>> &params) override;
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
        bool Unreadable = false; // BFILE: described, always read as NULL
    };

    void BindValue(TBind &bind, const TUniParam &param);
    void Describe();
    void DefineColumn(ub4 position, OCIParam *param);
    void ReadLob(TDefine &define);

    TOracleUniProvider &FProvider;
    TOciStatement FStatement;
    ub2 FStatementType = 0;
    std::vector<TBind> FBinds;
    std::vector<TDefine> FDefines; // sized once per describe: buffers must not move
    std::vector<TUniColumnInfo> FColumns;
    qint64 FRowsAffected = 0;
};
