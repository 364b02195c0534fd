#pragma once

#include "targetdb/UDBWriteExecutor.h"
#include "platform/UFieldType.h"

#include <QStringView>
#include <memory>
#include <vector>

class TDBHelper;
class TUniParam;

// The one-by-one strategy: one parameterised statement, prepared once and
// run once per row, inside explicit transactions committed every
// CommitCount rows and at the end. Each value text becomes a typed
// parameter value: numbers through the creator's number parser, dates
// through its date conversion (the statement's text-to-date call reads
// them), NULLs and NULLIF texts as NULL, long texts as LOBs.
class TOneByOneExecutor : public TDBWriteExecutor
{
public:
    TOneByOneExecutor(TSqlCreator &creator, QStringList fields);
    ~TOneByOneExecutor() override;

    // Also makes the dialect helper of the query's provider.
    void SetQuery(TUniQuery *query) override;
    // Whether a statement with LOB parameters is prepared once too. Oracle
    // statements with LOB binds are left unprepared (each run binds anew);
    // PostgreSQL sends LOBs as plain values, and its text columns are LOBs.
    void SetPrepareWithLobs(bool prepare) { FPrepareWithLobs = prepare; }

    // Raises the statement text + CR LF + the error when it cannot be
    // prepared or a parameter is missing; no transaction is left open then.
    void BeginWrite() override;
    void EndWrite() override;
    void NewRow() override;
    // Raises "TOneByOneExecutor.SetValue " + field + CR LF + the error.
    void SetParamValue(int rowIndex, int fieldIndex, const QString &text) override;
    void SetParamNull(int rowIndex, int fieldIndex) override;
    // Raises the statement text + CR LF + the error. Commits after every
    // CommitCount rows; a commit that fails raises "COMMIT" + CR LF + the
    // error after a new transaction has begun, and its rows are no longer
    // pending.
    void ExecuteRow(int rowIndex) override;
    void Commit() override;
    int PendingRows() const override { return FPending; }
    int UnmatchedRows() const override { return FUnmatched; }

    // field=>"value" of the date fields of the current row, kept for the
    // first rows only (see ExecuteRow).
    const QString &DateLog() const { return FDateLog; }
    bool UseUnicode() const { return FUseUnicode; }

protected:
    // Commits; on failure the transaction is gone: it is rolled back (when
    // the connection still answers) and a new one begins.
    void CommitAndContinue();
    bool UsesTransactions() const { return FUseTransactions; }
    [[noreturn]] void RaiseWithSql(const std::exception &e) const;
    // Only the first rows keep their date values for the error log: a wrong
    // date format shows in them, and later rows need not pay for the text.
    static constexpr int kDateLogRows = 20;

    QString FDateLog;
    int FPending = 0;    // rows executed in the open transaction
    int FUnmatched = 0;  // rows whose statement changed no row

private:
    // How a field's values are bound, worked out once from its field type.
    enum class TBindKind : quint8 { Text, Lob, Integer, Boolean, Decimal, Date };
    static TBindKind BindKindOf(TFieldType type);

    const TDBHelper &Helper() const;
    void FindParams();

    void BindValue(int rowIndex, int field, TUniParam &param, const QString &text);
    void BindLob(TUniParam &param, TFieldType type, const QString &text);
    void BindInteger(int field, TUniParam &param, TFieldType type, const QString &text);
    void BindDecimal(int field, TUniParam &param, TFieldType type, const QString &text);
    void BindBoolean(TUniParam &param, TFieldType type, const QString &text);
    void BindDate(int rowIndex, int field, TUniParam &param, TFieldType type, const QString &text);
    std::unique_ptr<TDBHelper> FHelper;
    QString FProviderName; // lower-cased
    bool FUseUnicode = false;
    bool FUseTransactions = true;
    bool FPrepareWithLobs = false;
    QString FNulScratch; // a text without its NUL characters
    std::vector<TUniParam *> FParams; // borrowed from the query, by field
    std::vector<TFieldType> FFieldTypes;
    std::vector<TBindKind> FBindKinds;
};
