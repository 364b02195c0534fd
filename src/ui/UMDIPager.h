#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTabBar;
class QWidget;
class TTabRenameDlg;

// Keeps the tab strip over the child windows in step with them: one tab per
// child (matched by a tag both carry), the strip hidden while there is no
// child, a popup on the strip with "Close" and "Rename".
class TMDIPager : public QObject
{
    Q_OBJECT
public:
    TMDIPager(QMdiArea *area, QTabBar *strip, QWidget *owner);
    ~TMDIPager() override;

    using TFormMaker = std::function<QWidget *()>;
    // Creates the form, puts it maximised into the child area with a tab of
    // the caption and shows the strip. A form that cannot be created gives
    // the "System Error" box and no tab; the result is then null.
    QWidget *OpenChildForm(const TFormMaker &maker, const QString &caption);

    void ActivateForm(int index);
    int FormCount() const;
    // Closes every child, from the last to the first.
    void CloseAllForms();

    QTabBar *Strip() const { return FStrip; }
    QMenu *Popup() const { return FPopup; }
    TTabRenameDlg *RenameDialog() const { return FRenameDlg; }
    // The child window of a tab; null when there is none.
    QMdiSubWindow *ChildOfTab(int index) const;

private:
    void TabChanged(int index);
    void ContextPopup(const QPoint &pos);
    void CloseClick();
    void RenameClick();
    void ChildClosed(quint64 tag);
    int TabOfTag(quint64 tag) const;
    QMdiSubWindow *ChildOfTag(quint64 tag) const;
    void BringToFront(int index);

    QMdiArea *FArea;
    QTabBar *FStrip;
    QWidget *FOwner;
    QMenu *FPopup;
    TTabRenameDlg *FRenameDlg;
    int FPopupTab = -1;
    quint64 FNextTag = 1;
};
