#pragma once

#include <QDialog>

class QPlainTextEdit;

// The diagnostic log of this run (the in-memory log), filled when shown.
class TLogViewerForm : public QDialog
{
    Q_OBJECT
public:
    explicit TLogViewerForm(QWidget *parent = nullptr);

    // Reads the whole in-memory log into the memo and scrolls to its end.
    void LoadLog();
    QString Text() const;

private:
    QPlainTextEdit *FMemo;
};
