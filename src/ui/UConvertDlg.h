#pragma once

#include "ui/UWizardDlg.h"

// The run page of a wizard. BeginConvert and EndConvert bracket a run (the
// one-item and many-item pages switch their buttons); the page raises
// OnStop, OnSaveSession, OnView, and asks OnCloseQuery before it closes
// (closing is allowed when no handler is set).
class TConvertDlg : public TWizardDlg
{
    Q_OBJECT
public:
    using TNotify = std::function<void()>;
    using TCloseQuery = std::function<void(bool &canClose)>;

    explicit TConvertDlg(QWidget *parent = nullptr);

    QString ClassName() const override { return QStringLiteral("TConvertDlg"); }

    virtual void BeginConvert() {}
    virtual void EndConvert() {}

    TNotify OnStop;
    TNotify OnSaveSession;
    TCloseQuery OnCloseQuery;
    TNotify OnView;

    // OnCloseQuery's answer; true without a handler.
    bool CanClose();
};
