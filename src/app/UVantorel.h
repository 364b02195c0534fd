#pragma once

#include "app/UConvertApp.h"

#include <functional>
#include <memory>

class TMongoConvertObjectFactory;
class TDBConvertObjectFactory;
class TDBObjectFactory;
class TMongoObjectFactory;

// The MongoDB-to-database product family: creates the MongoDB and target
// database factories and runs the product's command line.
class TVantorel : public TConvertApp
{
public:
    ~TVantorel() override;

    static TVantorel &Instance();  // raises "TVantorel not create."

    int RunCmdLine() override;
    void RunGUI() override;
    QString GetSystemInfo() const override;

    TLogonOption *GetSourceLogonOption() const override { return nullptr; }
    TLogonOption *GetTargetLogonOption() const override { return nullptr; }

    // The window application installs its runner here (title, main window,
    // message loop), so the core never links the window framework.
    using TGuiRunner = std::function<void()>;
    static void SetGuiRunner(TGuiRunner runner);

    TMongoConvertObjectFactory *MongoConvertFactory() const { return FMongoConvertFactory.get(); }
    TDBConvertObjectFactory *DBConvertFactory() const { return FDBConvertFactory.get(); }
    TDBObjectFactory *DBFactory() const { return FDBFactory.get(); }

protected:
    TVantorel(QString executablePath, QStringList arguments);

    std::unique_ptr<TSessionObjectFactory> CreateSessionObjectFactory() override;
    void CreateObjectFactories() override;
    void DestroyObjectFactories() override;

private:
    // The MongoDB and target object factories (with the connections these
    // two bind to) come with the MongoDB and target database subsystems.
    std::unique_ptr<TMongoObjectFactory> FMongoFactory;
    std::unique_ptr<TDBObjectFactory> FDBFactory;
    std::unique_ptr<TMongoConvertObjectFactory> FMongoConvertFactory;
    std::unique_ptr<TDBConvertObjectFactory> FDBConvertFactory;
};
