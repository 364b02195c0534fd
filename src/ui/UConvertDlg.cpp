/*
 * A run page that asks its close handler whether it may close.
 */
#include "ui/UConvertDlg.h"

TConvertDlg::TConvertDlg(QWidget *parent) : TWizardDlg(parent) { setObjectName(QStringLiteral("ConvertDlg")); }

bool TConvertDlg::CanClose()
{
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(canClose);
    return canClose;
}
