#pragma once

#include "app/UApp.h"

#include <memory>

class TSessionObjectFactory;
class TLogonOption;

// An application that converts sessions: owns the session object factory and
// the other process-wide factories its subclass creates.
class TConvertApp : public TApp
{
public:
    ~TConvertApp() override;

    static TConvertApp &Instance();  // raises "TConvertApp not create."

    virtual TLogonOption *GetSourceLogonOption() const = 0;
    virtual TLogonOption *GetTargetLogonOption() const = 0;

    TSessionObjectFactory *SessionFactory() const { return FSessionFactory.get(); }

protected:
    using TApp::TApp;

    // Second construction step (virtual calls do not reach subclasses from a
    // constructor): creates and publishes the factories.
    void Initialize();
    // Frees what Initialize created, in the order the factories expect.
    void Finalize();

    virtual std::unique_ptr<TSessionObjectFactory> CreateSessionObjectFactory() = 0;
    virtual void CreateObjectFactories() = 0;
    virtual void DestroyObjectFactories() = 0;

private:
    std::unique_ptr<TSessionObjectFactory> FSessionFactory;
};
