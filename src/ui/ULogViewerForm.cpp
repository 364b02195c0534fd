/*
 * A modal viewer of the in-memory diagnostic log. The constructor builds a read-only monospace
 * memo that does not wrap lines, with Refresh and Close buttons. LoadLog replaces the memo's text
 * with the whole log; the caller runs it before exec, and Refresh runs it again.
 */
#include "ui/ULogViewerForm.h"

#include "platform/ULog.h"
#include "platform/UMemoryLogAppender.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

TLogViewerForm::TLogViewerForm(QWidget *parent) : QDialog(parent), FMemo(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("TLogViewerForm"));
    setWindowTitle(QStringLiteral("Log"));
    resize(760, 480);
    FMemo->setObjectName(QStringLiteral("mmoLog"));
    FMemo->setReadOnly(true);
    FMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font(QStringLiteral("Courier New"));
    // The style hint lets Qt pick another fixed-width font when the named one is not installed.
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(13);
    FMemo->setFont(font);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FMemo);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *refresh = buttons->addButton(QStringLiteral("Refresh"), QDialogButtonBox::ActionRole);
    refresh->setObjectName(QStringLiteral("btnRefresh"));
    buttons->addButton(QDialogButtonBox::Close)->setObjectName(QStringLiteral("btnClose"));
    connect(refresh, &QPushButton::clicked, this, &TLogViewerForm::LoadLog);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void TLogViewerForm::LoadLog()
{
    FMemo->setPlainText(DiagnosticMemoryLog().GetText());
    // Scrolling to the end after the text is set brings the newest entries into view.
    FMemo->verticalScrollBar()->setValue(FMemo->verticalScrollBar()->maximum());
}

QString TLogViewerForm::Text() const { return FMemo->toPlainText(); }
