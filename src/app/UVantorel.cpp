/*
 * Fits the MongoDB-to-database product into the generic convert application. It creates four
 * object factories, publishes them through the process-wide setters, and hands the same pointers
 * to a fresh command-line processor for each command-line run. The window application is reached
 * only through a runner function. That runner lives in a function-local static, so SetGuiRunner
 * can be called before any application object exists. System info is extended with the source and
 * target server versions when each side is connected.
 */
#include "app/UVantorel.h"

#include "app/UClassRegistration.h"
#include "targetdb/UDBConvertObjectFactory.h"
#include "platform/UExceptions.h"
#include "mongo/UMongoConvertObjectFactory.h"
#include "app/UVantorelCmdLineProcessor.h"
#include "targetdb/UDBKinds.h"
#include "targetdb/UDBObjectFactory.h"
#include "mongo/UMongoConnection.h"
#include "mongo/UMongoObjectFactory.h"
#include "platform/uni/UUniConnection.h"
#include "app/UVantorelSessionObjectFactory.h"

namespace {
TVantorel::TGuiRunner &GuiRunner()
{
    static TVantorel::TGuiRunner runner;
    return runner;
}
} // namespace

TVantorel::TVantorel(QString executablePath, QStringList arguments)
    : TConvertApp(std::move(executablePath), std::move(arguments))
{
}

TVantorel::~TVantorel() { Finalize(); }

TVantorel &TVantorel::Instance()
{
    // The dynamic_cast gives null when the registered object is of another type. Both that case
    // and a missing instance raise the same exception.
    auto *app = TApp::HasInstance() ? dynamic_cast<TVantorel *>(&TApp::Instance()) : nullptr;
    if (!app)
        throw Exception(QStringLiteral("TVantorel not create."));
    return *app;
}

void TVantorel::SetGuiRunner(TGuiRunner runner) { GuiRunner() = std::move(runner); }

std::unique_ptr<TSessionObjectFactory> TVantorel::CreateSessionObjectFactory()
{
    // Creatable classes are registered before the session factory is constructed.
    RegisterCreatableClasses();
    return std::make_unique<TVantorelSessionObjectFactory>();
}

void TVantorel::CreateObjectFactories()
{
    // The target kind starts as "Oracle"; a session or the command line may
    // switch it before logging on. The connection object stays the same.
    FMongoFactory = std::make_unique<TMongoObjectFactory>();
    FDBFactory = std::make_unique<TDBObjectFactory>(DBKindName(TDBKind::Oracle));
    // The convert factories keep pointers to connections owned by the object factories. They must
    // therefore be created after those factories and destroyed before them.
    FMongoConvertFactory = std::make_unique<TMongoConvertObjectFactory>(&FMongoFactory->GetConnection());
    FDBConvertFactory = std::make_unique<TDBConvertObjectFactory>(&FDBFactory->GetConnection());
    SetMongoObjectFactory(FMongoFactory.get());
    SetDBObjectFactory(FDBFactory.get());
    SetMongoConvertObjectFactory(FMongoConvertFactory.get());
    SetDBConvertObjectFactory(FDBConvertFactory.get());
}

void TVantorel::DestroyObjectFactories()
{
    // The global pointers are cleared first, so none is left pointing at a freed factory. The
    // convert factories are then reset ahead of the object factories whose connections they
    // reference.
    SetMongoConvertObjectFactory(nullptr);
    SetDBConvertObjectFactory(nullptr);
    SetDBObjectFactory(nullptr);
    SetMongoObjectFactory(nullptr);
    FMongoConvertFactory.reset();
    FDBConvertFactory.reset();
    FDBFactory.reset();
    FMongoFactory.reset();
}

int TVantorel::RunCmdLine()
{
    // The processor receives raw pointers. The factories stay owned by this object and outlive the
    // processor, which lives only for this call.
    TVantorelCmdLineProcessor processor(Arguments(), SessionFactory());
    processor.SetMongoConvertObjectFactory(FMongoConvertFactory.get());
    processor.SetDBConvertObjectFactory(FDBConvertFactory.get());
    processor.SetDBObjectFactory(FDBFactory.get());
    processor.SetMongoObjectFactory(FMongoFactory.get());
    processor.Execute();
    return static_cast<int>(processor.ExitCode());
}

void TVantorel::RunGUI()
{
    // An empty std::function means no window runner was installed.
    if (!GuiRunner())
        throw Exception(QStringLiteral("The window application is not available in this build."));
    GuiRunner()();
}

QString TVantorel::GetSystemInfo() const
{
    QString info = TConvertApp::GetSystemInfo();
    // A version that cannot be read (the server went away) leaves its line
    // out rather than failing the whole text.
    try {
        if (FMongoFactory && FMongoFactory->GetConnection().IsConnected())
            info += QStringLiteral("\r\nSource DB Version: ") + FMongoFactory->GetConnection().GetBuildInfo();
    } catch (const std::exception &) {
    }
    // Each version read has its own try, so a failure on one side still keeps the other side's
    // line.
    try {
        if (FDBFactory && FDBFactory->GetConnection().Connected())
            info += QStringLiteral("\r\nDest DB Version: ") + FDBFactory->GetConnection().ServerVersionFull();
    } catch (const std::exception &) {
    }
    return info;
}
