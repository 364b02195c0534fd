/*
 * The SQL window drives a TSqlRunner: RunSql expands DEFINEs and macros in the editor's text,
 * chooses between a single query and a script, and starts it. Runner events then fill the result
 * model, update the information panel and end in Finished, which shows either the grid or the
 * panel. The runner is made on the first run from the bound factory's connection and dropped when
 * the factory is rebound or the window is destroyed. FRunning blocks a second run and enables Run
 * or Stop. Info lines are kept as text and colour pairs, and the panel is redrawn from them on
 * every change.
 */
#include "ui/USqlForm.h"

#include "platform/UExceptions.h"
#include "platform/ULog.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniProvider.h"
#include "platform/uni/USqlScriptSplitter.h"
#include "targetdb/UDBDictionary.h"
#include "targetdb/UDBObjectFactory.h"
#include "ui/UDefinedValuesParser.h"
#include "ui/UDialogService.h"
#include "ui/UPanDBGrid.h"
#include "ui/UQueryEditor.h"
#include "ui/USqlFileText.h"
#include "ui/USqlMruList.h"
#include "ui/USqlResultModel.h"
#include "ui/USqlRunner.h"
#include "ui/UTextViewerForm.h"
#include "ui/ui_USqlForm.h"

#include <QCloseEvent>
#include <QDialog>
#include <QHeaderView>
#include <QMap>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <Qsci/qsciscintilla.h>

namespace {
// The filter in the pipe-separated form passed to the dialog service's file dialogs; the default
// extension is passed separately.
const char *const kSqlFilter = "Sql file (*.sql)|*.sql";
// Upper bound in pixels on a column after it is sized to its contents, so one long value cannot
// widen a column past it.
constexpr int kMaxColumnWidth = 200;

// Seconds with three decimals, e.g. 1.5 becomes "1.500".
QString SecondsText(double seconds) { return QString::number(seconds, 'f', 3); }
} // namespace

TSqlForm::TSqlForm(QWidget *parent)
    : QWidget(parent), FUi(std::make_unique<Ui::TSqlForm>()), FModel(new TSqlResultModel(this)),
      FParser(std::make_unique<TDefinedValuesParser>()), FMruList(std::make_unique<TSqlMruList>()),
      FTextViewer(std::make_unique<TTextViewerForm>(this))
{
    FUi->setupUi(this);
    const QStyle *s = style();
    FUi->actOpenSqlFile->setIcon(s->standardIcon(QStyle::SP_DialogOpenButton));
    FUi->actSaveSql->setIcon(s->standardIcon(QStyle::SP_DialogSaveButton));
    FUi->actClear->setIcon(s->standardIcon(QStyle::SP_DialogResetButton));
    FUi->actRunSql->setIcon(s->standardIcon(QStyle::SP_MediaPlay));
    FUi->actPause->setIcon(s->standardIcon(QStyle::SP_MediaStop));
    FUi->actWordWrap->setIcon(s->standardIcon(QStyle::SP_ArrowDown));
    FUi->actRunSql->setShortcuts({QKeySequence(Qt::Key_F8), QKeySequence(Qt::Key_F5)});
    // The action is added to the window itself with this context, so F8 or F5 runs only while
    // focus is inside this window, including the editor and the grid.
    FUi->actRunSql->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addActions({FUi->actRunSql});
    SetUpQueryEditor(FUi->edtSql, TEditorLanguage::Sql);
    FUi->SqlGrid->SetResultModel(FModel);
    FUi->SqlGrid->OnViewValue = [this](int row, int column) { ViewValue(row, column); };
    FUi->splSql->setStretchFactor(0, 1);
    FUi->splSql->setStretchFactor(1, 1);
    // The information panel stays in front until a query succeeds.
    FUi->pnlResult->setCurrentWidget(FUi->memInfo);

    connect(FUi->actOpenSqlFile, &QAction::triggered, this, &TSqlForm::OpenSqlFile);
    connect(FUi->actSaveSql, &QAction::triggered, this, &TSqlForm::SaveSql);
    connect(FUi->actClear, &QAction::triggered, this, &TSqlForm::Clear);
    connect(FUi->actRunSql, &QAction::triggered, this, &TSqlForm::RunSql);
    connect(FUi->actPause, &QAction::triggered, this, &TSqlForm::StopExecute);
    connect(FUi->actWordWrap, &QAction::toggled, this, [this](bool on) { SetEditorWordWrap(FUi->edtSql, on); });
    connect(FUi->edtSql, &QsciScintilla::textChanged, this, &TSqlForm::UpdateActions);
    // The model asks for more rows through this; before the first run there is no runner, so the
    // request is dropped.
    FModel->SetFetcher([this](int count) {
        if (FRunner)
            FRunner->Fetch(count);
    });
    // Sets the starting state: Save is off while the editor is empty, and Stop is off while
    // nothing runs.
    UpdateActions();
}

