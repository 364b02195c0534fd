#include "UVantorel.h"

#include "UExceptions.h"
#include "USessionObjectFactory.h"
#include "UVantorelCmdLineProcessor.h"

namespace {
TVantorel::TGuiRunner &GuiRunner()
{
    static TVantorel::TGuiRunner runner;
    return runner;
}
} // namespace

TVantorel::~TVantorel() { Finalize(); }

TVantorel &TVantorel::Instance()
{
    auto *app = TApp::HasInstance() ? dynamic_cast<TVantorel *>(&TApp::Instance()) : nullptr;
    if (!app)
        throw Exception(QStringLiteral("TVantorel not create."));
    return *app;
}

void TVantorel::SetGuiRunner(TGuiRunner runner) { GuiRunner() = std::move(runner); }

QString TVantorel::NormalizeDBKind(const QString &kind)
{
    if (kind == QLatin1String("My"))
        return QStringLiteral("Mysql");
    if (kind == QLatin1String("Ora"))
        return QStringLiteral("Oracle");
    if (kind == QLatin1String("PG"))
        return QStringLiteral("Postgres");
    if (kind == QLatin1String("Sql"))
        return QStringLiteral("MsSql");
    if (kind == QLatin1String("Mdb"))
        return QStringLiteral("Access");
    return kind;
}

std::unique_ptr<TSessionObjectFactory> TVantorel::CreateSessionObjectFactory() { return nullptr; }

void TVantorel::CreateObjectFactories() {}

void TVantorel::DestroyObjectFactories() {}

bool TVantorel::RunCmdLine()
{
    TVantorelCmdLineProcessor processor(Arguments(), SessionFactory());
    return processor.Execute();
}

void TVantorel::RunGUI()
{
    if (!GuiRunner())
        throw Exception(QStringLiteral("The window application is not available in this build."));
    GuiRunner()();
}

QString TVantorel::GetSystemInfo() const { return TConvertApp::GetSystemInfo(); }
