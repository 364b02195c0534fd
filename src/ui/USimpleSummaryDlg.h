#pragma once

#include "ui/UPreviewSummaryDlg.h"

// The summary page of the many-table wizard: the summary page without the
// preview.
class TSimpleSummaryDlg : public TPreviewSummaryDlg
{
    Q_OBJECT
public:
    explicit TSimpleSummaryDlg(QWidget *parent = nullptr) : TPreviewSummaryDlg(false, parent) {}

    QString ClassName() const override { return QStringLiteral("TSimpleSummaryDlg"); }
};
