#pragma once

#include <QDialog>

class QPlainTextEdit;

// Shows one long value whole: a text, or the hexadecimal digits of bytes.
class TTextViewerForm : public QDialog
{
    Q_OBJECT
public:
    explicit TTextViewerForm(QWidget *parent = nullptr);

    void SetText(const QString &text);
    // Upper-case hexadecimal digits, two per byte.
    void SetBytes(const QByteArray &bytes);
    QString Text() const;

private:
    QPlainTextEdit *FMemo;
};
