#pragma once

#include "ui/USummaryDlg.h"

#include <memory>

namespace Ui {
class TSummaryForm;
}

// The summary page of the wizards that write one table: what will be
// converted, a preview of the first source rows under their destination
// columns, and the options of the whole run (which rows, the errors to
// allow, the log file).
class TPreviewSummaryDlg : public TSummaryDlg
{
    Q_OBJECT
public:
    explicit TPreviewSummaryDlg(QWidget *parent = nullptr);
    ~TPreviewSummaryDlg() override;

    QString ClassName() const override { return QStringLiteral("TPreviewSummaryDlg"); }

    // The session's description, line by line.
    void ShowSummary(TConvertSession &session) override;

protected:
    // The page of the many-table wizard has no preview.
    TPreviewSummaryDlg(bool withPreview, QWidget *parent);

private:
    std::unique_ptr<Ui::TSummaryForm> FUi;
};
