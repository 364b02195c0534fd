#pragma once

#include "platform/URttiObject.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// One page of a wizard: the step panel on the left, the page's own work
// area, and Back/Next/Cancel below. The wizard that owns the pages reacts to
// the three events; closing a page (Cancel, Escape, the window's close box)
// raises OnPageClose, so that the wizard can close its other pages.
class TWizardDlg : public QDialog, public TRttiObject
{
    Q_OBJECT
public:
    using TPageEvent = std::function<void(TWizardDlg *)>;

    explicit TWizardDlg(QWidget *parent = nullptr);
    ~TWizardDlg() override;

    QString ClassName() const override { return QStringLiteral("TWizardDlg"); }

    TPageEvent OnBack;
    TPageEvent OnNext;
    TPageEvent OnPageClose;

    // One step per entry ("name=description"): captioned with the name, the
    // description as its hint; the step at index is current and its name
    // becomes the window title.
    void SetSteps(const QStringList &steps, int index);
    QStringList StepCaptions() const;
    int CurrentStep() const { return FCurrentStep; }

    // The area the page's form is built in.
    QWidget *WorkPanel() const { return FWorkPanel; }
    QPushButton *BackButton() const { return FBtnBack; }
    QPushButton *NextButton() const { return FBtnNext; }
    QPushButton *CancelButton() const { return FBtnCancel; }
    // The row of buttons, for pages that add their own.
    QWidget *ButtonBar() const { return FButtonBar; }

    // Escape closes the page like Cancel does.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *FStepPanel = nullptr;
    QVBoxLayout *FStepLayout = nullptr;
    QList<QLabel *> FStepLabels;
    int FCurrentStep = -1;
    QWidget *FWorkPanel = nullptr;
    QWidget *FButtonBar = nullptr;
    QPushButton *FBtnBack = nullptr;
    QPushButton *FBtnNext = nullptr;
    QPushButton *FBtnCancel = nullptr;
};
