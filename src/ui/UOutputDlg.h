#pragma once

#include "ui/UConvertDlg.h"

#include <memory>

namespace Ui {
class TOutputForm;
}

class QPushButton;

// The run page of a one-item wizard: the progress of the item and the run's
// output, with "Stop", "Close", "Save Session" and "View" below. Idle,
// everything but Stop can be used (View once a run has been made); while a
// run goes, only Stop. Closing during a run asks first, stops the run and
// closes when it has ended.
class TOutputDlg : public TConvertDlg
{
    Q_OBJECT
public:
    explicit TOutputDlg(QWidget *parent = nullptr);
    ~TOutputDlg() override;

    QString ClassName() const override { return QStringLiteral("TOutputDlg"); }

    void BeginConvert() override;
    void EndConvert() override;
    bool IsConverting() const { return FConverting; }

    QPushButton *StopButton() const { return FBtnStop; }
    QPushButton *CloseButton() const { return FBtnClose; }
    QPushButton *SaveSessionButton() const { return FBtnSaveSession; }
    QPushButton *ViewButton() const { return FBtnView; }

protected:
    void closeEvent(QCloseEvent *event) override;
    // The many-item page keeps the progress over its items.
    explicit TOutputDlg(bool withBatch, QWidget *parent);

private:
    void StopClicked();
    void SetIdleButtons();

    std::unique_ptr<Ui::TOutputForm> FUi;
    QPushButton *FBtnStop = nullptr;
    QPushButton *FBtnClose = nullptr;
    QPushButton *FBtnSaveSession = nullptr;
    QPushButton *FBtnView = nullptr;
    bool FConverting = false;
    bool FStopped = false;     // Stop was used during this run
    bool FCloseAfterRun = false;
    bool FHasRun = false;
};
