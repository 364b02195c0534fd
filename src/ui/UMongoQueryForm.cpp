/*
 * Runs MongoDB shell-style queries typed into an editor and shows the returned documents in a text
 * pane, with a status line giving the count and the time taken. Bind must supply a
 * TMongoObjectFactory before Run, and its connection's wire executes the text. OpenQueryFile and
 * SaveQuery move the editor text to and from .mq files. ShowModalAndRun wraps a new form in a
 * modal dialog and queues one Run, so the query executes once the dialog is shown.
 */
#include "ui/UMongoQueryForm.h"

#include "mongo/UMongoConnection.h"
#include "mongo/UMongoObjectFactory.h"
#include "mongo/UMongoUtil.h"
#include "platform/UExceptions.h"
#include "platform/ULog.h"
#include "ui/UDialogService.h"
#include "ui/UQueryEditor.h"
#include "ui/USqlFileText.h"
#include "ui/ui_UMongoQueryForm.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <Qsci/qsciscintilla.h>

namespace {
// A description|pattern filter handed to the dialog service's open and save calls.
const char *const kQueryFilter = "Mongo Query File (*.mq)|*.mq";
// Up to this many documents the status says they are the first ones.
constexpr int kFirstDocuments = 20;

// Restores the editor's cursor in every case.
class TEditorWaitCursor
{
public:
    explicit TEditorWaitCursor(QsciScintilla *editor) : FEditor(editor)
    {
        FEditor->viewport()->setCursor(Qt::WaitCursor);
    }
    ~TEditorWaitCursor() { FEditor->viewport()->unsetCursor(); }

private:
    QsciScintilla *FEditor;
};
} // namespace

TMongoQueryForm::TMongoQueryForm(QWidget *parent) : QWidget(parent), FUi(std::make_unique<Ui::TMongoQueryForm>())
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
    // F8 and F5 work while focus is anywhere inside this form, which needs the action to be added
    // to the form below.
    FUi->actRunSql->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addActions({FUi->actRunSql});
    // A MongoDB query runs to its end on the server's own limits and time-outs.
    FUi->actPause->setEnabled(false);
    SetUpQueryEditor(FUi->edtQuery, TEditorLanguage::JavaScript);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(13);
    FUi->memJson->setFont(font);
    // The editor gets one third of the splitter's spare space and the results two thirds.
    FUi->splQuery->setStretchFactor(0, 1);
    FUi->splQuery->setStretchFactor(1, 2);

    connect(FUi->actOpenSqlFile, &QAction::triggered, this, &TMongoQueryForm::OpenQueryFile);
    connect(FUi->actSaveSql, &QAction::triggered, this, &TMongoQueryForm::SaveQuery);
    connect(FUi->actClear, &QAction::triggered, FUi->edtQuery, &QsciScintilla::clear);
    connect(FUi->actRunSql, &QAction::triggered, this, &TMongoQueryForm::Run);
    connect(FUi->actWordWrap, &QAction::toggled, this, [this](bool on) { SetEditorWordWrap(FUi->edtQuery, on); });
    // Save is enabled only while the editor holds text, and it starts disabled.
    connect(FUi->edtQuery, &QsciScintilla::textChanged, this,
            [this] { FUi->actSaveSql->setEnabled(!FUi->edtQuery->text().isEmpty()); });
    FUi->actSaveSql->setEnabled(false);
}

TMongoQueryForm::~TMongoQueryForm() = default;

void TMongoQueryForm::Bind(TMongoObjectFactory &factory) { FFactory = &factory; }

void TMongoQueryForm::SetQueryText(const QString &text) { FUi->edtQuery->setText(text); }

QString TMongoQueryForm::QueryText() const { return FUi->edtQuery->text(); }

QString TMongoQueryForm::ResultText() const { return FUi->memJson->toPlainText(); }

QString TMongoQueryForm::StatusText() const { return FUi->stbQuery->currentMessage(); }