TSqlForm::~TSqlForm()
{
    // The session ends before the model and the window it reports to.
    FRunner.reset();
}

// Rebinding drops the runner, so the next run opens its session from the new factory's connection.
void TSqlForm::Bind(TDBObjectFactory &factory)
{
    FFactory = &factory;
    FRunner.reset();
}

TPanDBGrid *TSqlForm::Grid() const { return FUi->SqlGrid; }

QsciScintilla *TSqlForm::Editor() const { return FUi->edtSql; }

void TSqlForm::SetSqlText(const QString &text) { FUi->edtSql->setText(text); }

QString TSqlForm::SqlText() const { return FUi->edtSql->text(); }

void TSqlForm::UpdateActions()
{
    // Run and Stop are always in opposite states, following FRunning.
    FUi->actSaveSql->setEnabled(!FUi->edtSql->text().isEmpty());
    FUi->actRunSql->setEnabled(!FRunning);
    FUi->actPause->setEnabled(FRunning);
}

// A read failure raises before either the editor or the recent list is changed.
void TSqlForm::LoadFromFile(const QString &fileName)
{
    SetSqlText(ReadSqlFileText(fileName));
    FMruList->AddFile(fileName);
}

// Returns true or raises Exception; it never returns false.
bool TSqlForm::SaveToFile(const QString &fileName)
{
    WriteSqlFileText(fileName, SqlText());
    FMruList->AddFile(fileName);
    return true;
}

void TSqlForm::OpenSqlFile()
{
    const QString file = TDialogService::OpenFile(this, QLatin1String(kSqlFilter), QStringLiteral("sql"));
    if (file.isEmpty())
        return;
    try {
        LoadFromFile(file);
    } catch (const Exception &error) {
        TDialogService::Error(this, error.Message());
    }
}

void TSqlForm::SaveSql()
{
    // Nothing is saved while the editor is empty.
    if (SqlText().isEmpty())
        return;
    const QString file = TDialogService::SaveFile(this, QLatin1String(kSqlFilter), QStringLiteral("sql"));
    if (file.isEmpty())
        return;
    try {
        SaveToFile(file);
    } catch (const Exception &error) {
        TDialogService::Error(this, error.Message());
        return;
    }
    // Shown only after the write has succeeded.
    TDialogService::Information(this, QStringLiteral("Sql File \"") + file + QStringLiteral("\" Saved"));
}

void TSqlForm::Clear() { FUi->edtSql->clear(); }

void TSqlForm::ShowInfo() { FUi->pnlResult->setCurrentWidget(FUi->memInfo); }

void TSqlForm::ShowGrid() { FUi->pnlResult->setCurrentWidget(FUi->pnlGrid); }

bool TSqlForm::GridShown() const { return FUi->pnlResult->currentWidget() == FUi->pnlGrid; }

QString TSqlForm::StatusText() const { return FUi->stbSql->currentMessage(); }

void TSqlForm::AddInfo(const QString &text, const QColor &color)
{
    FInfo.append({text, color});
    RenderInfo();
}

// The first line is the running status: it is created when the list is empty, otherwise only its
// text changes and it keeps its colour.
void TSqlForm::SetFirstInfoLine(const QString &text)
{
    if (FInfo.isEmpty())
        FInfo.append({text, Qt::black});
    else
        FInfo.first().first = text;
    RenderInfo();
}

// Rebuilds the whole panel from FInfo, so a change to an earlier line such as the status line
// shows up; the cost grows with the number of lines.
void TSqlForm::RenderInfo()
{
    QTextEdit *memo = FUi->memInfo;
    memo->clear();
    for (const auto &[text, color] : FInfo) {
        memo->setTextColor(color);
        memo->append(text);
    }
}

