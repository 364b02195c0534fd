#include "app/UCmdLineProcessor.h"

#include "platform/UExceptions.h"
#include "platform/UFileLogAppender.h"
#include "platform/ULog.h"
#include "platform/UStringListUtil.h"

#include <QFile>
#include <cstdio>

TCmdLineProcessor::TCmdLineProcessor(QStringList arguments, TSessionObjectFactory *sessionFactory)
    : FArguments(std::move(arguments)), FSessionFactory(sessionFactory), FLogger(&GetLogger(QStringLiteral("cmdline")))
{
}

TCmdLineProcessor::~TCmdLineProcessor() { DetachAppender(); }

void TCmdLineProcessor::DetachAppender()
{
    // The "cmdline" logger outlives this processor and only borrows its
    // appender: take it off before it is freed.
    if (FAppender)
        FLogger->RemoveAppender(FAppender.get());
    FAppender.reset();
}

bool TCmdLineProcessor::Execute()
{
    if (!CanExecute() || !ParseParams())
        return false;
    try {
        return Process();
    } catch (const std::exception &e) {
        FLogger->Error(ExceptionMessage(e));
        return false;
    }
}

bool TCmdLineProcessor::ParseParams()
{
    if (FArguments.isEmpty())
        return false;
    FParams = FArguments;
    FLogFile = ParamValue(QStringLiteral("logfile"));

    DetachAppender();
    FAppender = std::make_unique<TFileLogAppender>(FLogFile);
    FAppender->SetInfoLevel();
    if (!FLogFile.isEmpty()) {
        // An unwritable log would make every later log call fail; say so on
        // the console and run without it rather than lose the run.
        QFile probe(FLogFile);
        if (!probe.open(QIODevice::WriteOnly | QIODevice::Append)) {
            std::fprintf(stderr, "Cannot write log file \"%s\": %s\n", qPrintable(FLogFile),
                         qPrintable(probe.errorString()));
            GetLogger().Error(QStringLiteral("Cannot write log file \"%1\": %2").arg(FLogFile, probe.errorString()));
            FLogFile.clear();  // the run's outputer would fail on it too
            FAppender->SetFileName(QString());
        }
    }
    FLogger->AddAppender(FAppender.get());
    return true;
}

QString TCmdLineProcessor::ParamValue(const QString &name) const
{
    return StringListUtil::ValueOf(FParams, name).trimmed();
}
