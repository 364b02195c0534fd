#include "ui/UNewTaskWizard.h"

#include "ui/UDialogService.h"
#include "ui/UTriggerPanel.h"
#include "ui/UfrmTaskAccount.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const char *const kPageCaptions[] = {"Custom Data", "Task Name", "Trigger Details", "Account Info", "Finish"};
const char *const kPageNames[] = {"tsCustomData", "tsTaskName", "tsTriggerDetails", "tsAccountInfo", "tsFinish"};

bool HasTime(TTriggerKind kind)
{
    return kind != TTriggerKind::AtSystemStart && kind != TTriggerKind::AtLogon && kind != TTriggerKind::OnIdle;
}

QLineEdit *NewEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}
} // namespace

QList<TTriggerKind> WizardKinds(const TTaskScheduler &scheduler)
{
    QList<TTriggerKind> kinds;
    for (TTriggerKind kind : scheduler.OfferedKinds()) {
        if (kind == TTriggerKind::MonthlyDOW && kinds.contains(TTriggerKind::MonthlyDate))
            continue;
        kinds << (kind == TTriggerKind::MonthlyDOW ? TTriggerKind::MonthlyDate : kind);
    }
    return kinds;
}

void FillTriggerKinds(QComboBox *combo, const TTaskScheduler &scheduler)
{
    combo->clear();
    for (TTriggerKind kind : WizardKinds(scheduler))
        combo->addItem(TriggerKindCaption(kind), static_cast<int>(kind));
}

int TriggerKindItem(const QComboBox *combo, TTriggerKind kind)
{
    if (kind == TTriggerKind::MonthlyDOW)
        kind = TTriggerKind::MonthlyDate;
    return combo->findData(static_cast<int>(kind));
}

QString ParametersText(const QStringList &words)
{
    QStringList parts;
    for (const QString &word : words) {
        const bool plain = !word.isEmpty() && !word.contains(u'"') &&
                           std::none_of(word.begin(), word.end(), [](QChar c) { return c.isSpace(); });
        parts << (plain ? word : u'"' + QString(word).replace(u'"', QStringLiteral("\"\"")) + u'"');
    }
    return parts.join(u' ');
}

QStringList ParameterWords(const QString &text)
{
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                word += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                word += c;
            }
        } else if (c == u'"') {
            quoted = true;
            inWord = true;
        } else if (c.isSpace()) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words << word;
    return words;
}

QString SchedulerTitle()
{
#ifdef Q_OS_WIN
    return QStringLiteral("Windows");
#else
    return QStringLiteral("cron");
#endif
}