QString TSqlForm::InfoText() const
{
    QStringList lines;
    for (const auto &line : FInfo)
        lines << line.first;
    return lines.join(u'\n');
}

// Red is judged by exact colour, so only lines added with Qt::red count as red.
QList<QPair<QString, bool>> TSqlForm::InfoLines() const
{
    QList<QPair<QString, bool>> lines;
    for (const auto &[text, color] : FInfo)
        lines.append({text, color == QColor(Qt::red)});
    return lines;
}

QString TSqlForm::PromptMacroValue(QWidget *parent, const QString &name)
{
    const TDialogAnswer answer = TDialogService::Input(parent, QStringLiteral("Set Value"),
                                                       QStringLiteral("Enter value for \"") + name + u'"');
    // A cancelled prompt yields an empty value.
    return answer.Accepted ? answer.Value : QString();
}

void TSqlForm::SetRunning(bool running)
{
    FRunning = running;
    if (running) {
        // Only the editor's viewport gets the wait cursor, so the rest of the window, including
        // Stop, still looks usable.
        FUi->edtSql->viewport()->setCursor(Qt::WaitCursor);
        FUi->stbSql->showMessage(QStringLiteral("Executing..."));
    } else {
        FUi->edtSql->viewport()->unsetCursor();
    }
    UpdateActions();
}

void TSqlForm::RunSql()
{
    // A second run while one is active is ignored.
    if (FRunning)
        return;
    if (!FFactory) {
        TDialogService::Error(this, QStringLiteral("The SQL window is not bound to a target database."));
        return;
    }
    // Resets the total and the panel for this run; the first info line becomes the status that
    // Progress rewrites and Finished removes.
    FAffected = 0;
    FUi->stbSql->clearMessage();
    FInfo.clear();
    AddInfo(QStringLiteral("Executing..."));

    // When text is selected, only the selection runs.
    QString script = FUi->edtSql->hasSelectedText() ? FUi->edtSql->selectedText() : FUi->edtSql->text();
    // Logs the text as typed, before any expansion.
    GetLogger().Debug(QStringLiteral("TSqlForm.RunSql ") + script);
    ShowInfo();

    // DEFINE values are expanded first, then the remaining macros are asked for.
    script = FParser->ExpandDefines(script);
    QMap<QString, QString> asked;
    // Each macro name is asked for once per run, ignoring case, e.g. Name and NAME share one
    // answer.
    script = TDefinedValuesParser::FillMacros(script, [&](const QString &name) {
        const QString key = name.toLower();
        if (!asked.contains(key))
            asked.insert(key, PromptMacroValue(this, name));
        return asked.value(key);
    });

    // The runner and its session last across runs; its events feed the model and the panel.
    if (!FRunner) {
        TSqlRunnerEvents events;
        events.Opened = [this](const QList<TSqlColumn> &columns) { FModel->Reset(columns); };
        events.Rows = [this](const QList<TSqlRow> &rows, bool atEnd) { FModel->AppendRows(rows, atEnd); };
        // Progress rewrites the status line with the running total, e.g. "Executing... 40
        // Affected".
        events.Progress = [this](qint64 total) {
            FAffected = total;
            SetFirstInfoLine(QStringLiteral("Executing... ") + QString::number(total) + QStringLiteral(" Affected"));
        };
        // A failing statement adds its message and a blank separator line, both red, and switches
        // to the panel.
        events.StatementFailed = [this](const QString &message) {
            AddInfo(message, Qt::red);
            AddInfo(QString(), Qt::red);
            ShowInfo();
        };
        events.Finished = [this](const TSqlRunResult &result) { Finished(result); };
        FRunner = std::make_unique<TSqlRunner>(FFactory->GetConnection(), this, std::move(events));
    }

    const QString trimmed = script.trimmed();
    const QString lower = trimmed.toLower();
    // A text of several statements is a script even when it starts with a
    // query: sent as one query it would fail on its second statement.
    const QStringList statements = SplitSqlScript(script, ScriptDialectFor(FRunner->ProviderName()));
    const bool query = (lower.startsWith(QLatin1String("select")) || lower.startsWith(QLatin1String("pragma"))) &&
                       statements.size() == 1;
    // Old rows are cleared before the start, so the grid never shows the previous run's rows.
    FModel->Clear();
    SetRunning(true);
    if (query) {
        FCounting = FFactory->GetDictionary().CanWrapQuery(trimmed) && !lower.startsWith(QLatin1String("pragma")) &&
                    !lower.contains(QLatin1String(" pivot"));
        // Sends the single split statement, with the model's block size for the first fetch.
        FRunner->RunQuery(statements.first(), FCounting, TSqlResultModel::kFetchBlock);
    } else {
        FCounting = false;
        FRunner->RunScript(script);
    }
}

