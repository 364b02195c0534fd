#pragma once

#include <QDialog>
#include <QList>
#include <functional>
#include <memory>

namespace Ui {
class TStartTaskDlg;
}

class QAction;
class QToolButton;

// The kinds of conversion, in the order the windows list them.
enum class TConvertKind { CollectionToTable, QueryToTable, CollectionsToTables, CollectionsToTable };
constexpr int kConvertKindCount = 4;

// The settings key of the recent session files of a kind.
QString RecentSessionsKey(TConvertKind kind);

// Whether the start dialog opens by itself after logon. Read once from the
// "NotShowLaunch" value (a missing or unreadable value means yes).
bool ShowLaunchDialog();
// Reads the flag again from the stored value (at start-up).
void ReadShowLaunchDialog();
// Sets the flag and writes "NotShowLaunch" at once ("-1" or "0").
void SetShowLaunchDialog(bool show);

// "Start a task": the four wizards, the four kinds of saved session with
// their recent files, and "Do not show on start".
class TStartTaskDlg : public QDialog
{
    Q_OBJECT
public:
    // The four conversion actions and the four session actions (in
    // TConvertKind order); openSession opens a recent file of a kind.
    TStartTaskDlg(const QList<QAction *> &wizards, const QList<QAction *> &sessions,
                  std::function<void(TConvertKind, const QString &)> openSession, QWidget *parent = nullptr);
    ~TStartTaskDlg() override;

    QToolButton *SessionButton(TConvertKind kind) const { return FSessionButtons[static_cast<int>(kind)]; }

private:
    // Closes the dialog, then runs the choice.
    void Choose(const std::function<void()> &choice);

    std::unique_ptr<Ui::TStartTaskDlg> FUi;
    QList<QToolButton *> FSessionButtons;
};
