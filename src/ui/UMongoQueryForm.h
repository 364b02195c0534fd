#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class TMongoQueryForm;
}

class QsciScintilla;
class TMongoObjectFactory;

// The MongoDB query window: a shell query text (db.c.find(...) with its
// chained calls, or a script for the server) and the documents it returns
// as indented JSON.
class TMongoQueryForm : public QWidget
{
    Q_OBJECT
public:
    explicit TMongoQueryForm(QWidget *parent = nullptr);
    ~TMongoQueryForm() override;

    void Bind(TMongoObjectFactory &factory);
    void SetQueryText(const QString &text);
    QString QueryText() const;
    void LoadFromFile(const QString &fileName);
    // The "Run" action on the whole text.
    void Run();
    // A window of its own in a centred modal dialog that runs the text at
    // once (the item map's "...").
    static void ShowModalAndRun(QWidget *owner, TMongoObjectFactory &factory, const QString &query);

    QString ResultText() const;
    QString StatusText() const;
    QsciScintilla *Editor() const;

private:
    void OpenQueryFile();
    void SaveQuery();

    std::unique_ptr<Ui::TMongoQueryForm> FUi;
    TMongoObjectFactory *FFactory = nullptr;
};