// Ends a run: the status line is removed, then a failure, a query or a script outcome is reported.
void TSqlForm::Finished(const TSqlRunResult &result)
{
    SetRunning(false);
    // Drops the "Executing..." line that RunSql added; statement errors added after it stay.
    if (!FInfo.isEmpty())
        FInfo.removeFirst();
    if (result.Failed) {
        AddInfo(result.Error, Qt::red);
        AddInfo(SecondsText(result.Seconds) + QStringLiteral(" seconds. "));
        // The status bar says Stopped only when the run was cancelled; otherwise it is cleared.
        FUi->stbSql->showMessage(result.Cancelled ? QStringLiteral("Stopped") : QString());
        ShowInfo();
        return;
    }
    if (result.IsQuery) {
        ShowGrid();
        TPanDBGrid *grid = FUi->SqlGrid;
        grid->resizeColumnsToContents();
        // After sizing to contents, wide columns are capped, e.g. a 350-pixel column becomes 200.
        for (int column = 0; column < FModel->columnCount(); ++column)
            if (grid->columnWidth(column) > kMaxColumnWidth)
                grid->setColumnWidth(column, kMaxColumnWidth);
        QString status;
        // The record count is shown only when counting was asked for and the result carries a
        // count that is not negative.
        if (FCounting && result.RecordCount >= 0)
            status = QString::number(result.RecordCount) + QStringLiteral(" record(s)  ");
        FUi->stbSql->showMessage(status + SecondsText(result.Seconds) + QStringLiteral(" second(s)"));
        // Redraws the panel because removing the status line above does not redraw it.
        RenderInfo();
        return;
    }
    // The final total replaces the last progress total.
    FAffected = result.Affected;
    AddInfo(QString::number(result.Affected) + QStringLiteral(" Affected"));
    AddInfo(SecondsText(result.Seconds) + QStringLiteral(" seconds. "));
    FUi->stbSql->showMessage(result.Cancelled ? QStringLiteral("Stopped") : QString());
    ShowInfo();
}

void TSqlForm::StopExecute()
{
    // Cancels only while a run is active and a runner exists.
    if (FRunning && FRunner)
        FRunner->Cancel();
}

void TSqlForm::ViewValue(int row, int column)
{
    // Binary values go to the viewer as bytes and everything else as text; a NULL shows as empty
    // text.
    const QVariant &value = FModel->Value(row, column);
    if (value.typeId() == QMetaType::QByteArray)
        FTextViewer->SetBytes(value.toByteArray());
    else
        FTextViewer->SetText(value.toString());
    FTextViewer->exec();
}

void TSqlForm::closeEvent(QCloseEvent *event)
{
    // Closing first asks any running execution to stop.
    StopExecute();
    QWidget::closeEvent(event);
}

void TSqlForm::ShowModalAndRun(QWidget *owner, TDBObjectFactory &factory, const QString &sql)
{
    // The dialog lives on the stack, so the form, as its child, is destroyed when this function
    // returns.
    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("dlgSqlForm"));
    dialog.setWindowTitle(QStringLiteral("Query"));
    auto *layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *form = new TSqlForm(&dialog);
    // Kept off so that closing the dialog does not delete a form the dialog still owns.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    layout->addWidget(form);
    form->Bind(factory);
    form->SetSqlText(sql);
    dialog.resize(form->size());
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        dialog.move(screen->availableGeometry().center() - dialog.rect().center());
    // Queued so the run starts after exec has shown the dialog and entered its event loop.
    QTimer::singleShot(0, form, &TSqlForm::RunSql);
    dialog.exec();
}
