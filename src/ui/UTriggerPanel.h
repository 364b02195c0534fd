#pragma once

#include "batch/UTaskScheduler.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTimeEdit;

// The details of one trigger kind, as the task wizard and the task
// properties show them: the start time, and the date ("One time only"), the
// weekdays ("Weekly") or the day or "The" week and weekdays with the months
// ("Monthly").
class TTriggerPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TTriggerPanel(QWidget *parent = nullptr);

    // Shows the details of the trigger's kind, filled from it.
    void SetTrigger(const TTaskTrigger &trigger);
    // Shows the panel of a kind, keeping what is entered; either monthly
    // kind shows the monthly panel.
    void SetKind(TTriggerKind kind);
    // The trigger as entered; "Monthly" by days or by "The" week as chosen.
    TTaskTrigger Trigger() const;
    // Weekly: at least one weekday; monthly: at least one month (and one
    // weekday with "The").
    bool IsComplete() const;

signals:
    void Changed();

private:
    QWidget *NewWeekDays(QList<QCheckBox *> &boxes, const char *prefix);
    static int Mask(const QList<QCheckBox *> &boxes);
    static void SetMask(const QList<QCheckBox *> &boxes, int mask);

    TTriggerKind FKind = TTriggerKind::Daily;
    QTimeEdit *FTime = nullptr;
    QStackedWidget *FPanels = nullptr;
    QDateEdit *FDate = nullptr;
    QList<QCheckBox *> FWeekDays;
    QRadioButton *FByDay = nullptr;
    QRadioButton *FByWeek = nullptr;
    QSpinBox *FDay = nullptr;
    QComboBox *FWeek = nullptr;
    QList<QCheckBox *> FMonthWeekDays;
    QList<QCheckBox *> FMonths;
};
