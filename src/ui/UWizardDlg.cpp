/*
 * Frame of a wizard page: a fixed-width step panel on the left with the step captions, a work
 * panel for the page's content, and Back, Next and Cancel buttons. Back and Next call the OnBack
 * and OnNext callbacks when they are set. Cancel, reject (as from Escape) and the window's close
 * button all end in closeEvent, which hides the dialog and calls OnPageClose. SetSteps rebuilds
 * the step labels and bolds the current one.
 */
#include "ui/UWizardDlg.h"

#include "platform/UStringListUtil.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TWizardDlg::TWizardDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("WizardDlg"));
    setWindowTitle(QStringLiteral("Wizard Dlg"));
    resize(624, 442);
    // Every page of a wizard keeps the rest of the application waiting.
    setWindowModality(Qt::ApplicationModal);

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    FStepPanel = new QWidget(this);
    FStepPanel->setObjectName(QStringLiteral("pnlSteps"));
    FStepPanel->setFixedWidth(137);
    FStepPanel->setAutoFillBackground(true);
    QPalette palette = FStepPanel->palette();
    palette.setColor(QPalette::Window, QColor(0x2b, 0x4f, 0x81));
    palette.setColor(QPalette::WindowText, Qt::white);
    FStepPanel->setPalette(palette);
    FStepLayout = new QVBoxLayout(FStepPanel);
    FStepLayout->setContentsMargins(12, 16, 8, 16);
    FStepLayout->setSpacing(10);
    // The stretch keeps the step labels at the top; SetSteps inserts them before it.
    FStepLayout->addStretch(1);
    outer->addWidget(FStepPanel);

    auto *right = new QVBoxLayout;
    right->setContentsMargins(8, 8, 8, 8);
    FWorkPanel = new QWidget(this);
    FWorkPanel->setObjectName(QStringLiteral("pnlWork"));
    right->addWidget(FWorkPanel, 1);

    FButtonBar = new QWidget(this);
    FButtonBar->setObjectName(QStringLiteral("pnlButtons"));
    auto *buttons = new QHBoxLayout(FButtonBar);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch(1);
    FBtnBack = new QPushButton(QStringLiteral("Back"), FButtonBar);
    FBtnBack->setObjectName(QStringLiteral("btnBack"));
    FBtnNext = new QPushButton(QStringLiteral("Next"), FButtonBar);
    FBtnNext->setObjectName(QStringLiteral("btnNext"));
    FBtnNext->setDefault(true);
    FBtnCancel = new QPushButton(QStringLiteral("Cancel"), FButtonBar);
    FBtnCancel->setObjectName(QStringLiteral("btnCancel"));
    // With autoDefault off on every button, Enter goes only to the default Next button.
    for (QPushButton *button : {FBtnBack, FBtnNext, FBtnCancel}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    FBtnNext->setDefault(true);
    right->addWidget(FButtonBar);
    outer->addLayout(right, 1);

    connect(FBtnBack, &QPushButton::clicked, this, [this] {
        if (OnBack)
            OnBack(this);
    });
    connect(FBtnNext, &QPushButton::clicked, this, [this] {
        if (OnNext)
            OnNext(this);
    });
    connect(FBtnCancel, &QPushButton::clicked, this, [this] { close(); });

    // Centres the dialog on the primary screen's available area; the move is skipped when there is
    // no screen.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TWizardDlg::~TWizardDlg() = default;

void TWizardDlg::SetSteps(const QStringList &steps, int index)
{
    // The old labels are deleted before the new ones are made.
    qDeleteAll(FStepLabels);
    FStepLabels.clear();
    for (int i = 0; i < steps.size(); ++i) {
        auto *label = new QLabel(StringListUtil::NameOf(steps[i]), FStepPanel);
        label->setObjectName(QStringLiteral("lblStep") + QString::number(i + 1));
        // The tooltip is the text after the first '='; for "Source=Pick the source" it is "Pick
        // the source".
        label->setToolTip(steps[i].section(u'=', 1));
        QFont font = label->font();
        font.setBold(i == index);
        label->setFont(font);
        FStepLayout->insertWidget(i, label);
        FStepLabels << label;
    }
    FCurrentStep = index;
    // An index out of range bolds no label and leaves the title unchanged.
    if (index >= 0 && index < steps.size())
        setWindowTitle(StringListUtil::NameOf(steps[index]));
}

QStringList TWizardDlg::StepCaptions() const
{
    QStringList captions;
    // The captions in step order.
    for (const QLabel *label : FStepLabels)
        captions << label->text();
    return captions;
}

// Routes Escape and any other reject through close, so closeEvent handles every way out.
void TWizardDlg::reject() { close(); }

void TWizardDlg::closeEvent(QCloseEvent *event)
{
    // Not QDialog's handler: that would reject, and rejecting closes.
    event->accept();
    // Hidden before OnPageClose runs, so the callback sees the dialog already hidden.
    hide();
    if (OnPageClose)
        OnPageClose(this);
}
