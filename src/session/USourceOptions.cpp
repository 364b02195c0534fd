/*
 * Keeps one source item's column choice as positions plus names, samples the source through a
 * lazily created reader, and hands a run either that reader or a column selector over it.
 * PrepareConvert drives the order: sample (which refreshes OriginColumns and SampleRows),
 * reconcile the saved selection with the fresh columns, fall back to all columns, then configure
 * the reader. Save and Load keep the selection in the ini section next to the concrete class's
 * keys.
 */
#include "session/USourceOptions.h"

#include "engine/UDataReader.h"
#include "platform/ULog.h"
#include "session/UMyIniFile.h"
#include "engine/UPartColumnDataReaderAdapter.h"
#include "platform/UExceptions.h"
#include "platform/UStringListUtil.h"

#include <algorithm>

namespace {

// Closes the reader when sampling fails half-way; the error goes on.
class CloseOnFailure
{
public:
    explicit CloseOnFailure(TDataReader *reader) : FReader(reader) {}
    // Acts only while a reader is still held, that is, when SampleSource leaves by an exception
    // before Dismiss; a failing Close is logged at debug level so the original exception keeps
    // going.
    ~CloseOnFailure()
    {
        if (!FReader)
            return;
        try {
            FReader->Close();
        } catch (const std::exception &e) {
            GetLogger().Debug(QStringLiteral("TSourceOptions.SampleSource Close: ") + ExceptionMessage(e));
        }
    }
    void Dismiss() { FReader = nullptr; }

private:
    TDataReader *FReader;
};

} // namespace

TSourceOptions::TSourceOptions() : FColumnSelector(std::make_unique<TPartColumnDataReaderAdapter>()) {}

// The column selector refers to the concrete reader: free it first.
TSourceOptions::~TSourceOptions()
{
    FColumnSelector.reset();
    FDataReader.reset();
}

void TSourceOptions::Save(const QString &fileName, const QString &section) const
{
    QStringList oneBased;
    // Stored one-based, so a missing column (-1) is written as 0: positions [0, 2, -1] save as
    // "1|3|0".
    for (const int position : SelectedColumns)
        oneBased << QString::number(position + 1);
    TIniFile ini(fileName);
    ini.WriteString(section, QStringLiteral("Columns"), oneBased.join(u'|'));
    QStringList names;
    for (const QString &name : SelectedColumnNamesList)
        names << StringListUtil::QuoteField(name, u"|");
    ini.WriteString(section, QStringLiteral("SelectedColumnNames"), names.join(u'|'));
    ini.WriteBool(section, QStringLiteral("MapColumns"), MapColumns);
}

void TSourceOptions::Load(const QString &fileName, const QString &section)
{
    const TMyIniFile ini(fileName);
    MapColumns = ini.ReadBool(section, QStringLiteral("MapColumns"), false);
    SelectedColumns.clear();
    const QString columns = ini.ReadString(section, QStringLiteral("Columns"), QString());
    for (const QString &position : columns.split(u'|', Qt::SkipEmptyParts)) {
        // One-based; 0 stands for a column that was not found when saved.
        bool ok = false;
        const int number = position.trimmed().toInt(&ok);
        // A non-number or negative entry is reported through RaiseBadValue with the whole key
        // text.
        if (!ok || number < 0)
            ini.RaiseBadValue(section, QStringLiteral("Columns"), columns,
                              QStringLiteral("a list of column numbers separated by \"|\""));
        // Back to zero-based: "1|3|0" loads as [0, 2, -1].
        SelectedColumns << number - 1;
    }
    const QString names = ini.ReadString(section, QStringLiteral("SelectedColumnNames"), QString());
    // Names were quoted on save so a name containing "|" survives the split.
    SelectedColumnNamesList = names.isEmpty() ? QStringList() : StringListUtil::SplitAndUnquoteFields(names, u'|', u"|");
}

bool TSourceOptions::IsSame(const TDataConvertModel &other) const
{
    // Any other model type compares unequal; OriginColumns and SampleRows are not compared.
    auto *o = dynamic_cast<const TSourceOptions *>(&other);
    return o && SelectedColumns == o->SelectedColumns && SelectedColumnNamesList == o->SelectedColumnNamesList &&
           MapColumns == o->MapColumns;
}

QString TSourceOptions::GetDescription() const
{
    return TDataConvertModel::GetDescription() + QStringLiteral("\r\nSource:") + GetSourceText();
}

TDataReader *TSourceOptions::DataReader()
{
    // Created once and kept; later calls and the column selector share the same reader.
    if (!FDataReader)
        FDataReader = CreateDataReader();
    return FDataReader.get();
}

TDataReader *TSourceOptions::GetDataReader()
{
    if (IsAllColumnsSelected())
        return DataReader();
    // Names rule when present: positions are rebuilt from them against the current OriginColumns,
    // and a name that is gone becomes -1.
    if (!SelectedColumnNamesList.isEmpty()) {
        SelectedColumns.clear();
        for (const QString &name : SelectedColumnNamesList)
            SelectedColumns << IndexOfColumn(name);
    }
    return FColumnSelector->GetReader(DataReader(), SelectedColumns);
}

