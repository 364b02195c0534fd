#pragma once

#include "ui/UOutputDlg.h"

// The run page of the many-item wizards: the run page with a second bar
// that shows the progress over the items.
class TOutputAllDlg : public TOutputDlg
{
    Q_OBJECT
public:
    explicit TOutputAllDlg(QWidget *parent = nullptr) : TOutputDlg(true, parent) {}

    QString ClassName() const override { return QStringLiteral("TOutputAllDlg"); }
};
