#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QList>
#include <QPair>
#include <QWidget>
#include <memory>

namespace Ui {
class TSqlForm;
}

class QsciScintilla;
class TDBObjectFactory;
class TDefinedValuesParser;
class TPanDBGrid;
class TSqlMruList;
class TSqlResultModel;
class TSqlRunner;
class TTextViewerForm;
struct TSqlRunResult;

// The target's SQL window: an editor, and below it either the rows of the
// last query (fetched as the grid scrolls) or the information panel with
// affected totals and errors. Statements run on a session of the window's
// own, off the window thread; "Stop Execute" asks the server to stop them.
class TSqlForm : public QWidget
{
    Q_OBJECT
public:
    explicit TSqlForm(QWidget *parent = nullptr);
    ~TSqlForm() override;

    // The target whose settings the window's session logs on with, and
    // whose dialect decides which queries can be counted.
    void Bind(TDBObjectFactory &factory);
    void SetSqlText(const QString &text);
    QString SqlText() const;
    // Loads a file into the editor and adds it to the recent SQL files.
    void LoadFromFile(const QString &fileName);
    bool SaveToFile(const QString &fileName);

    // The "Run" action: the selected text, or the whole text.
    void RunSql();
    bool IsRunning() const { return FRunning; }
    // The "Stop Execute" action.
    void StopExecute();
    // A window of its own in a centred modal dialog that runs the text at
    // once (the destination page's "View").
    static void ShowModalAndRun(QWidget *owner, TDBObjectFactory &factory, const QString &sql);

    // The value of a substitution that no DEFINE gave: asked for.
    static QString PromptMacroValue(QWidget *parent, const QString &name);

    TPanDBGrid *Grid() const;
    TSqlResultModel *ResultModel() const { return FModel; }
    QsciScintilla *Editor() const;
    // The information panel's lines and whether each is red.
    QString InfoText() const;
    QList<QPair<QString, bool>> InfoLines() const;
    bool GridShown() const;
    QString StatusText() const;
    TTextViewerForm *TextViewer() const { return FTextViewer.get(); }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void OpenSqlFile();
    void SaveSql();
    void Clear();
    void ShowInfo();
    void ShowGrid();
    void AddInfo(const QString &text, const QColor &color = Qt::black);
    void SetFirstInfoLine(const QString &text);
    void RenderInfo();
    void SetRunning(bool running);
    void Finished(const TSqlRunResult &result);
    void ViewValue(int row, int column);
    void UpdateActions();

    std::unique_ptr<Ui::TSqlForm> FUi;
    TDBObjectFactory *FFactory = nullptr;
    TSqlResultModel *FModel;  // a child of this window
    std::unique_ptr<TDefinedValuesParser> FParser;
    std::unique_ptr<TSqlMruList> FMruList;
    std::unique_ptr<TTextViewerForm> FTextViewer;
    std::unique_ptr<TSqlRunner> FRunner;
    QList<QPair<QString, QColor>> FInfo;
    bool FRunning = false;
    bool FCounting = false;
    qint64 FAffected = 0;
};
