#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TSessionSaveDlg;
}

class QLineEdit;

// "Save Session": the session file to save to, a line that says which
// session, and "OK", "Save && Make Batch File" (shown only where batch files
// can be made) and "Cancel". Both saving buttons close the dialog only when
// the file name passes ValidateSessionFileName.
class TSessionSaveDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TSessionSaveDlg(QWidget *parent = nullptr);
    ~TSessionSaveDlg() override;

    void SetFileName(const QString &fileName);
    QString FileName() const;
    // "Description (*.ext)|*.ext" and the extension without its dot.
    void SetFilter(const QString &filter) { FFilter = filter; }
    void SetDefaultExt(const QString &ext) { FDefaultExt = ext; }
    void SetDescription(const QString &text);
    void SetBatchButtonVisible(bool visible);

    // Shows the dialog modally; true when it closed through a saving button.
    bool Execute();
    // Whether "Save && Make Batch File" closed it.
    bool MakeBatch() const { return FMakeBatch; }

    // Completes the edit's name (a bare name goes to the documents folder
    // "Quillmere" with its blanks as "_", the default extension is added)
    // and checks that the file can be written; shows why not and focuses
    // the edit on failure.
    bool ValidateSessionFileName();

    QLineEdit *FileEdit() const;

private:
    void Choose(bool makeBatch);
    void Browse();
    bool Fail(const QString &message);

    std::unique_ptr<Ui::TSessionSaveDlg> FUi;
    QString FFilter;
    QString FDefaultExt;
    bool FOK = false;
    bool FMakeBatch = false;
};
