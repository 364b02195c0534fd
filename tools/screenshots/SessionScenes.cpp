// The pictures of the summary and run pages and of saving a session: a
// collection of the demo shop copied into a PostgreSQL table, run to its end.

#include "SessionScenes.h"

#include "app/UConvertSessionObjectFactory.h"
#include "engine/UConvertSessionExecutor.h"
#include "session/UConvertSession.h"
#include "ui/UConvertRunner.h"
#include "ui/UOutputDlg.h"
#include "ui/UConvertWizard.h"
#include "ui/USummaryDlg.h"
#include "ui/URunDisplay.h"
#include "ui/USessionSaveDlg.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <QTemporaryDir>

namespace {
// Orders into shop.orders, as a user would set it up in the wizard.
QByteArray OrdersSession(const QString &logFile)
{
    // Builds a session file in memory: one section, each key on its own line ended by CR LF, with
    // the four column numbers, the four selected names and the four destination fields matching up
    // by position; the log file path is appended last as UTF-8.
    return "[Convert]\r\nConvertType=MongoCollectionToTable\r\nSourceType=MongoCollection\r\nDestType=Table\r\n"
           "SourceCollection=orders\r\nMapColumns=1\r\nColumns=1|2|3|5\r\nSelectedColumnNames=orderNo|customer|amount|created\r\n"
           "IncludeMongoID=0\r\nDestSchema=shop\r\nDestTable=orders\r\nLoadType=0\r\n"
           "DestFields=order_no;;;|customer;;;|amount;;;|created;;;\r\nErrorsToAllow=0\r\nLogFile=" +
           logFile.toUtf8() + "\r\n";
}
} // namespace

// The save dialog is drawn on every call; the summary page, the run and its log follow only when
// loggedOn is true.
void RenderSessionScenes(QWidget *owner, bool loggedOn, const TSceneSaver &save)
{
    TSessionSaveDlg saveDialog(owner);
    saveDialog.SetDescription(QStringLiteral("Save Session (From : orders  To : shop.orders)"));
    saveDialog.SetFileName(QStringLiteral("nightly orders"));
    save(&saveDialog, QStringLiteral("save-session"));
    saveDialog.hide();
    if (!loggedOn)
        return;

    // The temporary folder and both files in it are removed when the function returns, so the log
    // has to be read before then, as it is at the end.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("orders.uld"));
    const QString log = dir.filePath(QStringLiteral("20250607.log"));
    QFile out(file);
    // If the session file cannot be written, the function returns quietly and the pictures after
    // this point are not made.
    if (!out.open(QIODevice::WriteOnly) || out.write(OrdersSession(log)) < 0)
        return;
    out.close();
    // The session is read back from the file just written, through the same loader a user's saved
    // session goes through.
    std::unique_ptr<TConvertSession> session = ConvertSessionObjectFactory()->LoadConvertSession(file);

    {
        // The summary page as the wizard opened on the file shows it, with
        // the preview of the first documents.
        std::unique_ptr<TConvertWizard> wizard = TConvertWizard::Create(session->ConvertTypeOptions());
        // The wizard is made from the session's options, then reads the same file again so its
        // pages show what the file holds; it is destroyed at the end of this block.
        wizard->LoadSession(file);
        save(wizard->SummaryPage(), QStringLiteral("summary-page"));
        wizard->SummaryPage()->hide();
    }

    TOutputDlg page(owner);
    page.SetSteps({QStringLiteral("Source=Choose the collection"), QStringLiteral("Destination=Choose the table"),
                   QStringLiteral("Summary=Check and run"), QStringLiteral("Convert=Run")},
                  3);
    TConvertRunner runner;
    // The runner's progress display is bound to the page's own widgets by object name, so the
    // finished run shows its progress and messages on this page.
    runner.Display().Bind(page.findChild<QProgressBar *>(QStringLiteral("pbConvert")),
                          page.findChild<QLabel *>(QStringLiteral("lblMessage")),
                          page.findChild<QLabel *>(QStringLiteral("lblPercent")),
                          page.findChild<QLabel *>(QStringLiteral("lblNotify")));
    auto *memo = page.findChild<QPlainTextEdit *>(QStringLiteral("memOutput"));
    runner.Output().Bind(memo);
    // The page is put into its running state before the start and back out of it after the wait,
    // so the picture shows the finished state; if Start fails there is no wait and the page is
    // still ended and saved.
    page.BeginConvert();
    if (runner.Start(*session, &page))
        runner.WaitForEnd();
    page.EndConvert();
    save(&page, QStringLiteral("run-finished"));
    page.hide();

    // If the log cannot be opened, the picture is still saved with an empty view titled with the
    // log's path.
    QPlainTextEdit logView;
    logView.setWindowTitle(QDir::toNativeSeparators(log));
    logView.resize(760, 300);
    QFile logFile(log);
    if (logFile.open(QIODevice::ReadOnly))
        logView.setPlainText(QString::fromUtf8(logFile.readAll()));
    save(&logView, QStringLiteral("run-log"));
}
