#pragma once

#include "ui/UWizardDlg.h"

#include <memory>

namespace Ui {
class TOpenMongoCollectionDlg;
}

// The source page of a one-collection conversion: the collection and a
// preview of its first documents.
class TOpenMongoCollectionDlg : public TWizardDlg
{
    Q_OBJECT
public:
    explicit TOpenMongoCollectionDlg(QWidget *parent = nullptr);
    ~TOpenMongoCollectionDlg() override;

    QString ClassName() const override { return QStringLiteral("TOpenMongoCollectionDlg"); }

private:
    std::unique_ptr<Ui::TOpenMongoCollectionDlg> FUi;
};
