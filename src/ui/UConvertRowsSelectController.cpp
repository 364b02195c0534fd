/*
 * Binds the "Convert Rows" part of a wizard page to its row selection options. InitUI must run
 * first: it finds the package's combo and spin boxes, builds a view, and connects every control
 * change to that view's DoChange. SaveViewToOptions and LoadOptionsToView then copy between those
 * controls and the session's TConvertRowsSelectOptions. Both return early when the package or the
 * options are missing. The count and skip spin boxes are shown only for "Part", both when the
 * combo changes and when options are loaded.
 */
#include "ui/UConvertRowsSelectController.h"

#include "session/UConvertRowsSelectOptions.h"
#include "ui/UDataConvertView.h"
#include "ui/USummaryRunUIPackages.h"

#include <QComboBox>
#include <QLabel>
#include <QSpinBox>

namespace {
// The callers check Options() for null first; this dereferences the cast result without a check.
TConvertRowsSelectOptions &RowsOptions(TDataConvertModel *options)
{
    return *CastPart<TConvertRowsSelectOptions>(options, "TDataConvertModel", "TConvertRowsSelectOptions");
}
} // namespace

void TConvertRowsSelectController::InitUI()
{
    // When the package cast gives null, no view is built, and the other methods return early on
    // the null FPackage.
    FPackage = CastPart<TConvertRowsSelectUIPackage>(UIPackage(), "TPartUIPackage", "TConvertRowsSelectUIPackage");
    if (!FPackage)
        return;
    auto view = std::make_unique<TDataConvertView>();
    TDataConvertView *v = view.get();
    QComboBox *mode = FPackage->cbbConvertRows;
    mode->setCurrentIndex(mode->findText(QStringLiteral("All")));
    // A new part starts on "All", so the count and skip controls start hidden.
    ShowPartControls(false);
    // A minimum of 0 keeps both counts from going negative.
    for (QSpinBox *spin : {FPackage->edtConvertRows, FPackage->edtSkipRows})
        spin->setMinimum(0);
    v->RegisterEvent(mode, QStringLiteral("OnChange"));
    v->RegisterEvent(FPackage->edtConvertRows, QStringLiteral("OnChange"));
    v->RegisterEvent(FPackage->edtSkipRows, QStringLiteral("OnChange"));
    // Only the exact text "Part" shows the count and skip controls; any other choice hides them.
    QObject::connect(mode, &QComboBox::currentTextChanged, v, [this, v](const QString &text) {
        ShowPartControls(text == QLatin1String("Part"));
        v->DoChange();
    });
    QObject::connect(FPackage->edtConvertRows, &QSpinBox::valueChanged, v, [v] { v->DoChange(); });
    QObject::connect(FPackage->edtSkipRows, &QSpinBox::valueChanged, v, [v] { v->DoChange(); });
    SetView(std::move(view));
}

void TConvertRowsSelectController::ShowPartControls(bool show)
{
    FPackage->edtConvertRows->setVisible(show);
    FPackage->edtSkipRows->setVisible(show);
    FPackage->lblSkipRows->setVisible(show);
}

void TConvertRowsSelectController::SaveViewToOptions()
{
    if (!FPackage || !Options())
        return;
    TConvertRowsSelectOptions &options = RowsOptions(Options());
    options.LoadRowsType = FPackage->cbbConvertRows->currentText();
    // The count is kept only for a mode other than "All". For example, "Part" with 50 in the spin
    // box saves 50, while "All" saves 0 whatever the box shows.
    options.LoadRows = options.LoadRowsType != QLatin1String("All") ? FPackage->edtConvertRows->value() : 0;
    // The skip count is saved in every mode, even while its control is hidden.
    options.SkipRows = FPackage->edtSkipRows->value();
}

void TConvertRowsSelectController::LoadOptionsToView()
{
    if (!FPackage || !Options())
        return;
    const TConvertRowsSelectOptions &options = RowsOptions(Options());
    // The setters below fire the signals that InitUI connected to DoChange; they run while this
    // guard on the view is alive.
    TViewEventsOff off(View());
    // A file written by hand may say "part": the same choice.
    const int index = FPackage->cbbConvertRows->findText(options.LoadRowsType, Qt::MatchFixedString);
    // A type with no matching entry (index -1) leaves the combo's current choice unchanged.
    if (index >= 0)
        FPackage->cbbConvertRows->setCurrentIndex(index);
    // Visibility follows the loaded options' IsPart rather than the combo's text.
    ShowPartControls(options.IsPart());
    FPackage->edtConvertRows->setValue(options.LoadRows);
    FPackage->edtSkipRows->setValue(options.SkipRows);
}