TNewTaskWizard::TNewTaskWizard(TTaskScheduler &scheduler, QString ownExecutable, QWidget *parent)
    : QDialog(parent), FScheduler(scheduler), FOwnExecutable(std::move(ownExecutable))
{
    setObjectName(QStringLiteral("TNewTaskWizard"));
    setWindowTitle(QStringLiteral("Scheduled task wizard"));
    resize(600, 400);
    auto *layout = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    layout->addLayout(body);

    // The pages as buttons down the left: where the user is and has been.
    auto *steps = new QVBoxLayout;
    for (int page = 0; page < 5; ++page) {
        auto *button = new QToolButton(this);
        button->setObjectName(QStringLiteral("btnPage%1").arg(page + 1));
        button->setText(QLatin1String(kPageCaptions[page]));
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setAttribute(Qt::WA_TransparentForMouseEvents);
        button->setFocusPolicy(Qt::NoFocus);
        steps->addWidget(button);
        FPageButtons << button;
    }
    steps->addStretch();
    body->addLayout(steps);

    FPages = new QStackedWidget(this);
    FPages->setObjectName(QStringLiteral("pgcWizard"));
    body->addWidget(FPages, 1);
    QWidget *pages[5];
    for (int page = 0; page < 5; ++page) {
        pages[page] = new QWidget(FPages);
        pages[page]->setObjectName(QLatin1String(kPageNames[page]));
        FPages->addWidget(pages[page]);
    }

    auto *custom = new QFormLayout(pages[CustomData]);
    FApplication = NewEdit(pages[CustomData], "edtApplication");
    FApplication->setText(FOwnExecutable);
    auto *browse = new QPushButton(QStringLiteral("&Browse..."), pages[CustomData]);
    browse->setObjectName(QStringLiteral("btnBrowse"));
    auto *appRow = new QHBoxLayout;
    appRow->addWidget(FApplication, 1);
    appRow->addWidget(browse);
    custom->addRow(QStringLiteral("Application"), appRow);
    FParameters = NewEdit(pages[CustomData], "edtParameters");
    custom->addRow(QStringLiteral("Parameters"), FParameters);
    FWorkDir = NewEdit(pages[CustomData], "edtWorkDir");
    custom->addRow(QStringLiteral("Work Dir"), FWorkDir);
    FCreator = NewEdit(pages[CustomData], "edtCreator");
    FCreator->setText(CrontabOwner());
    custom->addRow(QStringLiteral("Creator"), FCreator);
    FComments = new QPlainTextEdit(pages[CustomData]);
    FComments->setObjectName(QStringLiteral("mmoComments"));
    FComments->setPlaceholderText(QStringLiteral("Type your comments here..."));
    custom->addRow(QStringLiteral("Comments"), FComments);
    connect(browse, &QPushButton::clicked, this, &TNewTaskWizard::Browse);

    auto *naming = new QFormLayout(pages[TaskName]);
    FTaskName = NewEdit(pages[TaskName], "edtTaskName");
    naming->addRow(QStringLiteral("Task name:"), FTaskName);
    FKind = new QComboBox(pages[TaskName]);
    FKind->setObjectName(QStringLiteral("cbbTriggerKind"));
    FillTriggerKinds(FKind, FScheduler);
    FKind->setCurrentIndex(-1);
    naming->addRow(QStringLiteral("Perform this task:"), FKind);
    connect(FTaskName, &QLineEdit::textChanged, this, &TNewTaskWizard::UpdateButtons);
    connect(FKind, &QComboBox::currentIndexChanged, this, &TNewTaskWizard::UpdateButtons);

    auto *details = new QVBoxLayout(pages[TriggerDetails]);
    FTrigger = new TTriggerPanel(pages[TriggerDetails]);
    FTrigger->setObjectName(QStringLiteral("pnlTrigger"));
    details->addWidget(FTrigger);
    details->addStretch();
    connect(FTrigger, &TTriggerPanel::Changed, this, &TNewTaskWizard::UpdateButtons);

    auto *account = new QVBoxLayout(pages[AccountInfo]);
    auto *accountText = new QLabel(CronAccountText(), pages[AccountInfo]);
    accountText->setObjectName(QStringLiteral("lblAccount"));
    accountText->setWordWrap(true);
    account->addWidget(accountText);
    account->addStretch();

    auto *finish = new QVBoxLayout(pages[Finish]);
    finish->addWidget(new QLabel(QStringLiteral("You have successfully scheduled the following task:"), pages[Finish]));
    FFinishName = new QLabel(pages[Finish]);
    FFinishName->setObjectName(QStringLiteral("lblTaskName"));
    QFont bold = FFinishName->font();
    bold.setBold(true);
    FFinishName->setFont(bold);
    finish->addWidget(FFinishName);
    finish->addWidget(new QLabel(SchedulerTitle() + QStringLiteral(" will perform this task:"), pages[Finish]));
    FFinishTrigger = new QLabel(pages[Finish]);
    FFinishTrigger->setObjectName(QStringLiteral("lblTriggerText"));
    FFinishTrigger->setFont(bold);
    finish->addWidget(FFinishTrigger);
    finish->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    FBack = new QPushButton(QStringLiteral("< &Back"), this);
    FBack->setObjectName(QStringLiteral("btnBack"));
    FNext = new QPushButton(QStringLiteral("&Next >"), this);
    FNext->setObjectName(QStringLiteral("btnNext"));
    FNext->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(FBack);
    buttons->addWidget(FNext);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(FBack, &QPushButton::clicked, this, &TNewTaskWizard::Back);
    connect(FNext, &QPushButton::clicked, this, &TNewTaskWizard::Next);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    ShowPage(CustomData);
}

