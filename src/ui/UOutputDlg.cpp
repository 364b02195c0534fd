/*
 * Runs the conversion page: the designer form sits in the work panel, the wizard's Next and Cancel
 * are hidden, and Stop, Close, Save Session and View are added to the button bar. BeginConvert and
 * EndConvert bracket a run and switch the buttons between the run and idle sets. StopClicked and
 * closeEvent share FConverting, FStopped and FCloseAfterRun, so a close during a run becomes a
 * stop followed by a deferred close once EndConvert runs.
 */
#include "ui/UOutputDlg.h"

#include "ui/UDialogService.h"
#include "ui/ui_UOutputDlg.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

TOutputDlg::TOutputDlg(QWidget *parent) : TOutputDlg(false, parent) {}

TOutputDlg::TOutputDlg(bool withBatch, QWidget *parent) : TConvertDlg(parent), FUi(std::make_unique<Ui::TOutputForm>())
{
    setObjectName(withBatch ? QStringLiteral("OutputAllDlg") : QStringLiteral("OutputDlg"));
    auto *work = new QVBoxLayout(WorkPanel());
    work->setContentsMargins(0, 0, 0, 0);
    auto *form = new QWidget(WorkPanel());
    FUi->setupUi(form);
    work->addWidget(form);
    // The one-item page has no second progress bar; deleting the panel also removes it from its
    // layout.
    if (!withBatch)
        delete FUi->pnlBatch;

    NextButton()->hide();
    CancelButton()->hide();
    // Assumes the button bar has a horizontal box layout; the new buttons go after the ones
    // already there.
    auto *bar = static_cast<QHBoxLayout *>(ButtonBar()->layout());
    auto add = [this, bar](const char *name, const QString &caption) {
        auto *button = new QPushButton(caption, ButtonBar());
        button->setObjectName(QLatin1String(name));
        // Not auto-default, so Enter in the dialog does not press these buttons.
        button->setAutoDefault(false);
        bar->addWidget(button);
        return button;
    };
    FBtnStop = add("btnStop", QStringLiteral("Stop"));
    FBtnClose = add("btnClose", QStringLiteral("Close"));
    FBtnClose->setToolTip(QStringLiteral("Close wizard and see import results"));
    FBtnSaveSession = add("btnSaveSession", QStringLiteral("Save Session"));
    FBtnView = add("btnView", QStringLiteral("View"));
    SetIdleButtons();

    connect(FBtnStop, &QPushButton::clicked, this, &TOutputDlg::StopClicked);
    connect(FBtnClose, &QPushButton::clicked, this, [this] { close(); });
    connect(FBtnSaveSession, &QPushButton::clicked, this, [this] {
        if (OnSaveSession)
            OnSaveSession();
    });
    connect(FBtnView, &QPushButton::clicked, this, [this] {
        if (OnView)
            OnView();
    });
}

TOutputDlg::~TOutputDlg() = default;

void TOutputDlg::SetIdleButtons()
{
    BackButton()->setEnabled(true);
    FBtnClose->setEnabled(true);
    FBtnSaveSession->setEnabled(true);
    // View stays disabled until a first run has ended.
    FBtnView->setEnabled(FHasRun);
    FBtnStop->setEnabled(false);
}

void TOutputDlg::BeginConvert()
{
    FConverting = true;
    FStopped = false;
    FCloseAfterRun = false;
    for (QPushButton *button : {BackButton(), FBtnClose, FBtnSaveSession, FBtnView})
        button->setEnabled(false);
    FBtnStop->setEnabled(true);
}

void TOutputDlg::EndConvert()
{
    FConverting = false;
    FHasRun = true;
    SetIdleButtons();
    if (FStopped) {
        // The run's own lines end with its totals; the page says last that
        // it was stopped.
        QPlainTextEdit *memo = FUi->memOutput;
        // The check keeps a second "Stopped" line from being added when the last line already says
        // so.
        if (memo->document()->lastBlock().text() != QLatin1String("Stopped"))
            memo->appendPlainText(QStringLiteral("Stopped"));
    }
    // Deferred to the event loop so the close happens after EndConvert and its caller have
    // returned; closeEvent then sees FConverting false.
    if (FCloseAfterRun)
        QTimer::singleShot(0, this, [this] { close(); });
}

void TOutputDlg::StopClicked()
{
    if (!FConverting || FStopped)
        return;
    FStopped = true;
    FBtnStop->setEnabled(false);
    if (OnStop)
        OnStop();
    // Close is enabled again while the run winds down; pressing it then skips the question and
    // defers the close to EndConvert.
    FBtnClose->setEnabled(true);
}

void TOutputDlg::closeEvent(QCloseEvent *event)
{
    if (FConverting) {
        // The run must end first: it stops at the next row (or breaks off
        // its wait on the source) and the page closes when it has ended.
        event->ignore();
        if (!FStopped && !TDialogService::Question(this, QStringLiteral("A conversion is running. Stop it and close?")))
            return;
        FCloseAfterRun = true;
        StopClicked();
        return;
    }
    if (!CanClose()) {
        event->ignore();
        return;
    }
    TConvertDlg::closeEvent(event);
}
