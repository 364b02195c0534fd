/*
 * Renders the application's query-related windows into pixmaps and passes each to the save
 * callback with a scene name. RenderQueryWindowScenes runs the SQL-window and MongoDB-window
 * scenes only when logged on. It then always renders the create-table dialog, the SQL message form
 * and the text and log viewers. Each scene fills its window with sample text or data and captures
 * it through Grab. The SQL scenes wait for each run before capturing.
 */
#include "QueryWindowScenes.h"

#include "mongo/UMongoObjectFactory.h"
#include "platform/ULog.h"
#include "targetdb/UDBKinds.h"
#include "targetdb/UDBObjectFactory.h"
#include "targetdb/UTableCreator.h"
#include "ui/UCreateTableDlg.h"
#include "ui/ULogViewerForm.h"
#include "ui/UMongoQueryForm.h"
#include "ui/USqlForm.h"
#include "ui/USqlMessageForm.h"
#include "ui/UTextViewerForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableWidget>

namespace {

QPixmap Grab(QWidget *widget)
{
    // Showing the widget and then handling five rounds of pending events lets queued layout and
    // paint events be processed before grab().
    widget->show();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    return widget->grab();
}

// Waits for the window's statement, for at most a minute.
void WaitForRun(const TSqlForm &form)
{
    // Handles events in 50 ms slices while IsRunning() is polled. After 60000 ms it stops waiting,
    // and the scene is captured as it stands.
    QElapsedTimer clock;
    clock.start();
    while (form.IsRunning() && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

void SqlWindows(QWidget *owner, const TSaveScene &save)
{
    TDBObjectFactory *factory = DBObjectFactory();
    TSqlForm form(owner);
    form.setWindowFlags(Qt::Window);
    form.resize(760, 480);
    form.Bind(*factory);
    // The same form runs three texts in turn, each captured after its run: a query, a
    // two-statement script using a DEFINE variable, and a query on shop.order saved as the error
    // scene.
    form.SetSqlText(QStringLiteral("select order_no, customer, amount, created\n  from shop.orders\n order by order_no"));
    form.RunSql();
    WaitForRun(form);
    save(Grab(&form), QStringLiteral("sql-window"));
    form.SetSqlText(QStringLiteral("DEFINE owner = shop\nupdate &&owner.orders set amount = amount where amount > 100;\n"
                                   "delete from &&owner.returns where reason is null;"));
    form.RunSql();
    WaitForRun(form);
    save(Grab(&form), QStringLiteral("sql-window-affected"));
    form.SetSqlText(QStringLiteral("select * from shop.order"));
    form.RunSql();
    WaitForRun(form);
    save(Grab(&form), QStringLiteral("sql-window-error"));
}

void MongoWindow(QWidget *owner, const TSaveScene &save)
{
    TMongoQueryForm form(owner);
    form.setWindowFlags(Qt::Window);
    form.resize(760, 480);
    form.Bind(*MongoObjectFactory());
    form.SetQueryText(QStringLiteral("db.orders.find({\"status\": \"shipped\"}).sort({\"created\": -1}).limit(5)"));
    form.Run();
    save(Grab(&form), QStringLiteral("mongo-query-window"));
}

void CreateTableDialog(QWidget *owner, const TSaveScene &save)
{
    std::unique_ptr<TTableCreator> creator = CreateTableCreator(QStringLiteral("PostgreSQL"));
    TCreateTableDlg dialog(owner);
    dialog.SetTableCreator(creator.get());
    dialog.SetDictionary(nullptr);
    dialog.SetTableName(QStringLiteral("order_lines"));
    dialog.FillFromSourceColumns({QStringLiteral("order_no=bigint"), QStringLiteral("sku=varchar(255)"),
                                  QStringLiteral("quantity=bigint"), QStringLiteral("price=numeric"),
                                  QStringLiteral("note=text"), QStringLiteral("shipped=timestamp")});
    auto *columns = dialog.findChild<QTableWidget *>(QStringLiteral("grdColumns"));
    // Ticks Not null and Primary key for the first two rows, order_no and sku, the same columns
    // the message form's statement uses.
    for (int column : {TCreateTableDlg::colNotNull, TCreateTableDlg::colPrimaryKey})
        for (int row : {0, 1})
            columns->item(row, column)->setCheckState(Qt::Checked);
    save(Grab(&dialog), QStringLiteral("create-table"));
    dialog.ViewSql();
    save(Grab(&dialog), QStringLiteral("create-table-sql"));
    dialog.ViewForm();
    dialog.hide();

    TSqlMessageForm message(owner);
    message.SetMessage(QStringLiteral("Table created."), false);
    message.SetSql(QStringLiteral("create table \"shop\".\"order_lines\" (\r\n\"order_no\" bigint not null ,\r\n"
                                  "\"sku\" varchar(255) not null ,\r\n\"quantity\" bigint,\r\n"
                                  "CONSTRAINT pk_order_lines PRIMARY KEY(\"order_no\",\"sku\"))"));
    save(Grab(&message), QStringLiteral("sql-message"));
    message.hide();
}

void Viewers(QWidget *owner, const TSaveScene &save)
{
    TTextViewerForm text(owner);
    text.SetBytes(QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200000010000000100806000000"));
    save(Grab(&text), QStringLiteral("text-viewer"));
    text.hide();
    GetLogger().Error(QStringLiteral("An example line of the log"));
    TLogViewerForm log(owner);
    log.LoadLog();
    save(Grab(&log), QStringLiteral("log-viewer"));
    log.hide();
}

} // namespace

void RenderQueryWindowScenes(QWidget *owner, bool loggedOn, const TSaveScene &save)
{
    if (loggedOn) {
        SqlWindows(owner, save);
        MongoWindow(owner, save);
    }
    CreateTableDialog(owner, save);
    Viewers(owner, save);
}