QsciScintilla *TMongoQueryForm::Editor() const { return FUi->edtQuery; }

void TMongoQueryForm::LoadFromFile(const QString &fileName) { SetQueryText(ReadSqlFileText(fileName)); }

void TMongoQueryForm::Run()
{
    const QString text = QueryText();
    GetLogger().Debug(QStringLiteral("TMongoQueryForm.Run ") + text);
    // The editor's wait cursor is restored when Run returns, whether or not the query throws.
    TEditorWaitCursor wait(FUi->edtQuery);
    QElapsedTimer clock;
    clock.start();
    try {
        // The missing-binding error is raised inside the try, so it ends up in the result pane
        // rather than leaving Run.
        if (!FFactory)
            throw Exception(QStringLiteral("The query window is not bound to a MongoDB connection."));
        QStringList documents;
        const int count = ExecuteShellQuery(FFactory->GetConnection().Wire(), text, documents, 0);
        // Documents are joined one per line, and a query that returns none shows Empty.
        FUi->memJson->setPlainText(documents.isEmpty() ? QStringLiteral("Empty") : documents.join(u'\n'));
        FUi->memJson->moveCursor(QTextCursor::Start);
        const double seconds = clock.elapsed() / 1000.0;
        // For example, 5 documents in 123 ms read "First 5 records in 0.123 seconds. ", while 25
        // documents drop the "First" prefix.
        FUi->stbQuery->showMessage((count <= kFirstDocuments ? QStringLiteral("First ") : QString()) +
                                   QString::number(count) + QStringLiteral(" records in ") +
                                   QString::number(seconds, 'f', 3) + QStringLiteral(" seconds. "));
    } catch (const Exception &error) {
        // A command whose reply is no document list has still run.
        FUi->memJson->setPlainText(error.Message().contains(QLatin1String("Unknown BSON element"))
                                       ? QStringLiteral("Executed")
                                       : error.Message());
        // The status from an earlier run is cleared; only Exception is handled here.
        FUi->stbQuery->clearMessage();
    }
}

void TMongoQueryForm::OpenQueryFile()
{
    const QString file = TDialogService::OpenFile(this, QLatin1String(kQueryFilter), QStringLiteral("mq"));
    // An empty file name stops here without loading.
    if (file.isEmpty())
        return;
    try {
        // A read failure is shown as an error.
        LoadFromFile(file);
    } catch (const Exception &error) {
        TDialogService::Error(this, error.Message());
    }
}

void TMongoQueryForm::SaveQuery()
{
    if (QueryText().isEmpty())
        return;
    const QString file = TDialogService::SaveFile(this, QLatin1String(kQueryFilter), QStringLiteral("mq"));
    if (file.isEmpty())
        return;
    try {
        // On a write failure the error is shown and the saved message is skipped.
        WriteSqlFileText(file, QueryText());
    } catch (const Exception &error) {
        TDialogService::Error(this, error.Message());
        return;
    }
    TDialogService::Information(this, QStringLiteral("Mongo Query File \"") + file + QStringLiteral("\" Saved"));
}

void TMongoQueryForm::ShowModalAndRun(QWidget *owner, TMongoObjectFactory &factory, const QString &query)
{
    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("dlgMongoQueryForm"));
    dialog.setWindowTitle(QStringLiteral("Query"));
    // The layout and the form are children of the stack dialog, so they are deleted with it when
    // this call returns.
    auto *layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *form = new TMongoQueryForm(&dialog);
    layout->addWidget(form);
    form->Bind(factory);
    form->SetQueryText(query);
    // The dialog takes the form's size and is centred on the primary screen's available area when
    // there is a screen.
    dialog.resize(form->size());
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        dialog.move(screen->availableGeometry().center() - dialog.rect().center());
    // The zero-delay timer fires only after exec has started the dialog's event loop, so the query
    // runs with the dialog already shown.
    QTimer::singleShot(0, form, &TMongoQueryForm::Run);
    dialog.exec();
}