QStringList TSourceOptions::GetSelectedColumnNames() const
{
    QStringList names;
    for (const int position : SelectedColumns)
        names << OriginColumns.value(position);
    return names;
}

void TSourceOptions::ValidateSelection()
{
    // Columns are remembered by name too: a document source can list its
    // fields in another order from one sample to the next, so when every
    // chosen name is still there its position is looked up again.
    if (CompareSelectionByName() && !SelectedColumnNamesList.isEmpty() && !OriginColumns.isEmpty()) {
        QList<int> byName;
        for (const QString &name : SelectedColumnNamesList) {
            const int position = IndexOfColumn(name);
            // Stops at the first name that is gone; byName then has fewer entries and the saved
            // positions stay.
            if (position < 0)
                break;
            byName << position;
        }
        if (byName.size() == SelectedColumnNamesList.size())
            SelectedColumns = byName;
    }
    // A -1 position is not beyond and survives; only positions at or past the column count clear
    // the selection.
    const bool beyond = std::any_of(SelectedColumns.begin(), SelectedColumns.end(),
                                    [this](int p) { return p >= OriginColumns.size(); });
    if (beyond)
        ClearSelection();
}

int TSourceOptions::IndexOfColumn(const QString &name) const
{
    for (int i = 0; i < OriginColumns.size(); ++i)
        if (OriginColumns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TSourceOptions::SampleSource()
{
    OriginColumns.clear();
    SampleRows.clear();
    ClearTableStruct();
    // Configuration comes before the reader is fetched and opened.
    ReconfigDataReader();
    TDataReader *reader = DataReader();
    reader->OpenFirst(kSampleRows);
    // The guard starts after OpenFirst, so a failure inside OpenFirst does not reach Close.
    CloseOnFailure closer(reader);
    const int total = reader->CalcTotalRows();
    const int columns = reader->ColumnCount();
    for (int i = 0; i < columns; ++i)
        OriginColumns << reader->ColumnName(i);
    // At most ten rows, and a total of 0 or less takes none; a total of 3 reads rows 0 to 2.
    const int rows = std::min(total, kSampleRows);
    for (int row = 0; row < rows; ++row) {
        // Row 0 is where OpenFirst left the reader; each later row first advances.
        if (row > 0)
            reader->Next();
        // A total that promised more rows than there are ends the sample.
        if (!reader->HasNext())
            break;
        QStringList values;
        values.reserve(columns);
        try {
            for (int i = 0; i < columns; ++i)
                values << reader->ColumnValue(i);
        } catch (const std::exception &e) {
            // A row that cannot be read tells nothing about the types; the
            // run sends it to the bad-row file. Anything else still fails.
            if (ExceptionCategory(e) != TErrorCategory::SourceRead)
                throw;
            // A skipped row still counts toward the limit, so fewer rows than the limit may be
            // kept.
            continue;
        }
        SampleRows << values;
    }
    // Dismissed before the normal Close so the reader is not closed twice and an error from this
    // Close reaches the caller.
    closer.Dismiss();
    reader->Close();
}

void TSourceOptions::PrepareConvert()
{
    BeforePrepare();
    SampleSource();
    ValidateSelection();
    // ValidateSelection may have emptied the selection; all columns is the fallback.
    if (SelectedColumns.isEmpty())
        SelectAllColumns();
    ApplySelectionToTableStruct();
    ConfigDataReader();
}

QList<QStringList> TSourceOptions::SelectedSampleRows() const
{
    // No selection means the rows as sampled, in source order.
    if (SelectedColumns.isEmpty())
        return SampleRows;
    QList<QStringList> rows;
    rows.reserve(SampleRows.size());
    for (const QStringList &row : SampleRows) {
        QStringList selected;
        selected.reserve(SelectedColumns.size());
        for (const int position : SelectedColumns)
            selected << row.value(position);
        rows << selected;
    }
    return rows;
}

void TSourceOptions::SelectAllColumns()
{
    SelectedColumns.clear();
    for (int i = 0; i < OriginColumns.size(); ++i)
        SelectedColumns << i;
    SelectedColumnNamesList = OriginColumns;
}

void TSourceOptions::ClearSelection()
{
    SelectedColumns.clear();
    SelectedColumnNamesList.clear();
}

void TSourceOptions::SelectColumn(int position, const QString &name)
{
    SelectedColumns << position;
    SelectedColumnNamesList << name;
}

bool TSourceOptions::IsAllColumnsSelected() const
{
    // By name: every origin column in the same order, compared case-sensitively; ["a","b"] against
    // ["b","a"] is false.
    if (CompareSelectionByName() && !SelectedColumnNamesList.isEmpty())
        return SelectedColumnNamesList.join(u'\n').trimmed() == OriginColumns.join(u'\n').trimmed();
    // Positions must also be in source order: a reordered selection of every
    // column still needs the column selector.
    if (SelectedColumns.size() != OriginColumns.size())
        return false;
    for (int i = 0; i < SelectedColumns.size(); ++i)
        if (SelectedColumns[i] != i)
            return false;
    return true;
}
