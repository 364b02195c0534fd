/*
 * Runs the command line in two steps. First it logs on to the source and the target. Then, only if
 * logon succeeded and a "session" argument was given, it runs that session file through the
 * convert session handler. Logon values come either all from the arguments or all from the session
 * file's sections; environment variables supply a fallback password. Every failure is written to
 * the command log, and session-run failures are also noted as exit codes.
 */
#include "app/UVantorelCmdLineProcessor.h"

#include "app/UCmdLineHelp.h"
#include "app/UConvertSessionCmdHandler.h"
#include "app/USessionObjectFactory.h"
#include "app/UVersionInfo.h"
#include "mongo/UMongoLogon.h"
#include "mongo/UMongoObjectFactory.h"
#include "platform/UExceptions.h"
#include "platform/ULog.h"
#include "platform/UStringListUtil.h"
#include "session/UMyIniFile.h"
#include "targetdb/UDBLogon.h"
#include "targetdb/UDBObjectFactory.h"

#include <QFileInfo>

bool TVantorelCmdLineProcessor::Process()
{
    FSessionFile = ParamValue(QStringLiteral("session"));
    // Process returns only the logon result. A failed session run shows up through the noted exit
    // code, not here.
    const bool result = Logon();
    if (result && !FSessionFile.isEmpty())
        RunSession();
    return result;
}

QString TVantorelCmdLineProcessor::UsageText() const { return FormatHelp(CmdLineHelp()); }

QString TVantorelCmdLineProcessor::VersionText() const { return ::VersionText(); }

QStringList TVantorelCmdLineProcessor::KnownParamNames() const { return KnownArgumentNames(CmdLineHelp()); }

bool TVantorelCmdLineProcessor::HasLogonParams() const
{
    for (const QString &param : Params()) {
        // For example, a parameter named MongoServer lowers to "mongoserver" and counts as a logon
        // parameter.
        const QString name = StringListUtil::NameOf(param).toLower();
        if (name.contains(QLatin1String("database")) || name.contains(QLatin1String("server")))
            return true;
    }
    return false;
}

bool TVantorelCmdLineProcessor::Logon()
{
    try {
        // With neither factory set there is nothing to connect, so logon counts as done.
        if (!FMongoFactory && !FDBFactory)
            return true;
        // The choice is made once and used for both sides, so one side never comes from the
        // arguments while the other comes from the session file.
        const bool fromArgs = HasLogonParams();

        // SessionHasSection is false when no session file was given. A run with neither logon
        // arguments nor a session file therefore stops here.
        if (!fromArgs && !SessionHasSection(QStringLiteral("SourceDB"))) {
            CmdLog().Error(QStringLiteral("Can not logon Source DB, no cmd params, no ini values."));
            return false;
        }
        if (!ConnectSource(fromArgs))
            return false;

        // The target section is checked only after the source has connected.
        if (!fromArgs && !SessionHasSection(QStringLiteral("TargetDB"))) {
            CmdLog().Error(QStringLiteral("Can not logon Target DB, no cmd params, no ini values."));
            return false;
        }
        return ConnectTarget(fromArgs);
    } catch (const std::exception &e) {
        CmdLog().Error(ExceptionMessage(e));
        return false;
    }
}

bool TVantorelCmdLineProcessor::ConnectSource(bool fromArgs)
{
    if (!FMongoFactory)
        return true;
    TMongoLogon &logon = FMongoFactory->GetLogon();
    // The fallback is set before connecting. An unset environment variable gives an empty string.
    logon.SetFallbackPassword(qEnvironmentVariable(kMongoPasswordVariable));
    if (fromArgs)
        return logon.ConnectFromParams(Params());
    return logon.ConnectFromIni(FSessionFile, QStringLiteral("SourceDB"));
}

bool TVantorelCmdLineProcessor::ConnectTarget(bool fromArgs)
{
    if (!FDBFactory)
        return true;
    // The target kind: a "dbtype" argument, else the session's "DBType",
    // else Oracle.
    QString kind = ParamValue(QStringLiteral("dbtype"));
    // The session's DBType is read only when logging on from the session file. For example, with
    // no "dbtype" argument and DBType " Mysql " in TargetDB, the kind becomes "Mysql"; if both are
    // empty, it is Oracle.
    if (kind.isEmpty() && !fromArgs)
        kind = TMyIniFile(FSessionFile).ReadString(QStringLiteral("TargetDB"), QStringLiteral("DBType"), QString()).trimmed();
    FDBFactory->SetDBType(kind.isEmpty() ? QStringLiteral("Oracle") : kind);

    TDBLogon &logon = FDBFactory->GetLogon();
    logon.SetFallbackPassword(qEnvironmentVariable(kTargetPasswordVariable));
    if (fromArgs)
        return logon.ConnectFromParams(Params());
    return logon.ConnectFromIni(FSessionFile, QStringLiteral("TargetDB"));
}

bool TVantorelCmdLineProcessor::SessionHasSection(const QString &section) const
{
    // An empty path returns false before any ini file is opened.
    if (FSessionFile.isEmpty())
        return false;
    const TMyIniFile ini(FSessionFile);
    return ini.SectionExists(section);
}

void TVantorelCmdLineProcessor::RunSession()
{
    // Each of the three checks logs an error, notes RunFailed and returns without running
    // anything.
    if (!QFileInfo::exists(FSessionFile)) {
        CmdLog().Error(QStringLiteral("session file: ") + FSessionFile + QStringLiteral(" not exists."));
        NoteExitCode(TExitCode::RunFailed);
        return;
    }
    CmdLog().Info(FSessionFile);
    TSessionObjectFactory *factory = SessionFactory();
    if (!factory) {
        CmdLog().Error(QStringLiteral("Session files cannot be run: no session object factory."));
        NoteExitCode(TExitCode::RunFailed);
        return;
    }
    if (!factory->IsSessionFile(FSessionFile)) {
        CmdLog().Error(QStringLiteral("invalid session file: ") + FSessionFile);
        NoteExitCode(TExitCode::RunFailed);
        return;
    }
    TConvertSessionCmdHandler handler(factory);
    // The run outcome is mapped to an exit code. Success notes nothing and keeps whatever code was
    // already noted.
    switch (handler.Execute(FSessionFile, LogFile(), &Console())) {
    case TRunOutcome::Success: break;
    case TRunOutcome::RowsRefused: NoteExitCode(TExitCode::RowsRefused); break;
    case TRunOutcome::Failed: NoteExitCode(TExitCode::RunFailed); break;
    }
}
