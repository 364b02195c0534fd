/*
 * Drives four conversion wizards page by page: it picks combo entries by their text, clicks each
 * page's Next button and writes the current page to a PNG file in the given folder. Each wizard
 * lives in its own block, so it is destroyed before the next one is made. Pages are grabbed as
 * they are, without being shown first.
 */
#include "WizardScenes.h"

#include "session/UConvertTypeOptions.h"
#include "ui/UConvertWizard.h"
#include "ui/UWizardDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <Qsci/qsciscintilla.h>
#include <cstdio>

namespace {
void Settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Pending events are handled first so the page is painted with the values just set; with no
// current page, only a message is printed.
void Shot(const QString &folder, TConvertWizard &wizard, const QString &name)
{
    Settle();
    TWizardDlg *page = wizard.CurrentPage();
    if (!page) {
        fprintf(stderr, "no page for %s\n", qPrintable(name));
        return;
    }
    const QString file = folder + u'/' + name + QStringLiteral(".png");
    if (!page->grab().save(file))
        fprintf(stderr, "cannot write %s\n", qPrintable(file));
    else
        printf("%s\n", qPrintable(file));
}

// When the combo or its text is missing, the combo keeps its current entry and the picture shows
// that instead.
void Choose(QWidget *page, const char *combo, const QString &text)
{
    auto *box = page->findChild<QComboBox *>(QLatin1String(combo));
    const int index = box ? box->findText(text) : -1;
    if (index >= 0)
        box->setCurrentIndex(index);
}

// Clicks the page's own button rather than calling the wizard, so the same handlers run as for a
// user's click.
void Next(TConvertWizard &wizard) { wizard.CurrentPage()->findChild<QPushButton *>(QStringLiteral("btnNext"))->click(); }

std::unique_ptr<TConvertWizard> NewWizard(const char *type)
{
    // Start() opens the wizard on its first page, which CurrentPage() then returns.
    auto wizard = TConvertWizard::Create(TConvertTypeOptions::CreateFromConvertType(QLatin1String(type)));
    wizard->Start();
    return wizard;
}
} // namespace

void RenderWizardScenes(const QString &folder)
{
    {
        auto wizard = NewWizard("MongoCollectionToTable");
        Choose(wizard->CurrentPage(), "cbbSourceCollection", QStringLiteral("orders"));
        Shot(folder, *wizard, QStringLiteral("wizard-collection-source"));
        Next(*wizard);
        Choose(wizard->CurrentPage(), "cbbDestSchema", QStringLiteral("shop"));
        Choose(wizard->CurrentPage(), "cbbDestTable", QStringLiteral("orders"));
        Choose(wizard->CurrentPage(), "cbbLoadType", QStringLiteral("Upsert"));
        Choose(wizard->CurrentPage(), "cbbUpdateKey", QStringLiteral("order_no"));
        Shot(folder, *wizard, QStringLiteral("wizard-table-destination"));
    }
    {
        auto wizard = NewWizard("MongoQueryToTable");
        auto *editor = wizard->CurrentPage()->findChild<QsciScintilla *>(QStringLiteral("edtQuery"));
        editor->setText(QStringLiteral("db.orders.find({status: \"shipped\"})"));
        // The data is asked for before the shot so the page shows the result of the query.
        wizard->CurrentPage()->findChild<QPushButton *>(QStringLiteral("btnShowData"))->click();
        Shot(folder, *wizard, QStringLiteral("wizard-query-source"));
    }
    {
        auto wizard = NewWizard("MongoCollectionSetToTable");
        Shot(folder, *wizard, QStringLiteral("wizard-collection-list"));
    }
    {
        auto wizard = NewWizard("MongoCollectionSetToTableSet");
        // The source page is left at its defaults; only the destination and the mapping pages get
        // pictures.
        Next(*wizard);
        Choose(wizard->CurrentPage(), "cbbDestSchema", QStringLiteral("shop"));
        Shot(folder, *wizard, QStringLiteral("wizard-schema-destination"));
        Next(*wizard);
        Shot(folder, *wizard, QStringLiteral("wizard-item-map"));
    }
}
