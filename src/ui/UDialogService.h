#pragma once

#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

// Every message box, question, input box, file dialog and opened link of the
// window application goes through this service, so a test can answer them
// without a person (and without a browser). Modal windows of our own stay
// real dialogs.
enum class TDialogKind { Information, Warning, Error, Confirm, Input, OpenFile, OpenUrl, Question, SaveFile };

struct TDialogRequest
{
    TDialogKind Kind = TDialogKind::Information;
    QString Caption;
    QString Text;
    // Input: the starting text; OpenFile: the filter ("Text (*.x)|*.x").
    QString Value;
    QWidget *Parent = nullptr;
};

struct TDialogAnswer
{
    bool Accepted = false;
    QString Value;  // Input: the typed text; OpenFile: the chosen file
};

class TDialogService
{
public:
    using TAnswerer = std::function<TDialogAnswer(const TDialogRequest &)>;

    // Installs the answerer for tests; an empty one restores the real dialogs.
    static void SetAnswerer(TAnswerer answerer);

    static void Information(QWidget *parent, const QString &text, const QString &caption = QString());
    static void Warning(QWidget *parent, const QString &text, const QString &caption = QString());
    static void Error(QWidget *parent, const QString &text, const QString &caption = QString());
    // OK and Cancel; true on OK.
    static bool Confirm(QWidget *parent, const QString &text, const QString &caption = QString());
    // Yes and No; true on Yes.
    static bool Question(QWidget *parent, const QString &text, const QString &caption = QString());
    // Accepted with the typed text, or not accepted when cancelled.
    static TDialogAnswer Input(QWidget *parent, const QString &caption, const QString &label,
                               const QString &value = QString());
    // filter: "Description (*.ext)|*.ext"; a name typed without extension
    // gets "." + defaultExtension. Empty when cancelled.
    static QString OpenFile(QWidget *parent, const QString &filter, const QString &defaultExtension);
    // The file to save to, starting at fileName; empty when cancelled.
    static QString SaveFile(QWidget *parent, const QString &fileName, const QString &filter,
                            const QString &defaultExtension);
    // Opens a file or web address with the system's viewer.
    static void OpenUrl(const QUrl &url);
    // Opens a text file (a batch file, say) for reading with the system's
    // viewer of its kind; never runs it.
    static void OpenTextFile(const QString &fileName);

    // The file name with the default extension added when it has none.
    static QString WithDefaultExtension(const QString &fileName, const QString &defaultExtension);
    // "Description (*.ext)|*.ext" in the form the file dialogs take.
    static QString QtFilter(const QString &filter);

private:
    static TDialogAnswer Ask(const TDialogRequest &request);
};
