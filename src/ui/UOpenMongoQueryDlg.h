#pragma once

#include "ui/UWizardDlg.h"

#include <memory>

namespace Ui {
class TOpenMongoQueryDlg;
}

// The source page of a query conversion: the query text and the documents
// its run brought back.
class TOpenMongoQueryDlg : public TWizardDlg
{
    Q_OBJECT
public:
    explicit TOpenMongoQueryDlg(QWidget *parent = nullptr);
    ~TOpenMongoQueryDlg() override;

    QString ClassName() const override { return QStringLiteral("TOpenMongoQueryDlg"); }

private:
    std::unique_ptr<Ui::TOpenMongoQueryDlg> FUi;
};
