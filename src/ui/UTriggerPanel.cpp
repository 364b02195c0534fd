#include "ui/UTriggerPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {
// The panels of the stack, in this order.
enum { kOnce, kDaily, kWeekly, kMonthly, kNone };

int PanelOf(TTriggerKind kind)
{
    switch (kind) {
    case TTriggerKind::OneTimeOnly: return kOnce;
    case TTriggerKind::Daily: return kDaily;
    case TTriggerKind::Weekly: return kWeekly;
    case TTriggerKind::MonthlyDate:
    case TTriggerKind::MonthlyDOW: return kMonthly;
    default: return kNone;
    }
}
} // namespace

TTriggerPanel::TTriggerPanel(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *timeRow = new QHBoxLayout;
    auto *timeLabel = new QLabel(QStringLiteral("Start time:"), this);
    FTime = new QTimeEdit(QTime(QTime::currentTime().hour(), QTime::currentTime().minute()), this);
    FTime->setObjectName(QStringLiteral("tmeStart"));
    FTime->setDisplayFormat(QStringLiteral("HH:mm"));
    timeLabel->setBuddy(FTime);
    timeRow->addWidget(timeLabel);
    timeRow->addWidget(FTime);
    timeRow->addStretch();
    layout->addLayout(timeRow);

    FPanels = new QStackedWidget(this);
    FPanels->setObjectName(QStringLiteral("pgcTrigger"));
    layout->addWidget(FPanels);

    auto *once = new QWidget(FPanels);
    once->setObjectName(QStringLiteral("pnlOnce"));
    auto *onceLayout = new QFormLayout(once);
    FDate = new QDateEdit(QDate::currentDate(), once);
    FDate->setObjectName(QStringLiteral("dteStart"));
    FDate->setCalendarPopup(true);
    FDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    onceLayout->addRow(QStringLiteral("Start date:"), FDate);
    FPanels->addWidget(once);

    auto *daily = new QWidget(FPanels);
    daily->setObjectName(QStringLiteral("pnlDaily"));
    auto *dailyLayout = new QVBoxLayout(daily);
    dailyLayout->addWidget(new QLabel(QStringLiteral("Every day at the start time."), daily));
    dailyLayout->addStretch();
    FPanels->addWidget(daily);

    auto *weekly = new QWidget(FPanels);
    weekly->setObjectName(QStringLiteral("pnlWeekly"));
    auto *weeklyLayout = new QVBoxLayout(weekly);
    weeklyLayout->addWidget(new QLabel(QStringLiteral("Every week on:"), weekly));
    weeklyLayout->addWidget(NewWeekDays(FWeekDays, "chkWeek"));
    weeklyLayout->addStretch();
    FPanels->addWidget(weekly);

    auto *monthly = new QWidget(FPanels);
    monthly->setObjectName(QStringLiteral("pnlMonthly"));
    auto *monthlyLayout = new QGridLayout(monthly);
    FByDay = new QRadioButton(QStringLiteral("&Day"), monthly);
    FByDay->setObjectName(QStringLiteral("rbDay"));
    FByDay->setChecked(true);
    FDay = new QSpinBox(monthly);
    FDay->setObjectName(QStringLiteral("spnDay"));
    FDay->setRange(1, 31);
    FDay->setValue(QDate::currentDate().day());
    FByWeek = new QRadioButton(QStringLiteral("&The"), monthly);
    FByWeek->setObjectName(QStringLiteral("rbThe"));
    FWeek = new QComboBox(monthly);
    FWeek->setObjectName(QStringLiteral("cbbWeek"));
    FWeek->addItems({QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third"), QStringLiteral("Fourth"),
                     QStringLiteral("Last")});
    monthlyLayout->addWidget(FByDay, 0, 0);
    monthlyLayout->addWidget(FDay, 0, 1);
    monthlyLayout->addWidget(FByWeek, 1, 0);
    monthlyLayout->addWidget(FWeek, 1, 1);
    monthlyLayout->addWidget(NewWeekDays(FMonthWeekDays, "chkMonthWeek"), 2, 0, 1, 3);
    auto *months = new QGroupBox(QStringLiteral("Of the months:"), monthly);
    auto *monthsLayout = new QGridLayout(months);
    for (int m = 0; m < 12; ++m) {
        auto *box = new QCheckBox(QLocale::c().monthName(m + 1, QLocale::ShortFormat), months);
        box->setObjectName(QStringLiteral("chkMonth%1").arg(m + 1));
        box->setChecked(true);
        monthsLayout->addWidget(box, m / 6, m % 6);
        FMonths << box;
        connect(box, &QCheckBox::toggled, this, &TTriggerPanel::Changed);
    }
    monthlyLayout->addWidget(months, 3, 0, 1, 3);
    monthlyLayout->setColumnStretch(2, 1);
    FPanels->addWidget(monthly);

    auto *none = new QWidget(FPanels);
    none->setObjectName(QStringLiteral("pnlNone"));
    FPanels->addWidget(none);

    for (QRadioButton *radio : {FByDay, FByWeek})
        connect(radio, &QRadioButton::toggled, this, &TTriggerPanel::Changed);
    const auto enableByWeek = [this] {
        FDay->setEnabled(FByDay->isChecked());
        FWeek->setEnabled(FByWeek->isChecked());
        for (QCheckBox *box : FMonthWeekDays)
            box->setEnabled(FByWeek->isChecked());
    };
    connect(FByWeek, &QRadioButton::toggled, this, enableByWeek);
    enableByWeek();
    SetKind(TTriggerKind::Daily);
}

