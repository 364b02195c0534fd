/*
 * Base summary page; its ShowSummary leaves the page as it is.
 */
#include "ui/USummaryDlg.h"

TSummaryDlg::TSummaryDlg(QWidget *parent) : TWizardDlg(parent) { setObjectName(QStringLiteral("SummaryDlg")); }

void TSummaryDlg::ShowSummary(TConvertSession &) {}
