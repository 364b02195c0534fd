/*
 * A dialog with five page buttons builds a scheduled task and saves it through the given
 * scheduler. Next walks forward and pushes each page it leaves onto FVisited, so Back retraces the
 * path taken, including the skip over trigger details for kinds without a time. The task is
 * assembled on leaving the name page, updated from the trigger page, summarized on leaving the
 * account page and saved on the finish page. Free helpers fill the trigger kind combo and convert
 * parameter text to and from quoted words.
 */
#include "ui/UNewTaskWizard.h"

#include "ui/UDialogService.h"
#include "ui/UTriggerPanel.h"
#include "ui/UfrmTaskAccount.h"

#include "ui/ui_UNewTaskWizard.h"

#include <QCoreApplication>
#include <QDateTime>

namespace {
bool HasTime(TTriggerKind kind)
{
    // Start-up, logon and idle triggers carry no start time, so the wizard skips their details
    // page.
    return kind != TTriggerKind::AtSystemStart && kind != TTriggerKind::AtLogon && kind != TTriggerKind::OnIdle;
}
} // namespace

QList<TTriggerKind> WizardKinds(const TTaskScheduler &scheduler)
{
    QList<TTriggerKind> kinds;
    // MonthlyDOW is folded into MonthlyDate and listed once, e.g. offered [AtLogon, MonthlyDate,
    // MonthlyDOW] gives [AtLogon, MonthlyDate], and [MonthlyDOW] alone gives [MonthlyDate].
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
    // Folds kinds the same way WizardKinds does, so a MonthlyDOW trigger finds the MonthlyDate
    // item; -1 when absent.
    if (kind == TTriggerKind::MonthlyDOW)
        kind = TTriggerKind::MonthlyDate;
    return combo->findData(static_cast<int>(kind));
}

