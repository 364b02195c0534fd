/*
 * Binds each UI package's control pointers to the widgets of a form, looking them up by object
 * name together with a component type name. Every BindForm first runs its base class's, so a
 * derived package also fills the fields it inherits: the execute package adds the View button to
 * the output controls, and the many-item package then binds its Batch member to the same form.
 * Controls found with FindOptionalControl, such as the log-file browse button, may stay null when
 * the form lacks them.
 */
#include "ui/USummaryRunUIPackages.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>

void TConvertRowsSelectUIPackage::BindForm(QWidget *form)
{
    TPartUIPackage::BindForm(form);
    cbbConvertRows = FindControl<QComboBox>(form, QStringLiteral("cbbConvertRows"), "TComboBox");
    edtConvertRows = FindControl<QSpinBox>(form, QStringLiteral("edtConvertRows"), "TSpinEdit");
    edtSkipRows = FindControl<QSpinBox>(form, QStringLiteral("edtSkipRows"), "TSpinEdit");
    lblSkipRows = FindControl<QLabel>(form, QStringLiteral("lblSkipRows"), "TLabel");
}

void TConvertMiscUIPackage::BindForm(QWidget *form)
{
    TPartUIPackage::BindForm(form);
    edtErrorsToAllow = FindControl<QSpinBox>(form, QStringLiteral("edtErrorsToAllow"), "TSpinEdit");
    edtLogFile = FindControl<QLineEdit>(form, QStringLiteral("edtLogFile"), "TFilenameEdit");
    btnLogFile = FindOptionalControl<QToolButton>(form, QStringLiteral("btnLogFile"), "TToolButton");
}

void TGridPreviewUIPackage::BindForm(QWidget *form)
{
    TPartUIPackage::BindForm(form);
    grdPreview = FindControl<QTableWidget>(form, QStringLiteral("grdPreview"), "TStringGrid");
}

void TOutputUIPackage::BindForm(QWidget *form)
{
    TPartUIPackage::BindForm(form);
    pbConvert = FindControl<QProgressBar>(form, QStringLiteral("pbConvert"), "TProgressBar");
    lblMessage = FindControl<QLabel>(form, QStringLiteral("lblMessage"), "TLabel");
    lblNotify = FindControl<QLabel>(form, QStringLiteral("lblNotify"), "TLabel");
    lblPercent = FindControl<QLabel>(form, QStringLiteral("lblPercent"), "TLabel");
    memOutput = FindControl<QPlainTextEdit>(form, QStringLiteral("memOutput"), "TMemo");
}

void TConvertExecuteUIPackage::BindForm(QWidget *form)
{
    TOutputUIPackage::BindForm(form);
    btnView = FindControl<QPushButton>(form, QStringLiteral("btnView"), "TButton");
}

void TProgressBatchOutputUIPackage::BindForm(QWidget *form)
{
    TPartUIPackage::BindForm(form);
    pbBatch = FindControl<QProgressBar>(form, QStringLiteral("pbBatch"), "TProgressBar");
    lblBatchMessage = FindControl<QLabel>(form, QStringLiteral("lblBatchMessage"), "TLabel");
    lblBatchNotify = FindControl<QLabel>(form, QStringLiteral("lblBatchNotify"), "TLabel");
    lblBatchPercent = FindControl<QLabel>(form, QStringLiteral("lblBatchPercent"), "TLabel");
}

void TNItemConvertExecuteUIPackage::BindForm(QWidget *form)
{
    TConvertExecuteUIPackage::BindForm(form);
    // Batch is a member, not a base, so its controls are bound here on the same form.
    Batch.BindForm(form);
}
