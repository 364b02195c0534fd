#pragma once

#include "ui/UDataConvertController.h"
#include "ui/UDataConvertView.h"
#include "ui/UUIPackage.h"

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class TDateFormatMatcher;
class TDestOptions;
class TSourceOptions;

// The field-map grid and its two buttons.
class TFieldMapUIPackage : public TPartUIPackage
{
public:
    QString ClassName() const override { return QStringLiteral("TFieldMapUIPackage"); }
    void BindForm(QWidget *form) override;

    QTableWidget *grdFields = nullptr;
    QPushButton *btnSelectAll = nullptr;
    QPushButton *btnSelectNone = nullptr;
    QLabel *lblFieldsNote = nullptr;  // optional
};

// One row of the field map.
struct TFieldMapRow
{
    bool Include = true;
    QString SourceColumn;
    QString DestField;
    QString Format;
    QString NullIf;
    bool Flag = false;
};

// The grid: Include, source column, destination field (a drop-down of the
// destination's columns), format (editable) and NULLIF.
class TFieldMapView : public TDataConvertView
{
    Q_OBJECT
public:
    enum Column { colInclude, colSource, colDest, colFormat, colNullIf };

    explicit TFieldMapView(TFieldMapUIPackage &package);

    int RowCount() const;
    void SetSourceColumns(const QStringList &columns);
    void SetDestFields(const QStringList &fields);
    const QStringList &DestFields() const { return FDestFields; }
    void SetFormatChoices(const QStringList &choices);

    TFieldMapRow Row(int row) const;
    void SetRow(int row, const TFieldMapRow &value);
    // Selects the destination field by name (case ignored); false when it
    // is not listed.
    bool SelectDest(int row, const QString &name);
    void SelectDestAt(int row, int position);
    void SetFormat(int row, const QString &format);
    void SetChecked(int row, bool on);
    void CheckAll(bool on);
    void SelectRow(int row);

    // Runs when the user chose a destination field by hand.
    std::function<void(int row)> OnDestChosen;

    bool Validate() override;

private:
    QComboBox *DestCombo(int row) const;
    QComboBox *FormatCombo(int row) const;

    TFieldMapUIPackage &FPackage;
    QStringList FDestFields;
    QStringList FFormatChoices;
};

// The field map of one source and one destination: fills the grid, matches
// columns automatically, proposes formats, and saves the choice into the
// source's selected columns and the destination's fields.
class TFieldMapController : public TDataConvertController
{
public:
    TFieldMapController();
    ~TFieldMapController() override;

    QString ClassName() const override { return QStringLiteral("TFieldMapController"); }
    void SetItemOptions(TSourceOptions *source, TDestOptions *dest) override;
    void InitUI() override;
    void LoadOptionsToView() override;
    void SaveViewToOptions() override;
    bool Validate() override;
    void SourceChanged() override;
    void DestChanged() override;

    virtual QString SuggestRowFormat(int row, const QString &destField);
    virtual void FillSourceColumns();
    virtual void FillDestFields();
    virtual void SetDestOptions(TDestOptions *dest);
    // The destination's update key, when it has one.
    virtual QString UpdateKey() const { return QString(); }

    void AutoMatchFields();
    // The format column offers the matcher's formats; without any it hides.
    void RefreshFormatChoices();
    // The map as the item map keeps it per item, and back (through the
    // options, the one home of that text).
    QString FieldMapText();
    void SetFieldMapText(const QString &text);
    TFieldMapView &FieldMapView() const { return static_cast<TFieldMapView &>(*View()); }
    TSourceOptions *Source() const { return FSource; }
    TDestOptions *Dest() const { return FDest; }

protected:
    TDateFormatMatcher *Matcher() const { return FMatcher.get(); }
    void SetMatcher(std::unique_ptr<TDateFormatMatcher> matcher);

private:
    TSourceOptions *FSource = nullptr;
    TDestOptions *FDest = nullptr;
    std::unique_ptr<TDateFormatMatcher> FMatcher;
};

// The field map of a table destination: the table's columns, the table's
// date-format matcher, and its update key.
class TTableFieldMapController : public TFieldMapController
{
public:
    QString ClassName() const override { return QStringLiteral("TTableFieldMapController"); }
    void FillDestFields() override;
    void SetDestOptions(TDestOptions *dest) override;
    QString UpdateKey() const override;
};

// Every full stop, colon, backslash and slash replaced by "_".
QString SanitizeColumnName(const QString &name);
