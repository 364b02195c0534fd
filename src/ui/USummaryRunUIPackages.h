#pragma once

#include "ui/UUIPackage.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QToolButton;

// The controls of the summary and run pages, found by their component
// names.

// Rows to convert: "All" or "Part", how many and how many to skip.
class TConvertRowsSelectUIPackage : public TPartUIPackage
{
public:
    QString ClassName() const override { return QStringLiteral("TConvertRowsSelectUIPackage"); }
    void BindForm(QWidget *form) override;

    QComboBox *cbbConvertRows = nullptr;
    QSpinBox *edtConvertRows = nullptr;
    QSpinBox *edtSkipRows = nullptr;
    QLabel *lblSkipRows = nullptr;
};

// Errors to allow and the log file (with its browse button when the page has one).
class TConvertMiscUIPackage : public TPartUIPackage
{
public:
    QString ClassName() const override { return QStringLiteral("TConvertMiscUIPackage"); }
    void BindForm(QWidget *form) override;

    QSpinBox *edtErrorsToAllow = nullptr;
    QLineEdit *edtLogFile = nullptr;
    QToolButton *btnLogFile = nullptr;
};

class TGridPreviewUIPackage : public TPartUIPackage
{
public:
    QString ClassName() const override { return QStringLiteral("TGridPreviewUIPackage"); }
    void BindForm(QWidget *form) override;

    QTableWidget *grdPreview = nullptr;
};

// The progress of one item and the run's output.
class TOutputUIPackage : public TPartUIPackage
{
public:
    QString ClassName() const override { return QStringLiteral("TOutputUIPackage"); }
    void BindForm(QWidget *form) override;

    QProgressBar *pbConvert = nullptr;
    QLabel *lblMessage = nullptr;
    QLabel *lblNotify = nullptr;
    QLabel *lblPercent = nullptr;
    QPlainTextEdit *memOutput = nullptr;
};

class TConvertExecuteUIPackage : public TOutputUIPackage
{
public:
    QString ClassName() const override { return QStringLiteral("TConvertExecuteUIPackage"); }
    void BindForm(QWidget *form) override;

    QPushButton *btnView = nullptr;
};

// The progress over the items of a many-item run.
class TProgressBatchOutputUIPackage : public TPartUIPackage
{
public:
    QString ClassName() const override { return QStringLiteral("TProgressBatchOutputUIPackage"); }
    void BindForm(QWidget *form) override;

    QProgressBar *pbBatch = nullptr;
    QLabel *lblBatchMessage = nullptr;
    QLabel *lblBatchNotify = nullptr;
    QLabel *lblBatchPercent = nullptr;
};

class TNItemConvertExecuteUIPackage : public TConvertExecuteUIPackage
{
public:
    QString ClassName() const override { return QStringLiteral("TNItemConvertExecuteUIPackage"); }
    void BindForm(QWidget *form) override;

    TProgressBatchOutputUIPackage Batch;
};
