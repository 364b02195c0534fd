#pragma once

#include "batch/UTaskScheduler.h"

#include <QList>
#include <QWidget>
#include <memory>

namespace Ui {
class TTriggerPanel;
}

class QCheckBox;

// The details of one trigger kind, as the task wizard and the task
// properties show them: the start time, and the date ("One time only"), the
// weekdays ("Weekly") or the day or "The" week and weekdays with the months
// ("Monthly").
class TTriggerPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TTriggerPanel(QWidget *parent = nullptr);
    ~TTriggerPanel() override;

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
    static int Mask(const QList<QCheckBox *> &boxes);
    static void SetMask(const QList<QCheckBox *> &boxes, int mask);

    std::unique_ptr<Ui::TTriggerPanel> FUi;
    TTriggerKind FKind = TTriggerKind::Daily;
    // Sunday first, as the trigger keeps the days; January first.
    QList<QCheckBox *> FWeekDays;
    QList<QCheckBox *> FMonthWeekDays;
    QList<QCheckBox *> FMonths;
};
