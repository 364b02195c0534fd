#pragma once

#include "session/UDataConvertModel.h"

#include <QList>
#include <QStringList>
#include <memory>

class TDataReader;
class TPartColumnDataReaderAdapter;
class TTableStruct;

// Where the rows of one source item come from: the column choice, a sample
// of the source, and the reader of a run. Concrete sources (MongoDB
// collection or query) say how their reader is made and configured.
class TSourceOptions : public TDataConvertModel
{
public:
    static constexpr int kSampleRows = 10;

    TSourceOptions();
    ~TSourceOptions() override;

    // "SetType1To1", or the set type a many-item source set gives it.
    QString SetType = QStringLiteral("SetType1To1");
    // The user chose the columns explicitly.
    bool MapColumns = false;
    // 0-based source positions in destination order; -1 for a column the
    // source lacks.
    QList<int> SelectedColumns;
    QStringList SelectedColumnNamesList;  // same order
    // Every column of the source as the last sample found them.
    QStringList OriginColumns;
    QList<QStringList> SampleRows;  // each in OriginColumns order

    // Keys "Columns" (1-based positions joined by "|"), "SelectedColumnNames"
    // and "MapColumns", before the concrete class's keys.
    void Save(const QString &fileName, const QString &section) const override;
    void Load(const QString &fileName, const QString &section) override;
    bool IsSame(const TDataConvertModel &other) const override;
    void AfterLoad() override { SampleSource(); }
    QString GetDescription() const override;

    // The reader of a run: the concrete reader when every column is taken in
    // source order, otherwise a column selector over it.
    virtual TDataReader *GetDataReader();
    virtual void ConfigDataReader() = 0;
    virtual void ReconfigDataReader() { ConfigDataReader(); }
    // The table structure built from the sample (borrowed; none until the
    // table structure of the target side is attached by a subclass).
    virtual TTableStruct *TableStruct() const { return nullptr; }
    virtual void ClearTableStruct() {}
    virtual void ApplySelectionToTableStruct() {}
    virtual QStringList GetSelectedColumnNames() const;
    // Drops the whole selection when a position lies beyond OriginColumns.
    virtual void ValidateSelection();
    virtual bool CompareSelectionByName() const { return true; }
    virtual void BeforePrepare() {}
    // Position in OriginColumns without regard to case; -1 when absent.
    virtual int IndexOfColumn(const QString &name) const;
    virtual void RefreshTableStruct() { ApplySelectionToTableStruct(); }
    virtual QString GetSourceText() const = 0;
    virtual QString GetSourceItemName() const = 0;
    virtual void SetSourceItemName(const QString &name) = 0;

    // Opens the reader for its first rows and keeps the column names and up
    // to ten rows. A source that cannot tell its total gives no rows.
    void SampleSource();
    // Before a run: sample, check the selection (all columns when none),
    // configure the reader.
    void PrepareConvert();
    // The sample rows with the selected columns in destination order (empty
    // texts for a column the source lacks), as the writers read them.
    QList<QStringList> SelectedSampleRows() const;
    void SelectAllColumns();
    void ClearSelection();
    void SelectColumn(int position, const QString &name);
    bool IsAllColumnsSelected() const;

    // The concrete reader, created on first use.
    TDataReader *DataReader();

protected:
    virtual std::unique_ptr<TDataReader> CreateDataReader() = 0;

private:
    std::unique_ptr<TDataReader> FDataReader;
    std::unique_ptr<TPartColumnDataReaderAdapter> FColumnSelector;
};
