/*
 * Declares the many-collection source page as a wizard page whose form type is only forward
 * declared here, so its destructor is defined where that type is complete.
 */
#pragma once

#include "ui/UWizardDlg.h"

#include <memory>

namespace Ui {
class TSourceMongoCollectionListDlg;
}

// The source page of the many-collection conversions: which collections.
class TSourceMongoCollectionListDlg : public TWizardDlg
{
    Q_OBJECT
public:
    explicit TSourceMongoCollectionListDlg(QWidget *parent = nullptr);
    ~TSourceMongoCollectionListDlg() override;

    QString ClassName() const override { return QStringLiteral("TSourceMongoCollectionListDlg"); }

private:
    std::unique_ptr<Ui::TSourceMongoCollectionListDlg> FUi;
};
