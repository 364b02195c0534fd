/*
 * Edits one task trigger through a stacked widget with one page per trigger kind. SetTrigger loads
 * the fields from a trigger and then lets SetKind pick the page; Trigger reads the current page
 * back into a new trigger, and IsComplete checks that result. Weekday and month checkboxes map to
 * bit masks, with bit 0 for the first box of each list. Every checkbox, both monthly radio buttons
 * and SetKind emit Changed, so the owner can check completeness again.
 */
#include "ui/UTriggerPanel.h"

#include "ui/ui_UTriggerPanel.h"

namespace {
// The panels of the stack, in this order.
enum { kOnce, kDaily, kWeekly, kMonthly, kNone };

// Both monthly kinds share one page; every other kind not listed, such as start at system startup,
// maps to kNone.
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

TTriggerPanel::TTriggerPanel(QWidget *parent) : QWidget(parent), FUi(std::make_unique<Ui::TTriggerPanel>())
{
    FUi->setupUi(this);
    const QTime now = QTime::currentTime();
    // The seconds are dropped from the current time.
    FUi->tmeStart->setTime(QTime(now.hour(), now.minute()));
    FUi->dteStart->setDate(QDate::currentDate());
    // The day-of-month spin starts at today's day.
    FUi->spnDay->setValue(QDate::currentDate().day());
    FWeekDays = {FUi->chkWeekSun, FUi->chkWeekMon, FUi->chkWeekTue, FUi->chkWeekWed,
                 FUi->chkWeekThu, FUi->chkWeekFri, FUi->chkWeekSat};
    FMonthWeekDays = {FUi->chkMonthWeekSun, FUi->chkMonthWeekMon, FUi->chkMonthWeekTue, FUi->chkMonthWeekWed,
                      FUi->chkMonthWeekThu, FUi->chkMonthWeekFri, FUi->chkMonthWeekSat};
    FMonths = {FUi->chkMonth1, FUi->chkMonth2, FUi->chkMonth3, FUi->chkMonth4,  FUi->chkMonth5,  FUi->chkMonth6,
               FUi->chkMonth7, FUi->chkMonth8, FUi->chkMonth9, FUi->chkMonth10, FUi->chkMonth11, FUi->chkMonth12};
    for (const QList<QCheckBox *> *boxes : {&FWeekDays, &FMonthWeekDays, &FMonths})
        for (QCheckBox *box : *boxes)
            connect(box, &QCheckBox::toggled, this, &TTriggerPanel::Changed);
    for (QRadioButton *radio : {FUi->rbDay, FUi->rbThe})
        connect(radio, &QRadioButton::toggled, this, &TTriggerPanel::Changed);
    // The day spin is usable only with "Day"; the week combo and the monthly weekday boxes only
    // with "The".
    const auto enableByWeek = [this] {
        FUi->spnDay->setEnabled(FUi->rbDay->isChecked());
        FUi->cbbWeek->setEnabled(FUi->rbThe->isChecked());
        for (QCheckBox *box : FMonthWeekDays)
            box->setEnabled(FUi->rbThe->isChecked());
    };
    connect(FUi->rbThe, &QRadioButton::toggled, this, enableByWeek);
    // Run once so the initial enabled states match the initial radio choice.
    enableByWeek();
    // Daily is shown first; SetKind emits Changed here, before the owner can have connected to it.
    SetKind(TTriggerKind::Daily);
}

TTriggerPanel::~TTriggerPanel() = default;

// For example, with the first and third boxes (Sunday and Tuesday) checked, bits 0 and 2 are set
// and the mask is 5.
int TTriggerPanel::Mask(const QList<QCheckBox *> &boxes)
{
    int mask = 0;
    for (int bit = 0; bit < boxes.size(); ++bit)
        if (boxes[bit]->isChecked())
            mask |= 1 << bit;
    return mask;
}

// Bits beyond the list's size are ignored.
void TTriggerPanel::SetMask(const QList<QCheckBox *> &boxes, int mask)
{
    for (int bit = 0; bit < boxes.size(); ++bit)
        boxes[bit]->setChecked(mask & (1 << bit));
}

void TTriggerPanel::SetKind(TTriggerKind kind)
{
    FKind = kind;
    const int panel = PanelOf(kind);
    FUi->pgcTrigger->setCurrentIndex(panel);
    // Only the kNone page hides the start time.
    FUi->lblStartTime->setVisible(panel != kNone);
    FUi->tmeStart->setVisible(panel != kNone);
    // Choosing a monthly kind sets the matching radio button, which Trigger reads back to tell the
    // two monthly kinds apart.
    if (kind == TTriggerKind::MonthlyDOW)
        FUi->rbThe->setChecked(true);
    else if (kind == TTriggerKind::MonthlyDate)
        FUi->rbDay->setChecked(true);
    emit Changed();
}

void TTriggerPanel::SetTrigger(const TTaskTrigger &t)
{
    FUi->tmeStart->setTime(t.StartTime);
    // An invalid begin date leaves the date shown.
    if (t.BeginDate.isValid())
        FUi->dteStart->setDate(t.BeginDate);
    SetMask(FWeekDays, t.WeekDays);
    // The trigger keeps one weekday mask, so it fills both the weekly and the monthly weekday
    // boxes.
    SetMask(FMonthWeekDays, t.WeekDays);
    SetMask(FMonths, t.Months);
    // Only the lowest day bit is shown; for example, MonthDays 0b1010 shows day 2.
    for (int bit = 0; bit < 31; ++bit)
        if (t.MonthDays & (1u << bit)) {
            FUi->spnDay->setValue(bit + 1);
            break;
        }
    // Week is clamped to 1..5 to fit the combo's indices 0..4; a Week of 0 selects the first
    // entry.
    FUi->cbbWeek->setCurrentIndex(qBound(1, t.Week, 5) - 1);
    // Called last, so that for a monthly kind its radio choice is set after the other fields.
    SetKind(t.Kind);
}

TTaskTrigger TTriggerPanel::Trigger() const
{
    // Fields not used by the chosen kind keep TTaskTrigger's defaults.
    TTaskTrigger t;
    t.Kind = FKind;
    if (PanelOf(FKind) == kMonthly)
        t.Kind = FUi->rbThe->isChecked() ? TTriggerKind::MonthlyDOW : TTriggerKind::MonthlyDate;
    t.StartTime = FUi->tmeStart->time();
    // Only a one-time trigger takes the date field; every other kind begins today.
    t.BeginDate = t.Kind == TTriggerKind::OneTimeOnly ? FUi->dteStart->date() : QDate::currentDate();
    switch (t.Kind) {
    case TTriggerKind::Weekly: t.WeekDays = Mask(FWeekDays); break;
    case TTriggerKind::MonthlyDate:
        // For example, day 15 sets bit 14.
        t.MonthDays = 1u << (FUi->spnDay->value() - 1);
        t.Months = Mask(FMonths);
        break;
    case TTriggerKind::MonthlyDOW:
        t.Week = FUi->cbbWeek->currentIndex() + 1;
        t.WeekDays = Mask(FMonthWeekDays);
        t.Months = Mask(FMonths);
        break;
    default: break;
    }
    return t;
}

bool TTriggerPanel::IsComplete() const
{
    // A monthly trigger by date needs no check on its day, since the spin always holds one.
    const TTaskTrigger t = Trigger();
    switch (t.Kind) {
    case TTriggerKind::Weekly: return t.WeekDays != 0;
    case TTriggerKind::MonthlyDate: return t.Months != 0;
    case TTriggerKind::MonthlyDOW: return t.Months != 0 && t.WeekDays != 0;
    default: return true;
    }
}
