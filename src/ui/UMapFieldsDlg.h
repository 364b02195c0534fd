#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TMapFieldsDlg;
}

// "Map Fields": the field map of one item of the many-table conversion.
class TMapFieldsDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TMapFieldsDlg(QWidget *parent = nullptr);
    ~TMapFieldsDlg() override;

private:
    std::unique_ptr<Ui::TMapFieldsDlg> FUi;
};