QString ParametersText(const QStringList &words)
{
    QStringList parts;
    for (const QString &word : words) {
        // A word is quoted when it is empty or contains a quote or whitespace, and inner quotes
        // are doubled, e.g. [a, b c, say "hi"] gives a "b c" "say ""hi""".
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
    // Reverses ParametersText: whitespace splits words outside quotes, a doubled quote inside
    // quotes yields one quote, and an opening quote starts a word even if it stays empty, so a "b
    // c" "" gives [a, b c, and an empty word].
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
    : QDialog(parent), FUi(std::make_unique<Ui::TNewTaskWizard>()), FScheduler(scheduler),
      FOwnExecutable(std::move(ownExecutable))
{
    FUi->setupUi(this);
    // The page buttons show where the user is and has been; they do not jump.
    FPageButtons = {FUi->btnPage1, FUi->btnPage2, FUi->btnPage3, FUi->btnPage4, FUi->btnPage5};
    for (QAbstractButton *button : FPageButtons)
        button->setAttribute(Qt::WA_TransparentForMouseEvents);
    FUi->edtApplication->setText(FOwnExecutable);
    FUi->edtCreator->setText(CrontabOwner());
    FillTriggerKinds(FUi->cbbTriggerKind, FScheduler);
    // No kind is preselected, so Next on the name page stays disabled until one is chosen.
    FUi->cbbTriggerKind->setCurrentIndex(-1);
    FUi->lblAccount->setText(CronAccountText());
    FUi->lblWillPerform->setText(SchedulerTitle() + QStringLiteral(" will perform this task:"));
    connect(FUi->btnBrowse, &QPushButton::clicked, this, &TNewTaskWizard::Browse);
    connect(FUi->edtTaskName, &QLineEdit::textChanged, this, &TNewTaskWizard::UpdateButtons);
    connect(FUi->cbbTriggerKind, &QComboBox::currentIndexChanged, this, &TNewTaskWizard::UpdateButtons);
    connect(FUi->pnlTrigger, &TTriggerPanel::Changed, this, &TNewTaskWizard::UpdateButtons);
    connect(FUi->btnBack, &QPushButton::clicked, this, &TNewTaskWizard::Back);
    connect(FUi->btnNext, &QPushButton::clicked, this, &TNewTaskWizard::Next);
    ShowPage(CustomData);
}

TNewTaskWizard::~TNewTaskWizard() = default;

void TNewTaskWizard::SetApplication(const QString &application) { FUi->edtApplication->setText(application); }

int TNewTaskWizard::CurrentPage() const { return FUi->pgcWizard->currentIndex(); }

void TNewTaskWizard::Browse()
{
    const QString file =
        TDialogService::OpenFile(this, QStringLiteral("Applications (*.sh *.bat)|*.sh;*.bat|All Files (*)|*"), QString());
    if (!file.isEmpty())
        FUi->edtApplication->setText(file);
}

void TNewTaskWizard::ShowPage(int page)
{
    FUi->pgcWizard->setCurrentIndex(page);
    for (int i = 0; i < FPageButtons.size(); ++i)
        FPageButtons[i]->setChecked(i == page);
    FUi->btnNext->setText(page == Finish ? QStringLiteral("&Finish") : QStringLiteral("&Next >"));
    UpdateButtons();
}

void TNewTaskWizard::UpdateButtons()
{
    const int page = CurrentPage();
    // Back is enabled once any page has been left forward.
    FUi->btnBack->setEnabled(!FVisited.isEmpty());
    bool ready = true;
    if (page == TaskName)
        ready = !FUi->edtTaskName->text().trimmed().isEmpty() && FUi->cbbTriggerKind->currentIndex() >= 0;
    else if (page == TriggerDetails)
        ready = FUi->pnlTrigger->IsComplete();
    FUi->btnNext->setEnabled(ready);
}

bool TNewTaskWizard::TakeTaskName()
{
    const QString name = FUi->edtTaskName->text().trimmed();
    // An existing name needs the user's consent to be replaced; declining keeps the wizard on the
    // name page.
    if (FScheduler.Find(name) &&
        !TDialogService::Question(
            this, QStringLiteral("A task with the name %1 already exists.  Do you want to replace it?").arg(name)))
        return false;
    // The task starts from scratch each time, so going back and forward again rebuilds it from the
    // fields.
    FTask = TScheduledTask();
    FTask.Name = name;
    FTask.ApplicationName = FUi->edtApplication->text().trimmed();
    FTask.WorkingDirectory = FUi->edtWorkDir->text().trimmed();
    FTask.Parameters = TaskParameters(FTask.ApplicationName, FOwnExecutable, ParameterWords(FUi->edtParameters->text()), name);
    FTask.Comment = FUi->mmoComments->toPlainText();
    FTask.Creator = FUi->edtCreator->text();
    const auto kind = static_cast<TTriggerKind>(FUi->cbbTriggerKind->currentData().toInt());
    TTaskTrigger trigger = FUi->pnlTrigger->Trigger();
    trigger.Kind = kind;
    // Kinds without a time start at the current date and minute, e.g. 14:37:52 becomes 14:37.
    if (!HasTime(kind)) {
        const QDateTime now = QDateTime::currentDateTime();
        trigger.StartTime = QTime(now.time().hour(), now.time().minute());
        trigger.BeginDate = now.date();
    }
    FTask.Trigger = trigger;
    // The trigger panel is set to the chosen kind before its page can show.
    FUi->pnlTrigger->SetKind(kind);
    return true;
}

void TNewTaskWizard::Next()
{
    const int page = CurrentPage();
    if (!FUi->btnNext->isEnabled())
        return;
    int next = page + 1;
    switch (page) {
    case TaskName:
        if (!TakeTaskName())
            return;
        // Kinds without a time jump over the trigger details page; the name page is still pushed,
        // so Back returns to it.
        if (!HasTime(FTask.Trigger.Kind))
            next = AccountInfo;
        break;
    case TriggerDetails:
        FTask.Trigger = FUi->pnlTrigger->Trigger();
        break;
    case AccountInfo:
        FUi->lblTaskName->setText(FTask.Name);
        // The summary labels are filled on leaving the account page, ready for the finish page.
        FUi->lblTriggerText->setText(FScheduler.TriggerText(FTask.Trigger));
        break;
    case Finish:
        try {
            // A failed save shows the error and keeps the wizard open on the finish page.
            FScheduler.Save(FTask);
        } catch (const std::exception &e) {
            TDialogService::Error(this, QString::fromUtf8(e.what()));
            return;
        }
        accept();
        return;
    default: break;
    }
    // Only pages left forward are pushed, so Back pops them in reverse order.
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
    // The running program's own path is passed as the wizard's own executable.
    TNewTaskWizard wizard(scheduler, QCoreApplication::applicationFilePath(), parent);
    if (!application.isEmpty())
        wizard.SetApplication(application);
    // Cancel yields no task; otherwise the task the wizard saved is returned.
    if (wizard.exec() != QDialog::Accepted)
        return std::nullopt;
    return wizard.Task();
}
