#pragma once

#include "ui/UWizardDlg.h"

#include <memory>

namespace Ui {
class TSelectDestDBSchemaDlg;
}

// The destination page of the many-table conversion: the schema, its
// tables, and how every table is loaded.
class TSelectDestDBSchemaDlg : public TWizardDlg
{
    Q_OBJECT
public:
    explicit TSelectDestDBSchemaDlg(QWidget *parent = nullptr);
    ~TSelectDestDBSchemaDlg() override;

    QString ClassName() const override { return QStringLiteral("TSelectDestDBSchemaDlg"); }

private:
    std::unique_ptr<Ui::TSelectDestDBSchemaDlg> FUi;
};
