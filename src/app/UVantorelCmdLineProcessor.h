#pragma once

#include "app/UCmdLineProcessor.h"

class TMongoObjectFactory;
class TDBObjectFactory;
class TMongoConvertObjectFactory;
class TDBConvertObjectFactory;

// The product's command line: logs on to MongoDB and to the target database
// (from the arguments or from the session file's "SourceDB" and "TargetDB"
// sections) and runs the session file named by "session".
class TVantorelCmdLineProcessor : public TCmdLineProcessor
{
public:
    using TCmdLineProcessor::TCmdLineProcessor;

    void SetMongoObjectFactory(TMongoObjectFactory *f) { FMongoFactory = f; }
    void SetDBObjectFactory(TDBObjectFactory *f) { FDBFactory = f; }
    void SetMongoConvertObjectFactory(TMongoConvertObjectFactory *f) { FMongoConvertFactory = f; }
    void SetDBConvertObjectFactory(TDBConvertObjectFactory *f) { FDBConvertFactory = f; }

    bool Logon();
    // True when some argument's lower-cased name contains "database" or "server".
    bool HasLogonParams() const;
    bool SessionHasSection(const QString &section) const;
    // Runs the session file; the exit code tells how it went.
    void RunSession();

    const QString &SessionFile() const { return FSessionFile; }

    // The environment variables that give a password the arguments or the
    // session file's section leave out.
    static constexpr const char *kMongoPasswordVariable = "QUILLMERE_MONGO_PASSWORD";
    static constexpr const char *kTargetPasswordVariable = "QUILLMERE_TARGET_PASSWORD";

protected:
    bool Process() override;
    QString UsageText() const override;
    QString VersionText() const override;
    QStringList KnownParamNames() const override;

    // Connect one side from the arguments or from the session file section;
    // true when the connection is open afterwards.
    virtual bool ConnectSource(bool fromArgs);
    virtual bool ConnectTarget(bool fromArgs);

private:
    QString FSessionFile;
    TMongoObjectFactory *FMongoFactory = nullptr;
    TDBObjectFactory *FDBFactory = nullptr;
    TMongoConvertObjectFactory *FMongoConvertFactory = nullptr;
    TDBConvertObjectFactory *FDBConvertFactory = nullptr;
};