void TNewTaskWizard::SetApplication(const QString &application) { FApplication->setText(application); }

int TNewTaskWizard::CurrentPage() const { return FPages->currentIndex(); }

void TNewTaskWizard::Browse()
{
    const QString file =
        TDialogService::OpenFile(this, QStringLiteral("Applications (*.sh *.bat)|*.sh;*.bat|All Files (*)|*"), QString());
    if (!file.isEmpty())
        FApplication->setText(file);
}

void TNewTaskWizard::ShowPage(int page)
{
    FPages->setCurrentIndex(page);
    for (int i = 0; i < FPageButtons.size(); ++i)
        FPageButtons[i]->setChecked(i == page);
    FNext->setText(page == Finish ? QStringLiteral("&Finish") : QStringLiteral("&Next >"));
    UpdateButtons();
}

void TNewTaskWizard::UpdateButtons()
{
    const int page = CurrentPage();
    FBack->setEnabled(!FVisited.isEmpty());
    bool ready = true;
    if (page == TaskName)
        ready = !FTaskName->text().trimmed().isEmpty() && FKind->currentIndex() >= 0;
    else if (page == TriggerDetails)
        ready = FTrigger->IsComplete();
    FNext->setEnabled(ready);
}

bool TNewTaskWizard::TakeTaskName()
{
    const QString name = FTaskName->text().trimmed();
    if (FScheduler.Find(name) &&
        !TDialogService::Confirm(
            this, QStringLiteral("A task with the name %1 already exists.  Do you want to replace it?").arg(name)))
        return false;
    FTask = TScheduledTask();
    FTask.Name = name;
    FTask.ApplicationName = FApplication->text().trimmed();
    FTask.WorkingDirectory = FWorkDir->text().trimmed();
    FTask.Parameters = TaskParameters(FTask.ApplicationName, FOwnExecutable, ParameterWords(FParameters->text()), name);
    FTask.Comment = FComments->toPlainText();
    FTask.Creator = FCreator->text();
    const auto kind = static_cast<TTriggerKind>(FKind->currentData().toInt());
    TTaskTrigger trigger = FTrigger->Trigger();
    trigger.Kind = kind;
    if (!HasTime(kind)) {
        const QDateTime now = QDateTime::currentDateTime();
        trigger.StartTime = QTime(now.time().hour(), now.time().minute());
        trigger.BeginDate = now.date();
    }
    FTask.Trigger = trigger;
    FTrigger->SetKind(kind);
    return true;
}

void TNewTaskWizard::Next()
{
    const int page = CurrentPage();
    if (!FNext->isEnabled())
        return;
    int next = page + 1;
    switch (page) {
    case TaskName:
        if (!TakeTaskName())
            return;
        if (!HasTime(FTask.Trigger.Kind))
            next = AccountInfo;
        break;
    case TriggerDetails:
        FTask.Trigger = FTrigger->Trigger();
        break;
    case AccountInfo:
        FFinishName->setText(FTask.Name);
        FFinishTrigger->setText(FScheduler.TriggerText(FTask.Trigger));
        break;
    case Finish:
        try {
            FScheduler.Save(FTask);
        } catch (const std::exception &e) {
            TDialogService::Error(this, QString::fromUtf8(e.what()));
            return;
        }
        accept();
        return;
    default: break;
    }
    FVisited << page;
    ShowPage(next);
}

void TNewTaskWizard::Back()
{
    if (FVisited.isEmpty())
        return;
    ShowPage(FVisited.takeLast());
}

std::optional<TScheduledTask> ScheduleTask(TTaskScheduler &scheduler, const QString &application, QWidget *parent)
{
    TNewTaskWizard wizard(scheduler, QCoreApplication::applicationFilePath(), parent);
    if (!application.isEmpty())
        wizard.SetApplication(application);
    if (wizard.exec() != QDialog::Accepted)
        return std::nullopt;
    return wizard.Task();
}
