/*
 * Finds the running application as a converter and creates, publishes and frees its factories; the
 * session object factory is published only while it exists.
 */
#include "app/UConvertApp.h"

#include "platform/UExceptions.h"
#include "app/USessionObjectFactory.h"

TConvertApp::~TConvertApp() = default;

TConvertApp &TConvertApp::Instance()
{
    // A running application that is not a TConvertApp also gives null here.
    auto *app = TApp::HasInstance() ? dynamic_cast<TConvertApp *>(&TApp::Instance()) : nullptr;
    if (!app)
        throw Exception(QStringLiteral("TConvertApp not create."));
    return *app;
}

void TConvertApp::Initialize()
{
    FSessionFactory = CreateSessionObjectFactory();
    CreateObjectFactories();
    SetSessionObjectFactory(FSessionFactory.get());
}

void TConvertApp::Finalize()
{
    // Unpublished before the reset so the process-wide pointer never names a freed factory.
    SetSessionObjectFactory(nullptr);
    FSessionFactory.reset();
    DestroyObjectFactories();
}
