#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TTabRenameDlg;
}

// Asks for a new caption of a child window's tab.
class TTabRenameDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TTabRenameDlg(QWidget *parent = nullptr);
    ~TTabRenameDlg() override;

    // Shows the current name in the label and the edit, modally; true on OK.
    bool Execute(const QString &currentName);
    QString NewName() const;
    bool IsOK() const { return FOK; }

private:
    std::unique_ptr<Ui::TTabRenameDlg> FUi;
    bool FOK = false;
};