QWidget *TTriggerPanel::NewWeekDays(QList<QCheckBox *> &boxes, const char *prefix)
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Sunday is bit 0, as the trigger keeps the days.
    for (int bit = 0; bit < 7; ++bit) {
        const int day = bit == 0 ? 7 : bit;
        auto *box = new QCheckBox(QLocale::c().dayName(day, QLocale::ShortFormat), row);
        box->setObjectName(QLatin1String(prefix) + QLocale::c().dayName(day, QLocale::ShortFormat));
        layout->addWidget(box);
        boxes << box;
        connect(box, &QCheckBox::toggled, this, &TTriggerPanel::Changed);
    }
    layout->addStretch();
    return row;
}

int TTriggerPanel::Mask(const QList<QCheckBox *> &boxes)
{
    int mask = 0;
    for (int bit = 0; bit < boxes.size(); ++bit)
        if (boxes[bit]->isChecked())
            mask |= 1 << bit;
    return mask;
}

void TTriggerPanel::SetMask(const QList<QCheckBox *> &boxes, int mask)
{
    for (int bit = 0; bit < boxes.size(); ++bit)
        boxes[bit]->setChecked(mask & (1 << bit));
}

void TTriggerPanel::SetKind(TTriggerKind kind)
{
    FKind = kind;
    const int panel = PanelOf(kind);
    FPanels->setCurrentIndex(panel);
    FTime->setVisible(panel != kNone);
    if (kind == TTriggerKind::MonthlyDOW)
        FByWeek->setChecked(true);
    else if (kind == TTriggerKind::MonthlyDate)
        FByDay->setChecked(true);
    emit Changed();
}

void TTriggerPanel::SetTrigger(const TTaskTrigger &t)
{
    FTime->setTime(t.StartTime);
    if (t.BeginDate.isValid())
        FDate->setDate(t.BeginDate);
    SetMask(FWeekDays, t.WeekDays);
    SetMask(FMonthWeekDays, t.WeekDays);
    SetMask(FMonths, t.Months);
    for (int bit = 0; bit < 31; ++bit)
        if (t.MonthDays & (1u << bit)) {
            FDay->setValue(bit + 1);
            break;
        }
    FWeek->setCurrentIndex(qBound(1, t.Week, 5) - 1);
    SetKind(t.Kind);
}

TTaskTrigger TTriggerPanel::Trigger() const
{
    TTaskTrigger t;
    t.Kind = FKind;
    if (PanelOf(FKind) == kMonthly)
        t.Kind = FByWeek->isChecked() ? TTriggerKind::MonthlyDOW : TTriggerKind::MonthlyDate;
    t.StartTime = FTime->time();
    t.BeginDate = t.Kind == TTriggerKind::OneTimeOnly ? FDate->date() : QDate::currentDate();
    switch (t.Kind) {
    case TTriggerKind::Weekly: t.WeekDays = Mask(FWeekDays); break;
    case TTriggerKind::MonthlyDate:
        t.MonthDays = 1u << (FDay->value() - 1);
        t.Months = Mask(FMonths);
        break;
    case TTriggerKind::MonthlyDOW:
        t.Week = FWeek->currentIndex() + 1;
        t.WeekDays = Mask(FMonthWeekDays);
        t.Months = Mask(FMonths);
        break;
    default: break;
    }
    return t;
}

bool TTriggerPanel::IsComplete() const
{
    const TTaskTrigger t = Trigger();
    switch (t.Kind) {
    case TTriggerKind::Weekly: return t.WeekDays != 0;
    case TTriggerKind::MonthlyDate: return t.Months != 0;
    case TTriggerKind::MonthlyDOW: return t.Months != 0 && t.WeekDays != 0;
    default: return true;
    }
}
