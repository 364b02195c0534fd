#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class TFileLogAppender;
class TLogger;
class TSessionObjectFactory;

// Reads name=value arguments and opens the command-line log named by
// "logfile" on the "cmdline" logger. Subclasses say what to do in Process.
class TCmdLineProcessor
{
public:
    TCmdLineProcessor(QStringList arguments, TSessionObjectFactory *sessionFactory);
    virtual ~TCmdLineProcessor();

    bool Execute();
    virtual bool CanExecute() const { return true; }
    // Takes the arguments and opens the command-line log; a second call
    // replaces the log the first opened.
    bool ParseParams();

    // Trimmed value of an argument, its name compared without regard to case.
    QString ParamValue(const QString &name) const;
    const QStringList &Params() const { return FParams; }
    const QString &LogFile() const { return FLogFile; }

protected:
    virtual bool Process() { return false; }

    TLogger &CmdLog() const { return *FLogger; }
    TSessionObjectFactory *SessionFactory() const { return FSessionFactory; }

private:
    void DetachAppender();

    QStringList FArguments;
    QStringList FParams;
    QString FLogFile;
    TSessionObjectFactory *FSessionFactory;
    TLogger *FLogger;
    std::unique_ptr<TFileLogAppender> FAppender;
};
