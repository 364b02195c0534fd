#pragma once

#include "targetdb/UUniDBWriter.h"

// The database writer for Oracle: the batch strategy (array DML, rows that
// cannot go as arrays one by one), and no table with a BFILE column, since a
// BFILE points at a server file and cannot take a value.
class TOracleWriter : public TUniDBWriter
{
public:
    QString ClassName() const override { return QStringLiteral("TOracleWriter"); }

protected:
    void ChooseExecutor() override;
    // Raises "BFILE is not supported now." before any row is written.
    void CheckDestination() override;
    // LOB values are bound per execution (temporary LOBs, written and freed
    // around each one), so a statement with LOB columns is prepared once too.
    bool PreparesWithLobs() const override { return true; }
};
