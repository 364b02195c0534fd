#pragma once

#include "ui/UDataConvertController.h"

#include <memory>

class TConvertRunner;

// The run page's part: runs the session through a TConvertRunner whose
// progress and output go to the page's controls. Run returns when the run
// has ended; the window stays live meanwhile, so Stop can be used.
class TConvertSessionExecuteController : public TDataConvertController, public IConvertRunner
{
public:
    TConvertSessionExecuteController();
    ~TConvertSessionExecuteController() override;

    QString ClassName() const override { return QStringLiteral("TConvertSessionExecuteController"); }

    void SetSession(TConvertSession *session) override { FSession = session; }
    void InitUI() override;
    void Run() override;
    void Stop() override;

    TConvertRunner &Runner() const { return *FRunner; }

protected:
    // The noun the progress over items counts in; empty: no such progress.
    virtual QString BatchUnit() const { return QString(); }
    TConvertSession *Session() const { return FSession; }

private:
    TConvertSession *FSession = nullptr;
    std::unique_ptr<TConvertRunner> FRunner;
};

// The run page's part of the many-item wizards: also the progress over the
// items, counted in the source type's noun ("collections").
class TNItemConvertSessionExecuteController : public TConvertSessionExecuteController
{
public:
    QString ClassName() const override { return QStringLiteral("TNItemConvertSessionExecuteController"); }
    void InitUI() override;

protected:
    QString BatchUnit() const override;
};
