/*
 * Read-only dialog whose whole area is a monospaced plain-text editor: SetText shows text as is,
 * SetBytes shows bytes as upper-case hexadecimal digits, and Text returns what is shown.
 */
#include "ui/UTextViewerForm.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

TTextViewerForm::TTextViewerForm(QWidget *parent) : QDialog(parent), FMemo(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("TTextViewerForm"));
    setWindowTitle(QStringLiteral("Text"));
    resize(600, 400);
    FMemo->setObjectName(QStringLiteral("memText"));
    FMemo->setReadOnly(true);
    QFont font(QStringLiteral("Courier New"));
    // The style hint lets Qt fall back to another monospaced font when that family is missing.
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(13);
    FMemo->setFont(font);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FMemo);
}

void TTextViewerForm::SetText(const QString &text) { FMemo->setPlainText(text); }

// For example, bytes 0x0A and 0xFF show as "0AFF", with no separators.
void TTextViewerForm::SetBytes(const QByteArray &bytes) { FMemo->setPlainText(QString::fromLatin1(bytes.toHex().toUpper())); }

QString TTextViewerForm::Text() const { return FMemo->toPlainText(); }
