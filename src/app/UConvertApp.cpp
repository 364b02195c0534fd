#include "UConvertApp.h"

#include "UExceptions.h"
#include "USessionObjectFactory.h"

namespace {
bool gUseFixedDateTimeText = false;
}

bool UseFixedDateTimeTextFlag() { return gUseFixedDateTimeText; }

TConvertApp::~TConvertApp() = default;

TConvertApp &TConvertApp::Instance()
{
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
    gUseFixedDateTimeText = UseFixedDateTimeText();
}

void TConvertApp::Finalize()
{
    SetSessionObjectFactory(nullptr);
    FSessionFactory.reset();
    DestroyObjectFactories();
}
