#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TVantorelInfoDlg;
}

// "Database Information": the system and both connections' versions, with
// "Copy" to the clipboard.
class TVantorelInfoDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TVantorelInfoDlg(QWidget *parent = nullptr);
    ~TVantorelInfoDlg() override;

    QString Text() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::TVantorelInfoDlg> FUi;
};
