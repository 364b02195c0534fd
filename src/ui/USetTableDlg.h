#pragma once

#include "ui/UWizardDlg.h"

#include <memory>

namespace Ui {
class TSetTableDlg;
}

// The destination page of a one-table conversion: schema, table, load type
// and update key, and the map of source columns to table fields.
class TSetTableDlg : public TWizardDlg
{
    Q_OBJECT
public:
    explicit TSetTableDlg(QWidget *parent = nullptr);
    ~TSetTableDlg() override;

    QString ClassName() const override { return QStringLiteral("TSetTableDlg"); }

private:
    std::unique_ptr<Ui::TSetTableDlg> FUi;
};
