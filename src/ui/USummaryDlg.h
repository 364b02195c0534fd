#pragma once

#include "ui/UWizardDlg.h"

class TConvertSession;

// The summary page of a wizard: what the session will convert, shown
// before the run. The preview and simple variants fill in ShowSummary.
class TSummaryDlg : public TWizardDlg
{
    Q_OBJECT
public:
    explicit TSummaryDlg(QWidget *parent = nullptr);

    QString ClassName() const override { return QStringLiteral("TSummaryDlg"); }

    virtual void ShowSummary(TConvertSession &session);
};
