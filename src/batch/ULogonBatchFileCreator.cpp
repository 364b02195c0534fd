/*
 * Hands out TLogonBatchOptions that share its two logon objects and its Executable, and derives
 * the dialog's label texts from those logons. Each options object copies only the pointers, so the
 * logons must outlive the options.
 */
#include "batch/ULogonBatchFileCreator.h"

#include "targetdb/ULogonOption.h"

TLogonBatchFileCreator::TLogonBatchFileCreator(TLogonOption *mongoLogon, TLogonOption *dbLogon)
    : FMongoLogon(mongoLogon), FDBLogon(dbLogon)
{
}

TLogonBatchOptions TLogonBatchFileCreator::NewOptions() const
{
    TLogonBatchOptions options;
    options.MongoLogon = FMongoLogon;
    options.DBLogon = FDBLogon;
    options.Executable = Executable;
    return options;
}

TLogonBatchOptions TLogonBatchFileCreator::NewOptionsForSession(const QString &sessionFile) const
{
    TLogonBatchOptions options = NewOptions();
    options.SessionFile = sessionFile;
    options.LogFile = ProposedLogFile(sessionFile);
    options.BatchFile = ProposedBatchFile(sessionFile);
    return options;
}

namespace {

QString TypeText(const TLogonOption *logon, const QString &role)
{
    // A missing logon or an empty kind gives an empty label, not the bare role text.
    const QString kind = logon ? logon->GetLogonKind() : QString();
    return kind.isEmpty() ? QString() : kind + role;
}

} // namespace

QString TLogonBatchFileCreator::SourceTypeText() const
{
    return TypeText(FMongoLogon, QStringLiteral(" (Source DB)"));
}

QString TLogonBatchFileCreator::TargetTypeText() const
{
    return TypeText(FDBLogon, QStringLiteral(" (Target DB)"));
}

QString TLogonBatchFileCreator::SourceParamsText() const
{
    // Without a logon the text is empty; with one, its password is passed so MaskPassword masks
    // the whole value.
    return FMongoLogon ? MaskPassword(FMongoLogon->GetCmdLineParams(), FMongoLogon->Password) : QString();
}

QString TLogonBatchFileCreator::TargetParamsText() const
{
    return FDBLogon ? MaskPassword(FDBLogon->GetCmdLineParams(), FDBLogon->Password) : QString();
}
