/*
 * Opens and shows the windows of the main window's child area. The MDI manager hands tab
 * activation, counting and closing to the shared pager. The convert manager shows the task list
 * and the log as modal dialogs. The MongoDB and target managers open query windows through the
 * pager, with a maker that binds each new form to its side's object factory. The run methods open
 * a window, fill its text and then run it; a form that could not be made comes back null, and the
 * fill and run steps are then skipped.
 */
#include "ui/UFormManager.h"

#include "batch/UTaskScheduler.h"
#include "mongo/UMongoObjectFactory.h"
#include "platform/UExceptions.h"
#include "targetdb/UDBObjectFactory.h"
#include "ui/UDialogService.h"
#include "ui/ULogViewerForm.h"
#include "ui/UMDIPager.h"
#include "ui/UTaskListForm.h"
#include "ui/UMongoQueryForm.h"
#include "ui/USqlForm.h"

#include <QFileInfo>

QString NotAvailableYetText(const QString &what) { return what + QStringLiteral(": not available yet."); }

void TMDIFormManager::ActivateForm(int index) { FPager->ActivateForm(index); }

int TMDIFormManager::FormCount() const { return FPager->FormCount(); }

void TMDIFormManager::CloseAllForms() { FPager->CloseAllForms(); }

void TConvertFormManager::ShowTaskList()
{
    try {
        // The scheduler lives only as long as the modal list. Any standard exception from making
        // either one is shown in an error box and does not reach the caller.
        const std::unique_ptr<TTaskScheduler> scheduler = NewTaskScheduler();
        TTaskListForm list(*scheduler, Owner());
        list.exec();
    } catch (const std::exception &e) {
        TDialogService::Error(Owner(), QString::fromUtf8(e.what()));
    }
}

void TConvertFormManager::ShowLog()
{
    TLogViewerForm viewer(Owner());
    viewer.LoadLog();
    viewer.exec();
}

TMongoQueryForm *TMongoConvertFormManager::OpenQueryForm(const QString &caption)
{
    TMongoObjectFactory *factory = MongoObjectFactory();
    // The factory is checked before the pager is called, so a missing factory throws and no tab is
    // opened.
    if (!factory)
        throw Exception(QStringLiteral("The MongoDB object factory is not created."));
    QWidget *form = Pager()->OpenChildForm(
        [factory] {
            auto *query = new TMongoQueryForm;
            query->Bind(*factory);
            return query;
        },
        caption);
    // OpenChildForm returns null when the maker fails, and qobject_cast passes that null through,
    // so callers must test the result.
    return qobject_cast<TMongoQueryForm *>(form);
}

void TMongoConvertFormManager::OpenQueryWindow(const QString &captionPrefix)
{
    OpenQueryForm(captionPrefix + QStringLiteral(" Query"));
}

void TMongoConvertFormManager::OpenQueryWindowAndRun(const QString &query, const QString &captionPrefix)
{
    // The caption is the prefix and the query text joined by a space: prefix "Mongo" and query
    // "db.x.find()" give "Mongo db.x.find()".
    if (TMongoQueryForm *form = OpenQueryForm(captionPrefix + u' ' + query)) {
        form->SetQueryText(query);
        form->Run();
    }
}

TSqlForm *TDBConvertFormManager::OpenSqlForm(const QString &caption)
{
    TDBObjectFactory *factory = DBObjectFactory();
    if (!factory)
        throw Exception(QStringLiteral("The target object factory is not created."));
    QWidget *form = Pager()->OpenChildForm(
        [factory] {
            auto *sql = new TSqlForm;
            sql->Bind(*factory);
            return sql;
        },
        caption);
    return qobject_cast<TSqlForm *>(form);
}

void TDBConvertFormManager::OpenQueryWindow(const QString &captionPrefix)
{
    OpenSqlForm(captionPrefix + QStringLiteral(" Query"));
}

void TDBConvertFormManager::OpenQueryWindowAndRun(const QString &query, const QString &captionPrefix)
{
    if (TSqlForm *form = OpenSqlForm(captionPrefix + u' ' + query)) {
        form->SetSqlText(query);
        form->RunSql();
    }
}

void TDBConvertFormManager::OpenSqlFile(const QString &fileName, const QString &captionPrefix)
{
    // Only the file's name, without its folder, goes into the caption: "/tmp/a.sql" with prefix
    // "SQL" gives "SQL a.sql".
    TSqlForm *form = OpenSqlForm(captionPrefix + u' ' + QFileInfo(fileName).fileName());
    if (!form)
        return;
    // If loading fails, the new window stays open and empty and the message is shown. Only this
    // library's Exception type is caught here.
    try {
        form->LoadFromFile(fileName);
    } catch (const Exception &error) {
        TDialogService::Error(Owner(), error.Message());
    }
}
