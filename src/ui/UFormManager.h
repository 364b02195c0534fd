#pragma once

#include <QString>
#include <memory>

class QMdiArea;
class QTabBar;
class QWidget;
class TMDIPager;
class TMongoQueryForm;
class TSqlForm;

// What the main window asks of whoever keeps its child windows.
class TFormManager
{
public:
    virtual ~TFormManager() = default;
    virtual void ActivateForm(int index) = 0;
    virtual int FormCount() const = 0;
    virtual void CloseAllForms() = 0;
};

// Child windows in the main window's child area, one tab each. The pager is
// shared by the managers of one window (both sides' windows live in the same
// strip), so it is borrowed.
class TMDIFormManager : public TFormManager
{
public:
    TMDIFormManager(QWidget *owner, TMDIPager *pager) : FOwner(owner), FPager(pager) {}

    void ActivateForm(int index) override;
    int FormCount() const override;
    void CloseAllForms() override;

    TMDIPager *Pager() const { return FPager; }
    QWidget *Owner() const { return FOwner; }

private:
    QWidget *FOwner;
    TMDIPager *FPager;
};

// Adds what both conversion sides offer: the scheduled-task list and the
// application's log.
class TConvertFormManager : public TMDIFormManager
{
public:
    using TMDIFormManager::TMDIFormManager;

    void ShowTaskList();
    // The diagnostic log of this run in a modal viewer.
    void ShowLog();
};

// The MongoDB side's query windows.
class TMongoConvertFormManager : public TConvertFormManager
{
public:
    using TConvertFormManager::TConvertFormManager;

    void OpenQueryWindow(const QString &captionPrefix);
    void OpenQueryWindowAndRun(const QString &query, const QString &captionPrefix);

private:
    TMongoQueryForm *OpenQueryForm(const QString &caption);
};

// The target side's SQL windows.
class TDBConvertFormManager : public TConvertFormManager
{
public:
    using TConvertFormManager::TConvertFormManager;

    void OpenQueryWindow(const QString &captionPrefix);
    void OpenQueryWindowAndRun(const QString &query, const QString &captionPrefix);
    void OpenSqlFile(const QString &fileName, const QString &captionPrefix);

private:
    // A new SQL window on the target; null when it could not be made.
    TSqlForm *OpenSqlForm(const QString &caption);
};

// The text shown by window actions whose windows come later.
QString NotAvailableYetText(const QString &what);
