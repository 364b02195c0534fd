/*
 * Builds the summary page of the one-table wizards. The generated summary form is placed in the
 * work panel, and its preview grid is either set up or removed. The row options are hidden.
 * ShowSummary fills the memo from the session's description.
 */
#include "ui/UPreviewSummaryDlg.h"

#include "session/UConvertSession.h"
#include "ui/ui_USummaryForm.h"

#include <QHeaderView>
#include <QVBoxLayout>

// This constructor always keeps the preview. The protected one lets the many-table page drop it.
TPreviewSummaryDlg::TPreviewSummaryDlg(QWidget *parent) : TPreviewSummaryDlg(true, parent) {}

TPreviewSummaryDlg::TPreviewSummaryDlg(bool withPreview, QWidget *parent)
    : TSummaryDlg(parent), FUi(std::make_unique<Ui::TSummaryForm>())
{
    // The layout is parented to the work panel and has no margins, so the form fills the panel.
    auto *work = new QVBoxLayout(WorkPanel());
    work->setContentsMargins(0, 0, 0, 0);
    auto *form = new QWidget(WorkPanel());
    FUi->setupUi(form);
    work->addWidget(form);
    if (withPreview) {
        QTableWidget *grid = FUi->grdPreview;
        // The preview starts as a 2 by 2 read-only grid with no row numbers. Its cells are 64
        // pixels wide and 16 pixels high.
        grid->setColumnCount(2);
        grid->setRowCount(2);
        grid->horizontalHeader()->setDefaultSectionSize(64);
        grid->verticalHeader()->setDefaultSectionSize(16);
        grid->verticalHeader()->hide();
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    } else {
        // Deleting the panel takes it, and the grid inside it, out of the form. After this,
        // grdPreview must not be used.
        delete FUi->pnlPreview;
    }
    FUi->edtConvertRows->hide();
    FUi->lblSkipRows->hide();
    FUi->edtSkipRows->hide();
}

TPreviewSummaryDlg::~TPreviewSummaryDlg() = default;

void TPreviewSummaryDlg::ShowSummary(TConvertSession &session)
{
    // Windows line ends are turned into "\n" before the text reaches the plain-text memo.
    FUi->memSummary->setPlainText(session.GetDescription().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}
