#pragma once

#include "targetdb/UUniDBWriter.h"

// The database writer for PostgreSQL: the batch strategy, many rows per
// round trip. The data-access layer runs the rows of a transaction under
// savepoints, so a failed row leaves the rows before it in place.
class TPostgresWriter : public TUniDBWriter
{
public:
    QString ClassName() const override { return QStringLiteral("TPostgresWriter"); }

protected:
    void ChooseExecutor() override;
    // PostgreSQL reports its text columns as LOBs and binds them like any
    // text, so the statement is prepared once for them too.
    bool PreparesWithLobs() const override { return true; }
};
