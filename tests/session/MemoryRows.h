#pragma once

#include <functional>

// In-memory row sources and sinks, with option groups and a session object
// factory over them, registered through the class registry like the real
// ones. Shared by the session, engine and application tests.

#include "app/UConvertSessionObjectFactory.h"
#include "engine/UDataReader.h"
#include "engine/UDataWriter.h"
#include "session/UDestOptions.h"
#include "session/UDestSetContainOptions.h"
#include "platform/UExceptions.h"
#include "platform/UIniFile.h"
#include "platform/ULog.h"
#include "session/UItemMapDestColumnOptions.h"
#include "session/UItemMapSourceColumnOptions.h"
#include "platform/URttiUtil.h"
#include "session/USourceOptions.h"
#include "session/USourceSetChoiceOptions.h"

#include <QSet>
#include <QStringList>
#include <algorithm>
#include <map>
#include <memory>
#include <utility>

namespace MemoryRows {

// The rows of one source item and the ways reading them fails.
struct Table
{
    QStringList Columns;
    QList<QStringList> Rows;
    int Total = -2;                // -2: the row count; anything else is reported as is
    QSet<int> FailingColumns;      // ColumnValue of these columns fails on every row
    QSet<int> FailingNextAtRow;    // Next from this row fails (the reader still moves on)
    int LostConnectionAfterRow = 0;  // Next from this row: the connection is gone
    bool StuckNext = false;        // a failing Next does not move
    QString OpenError;             // Open raises this text when set
    std::function<void()> OnOpen;  // runs as a run (not a sample) opens the table
    bool Missing = false;          // the table does not exist: Open warns, and it reads as empty
    bool FailWhileSampling = false;  // the failures above also hit sampling
    int Opens = 0;
    int Closes = 0;
};

// What one destination receives and the ways writing fails.
struct Sink
{
    QStringList Fields;
    QList<QStringList> Rows;
    QSet<QString> RefusedValues;    // SetValue fails for these
    QSet<QString> WriteFailValues;  // Write fails for a row holding one of these
    bool ErrorRow = false;          // HasErrorRow
    bool StructOnly = false;        // CanConvert is false
    QStringList Calls;              // BeforeWork / AfterWork
    // A transaction: with CommitEvery > 0, rows wait in Pending and reach
    // Rows at each commit (every CommitEvery rows, CommitWork, AfterWork).
    int CommitEvery = 0;
    QSet<int> FailingCommits;          // the n-th commit (from 1) fails and loses Pending
    QList<QStringList> Pending;
    int Commits = 0;
    QString LostConnectionValue;       // Write of a row holding it: the connection is gone
    QSet<QString> UnmatchedValues;     // a row holding one of these changes nothing
    // With BatchRows > 0 Write keeps rows and the row loop sends them
    // BatchRows at a time (fewer when a commit is due sooner), as the
    // database writers' batch strategy does.
    int BatchRows = 0;
    int Flushes = 0;
};

// Node-based maps: readers and writers keep pointers to their entries.
inline std::map<QString, Table> &Tables()
{
    static std::map<QString, Table> tables;
    return tables;
}

inline std::map<QString, Sink> &Sinks()
{
    static std::map<QString, Sink> sinks;
    return sinks;
}

// Folder of the bad-row files of memory sources.
inline QString &BadFileFolder()
{
    static QString folder;
    return folder;
}

// A table of `count` rows: columns "id", "name", "qty"; row i is
// ("<i>", "name<i>", "<i * 10>").
inline Table NumberedTable(int count)
{
    Table t;
    t.Columns = {"id", "name", "qty"};
    for (int i = 1; i <= count; ++i)
        t.Rows << QStringList({QString::number(i), "name" + QString::number(i), QString::number(i * 10)});
    return t;
}

class TMemoryReader : public TDataReader
{
public:
    QString ClassName() const override { return "TMemoryReader"; }

    void SetTable(const QString &name)
    {
        FName = name;
        FTable = &Tables()[name];
    }

    void OpenFirst(int n) override
    {
        FSampling = true;
        Open();
    }
    void Open() override
    {
        ++FTable->Opens;
        if (!FTable->OpenError.isEmpty() && Failing())
            throw Exception(FTable->OpenError);
        if (FTable->OnOpen && !FSampling)
            FTable->OnOpen();
        if (FTable->Missing && !FSampling)
            LogRunWarning("Table \"" + FName + "\" does not exist.");
        FPos = 1;
        SetRecNo(1);
    }
    void Close() override
    {
        ++FTable->Closes;
        FSampling = false;
    }
    void GotoIndex(int row) override
    {
        if (row > 0) {
            FPos = row;
            SetRecNo(row);
        }
    }
    bool HasNext() override { return !FTable->Missing && FPos <= FTable->Rows.size(); }
    bool Next() override
    {
        const int from = FPos;
        if (FTable->LostConnectionAfterRow == from && !FSampling)
            throw EConnectionLost("source connection gone");
        if (FTable->FailingNextAtRow.contains(from) && Failing()) {
            if (!FTable->StuckNext) {
                ++FPos;
                SetRecNo(FPos);
            }
            throw Exception("cannot fetch after row " + QString::number(from));
        }
        ++FPos;
        SetRecNo(FPos);
        return HasNext();
    }
    QString ColumnName(int index) const override { return FTable->Columns.value(index); }
    const QString &ColumnValue(int index) override
    {
        if (FTable->FailingColumns.contains(index) && Failing())
            throw Exception("bad value in column " + QString::number(index));
        return FTable->Rows[FPos - 1][index];
    }
    int CalcTotalRows() override
    {
        if (FTable->Missing)
            return 0;
        return FTable->Total == -2 ? FTable->Rows.size() : FTable->Total;
    }
    bool SourceMissing() const override { return FTable->Missing && !FSampling; }
    int ColumnCount() const override { return FTable->Columns.size(); }
    QString GetDesc() const override { return "From memory: " + FName; }
    QString GetBadFileName() const override { return BadFileFolder() + "/" + FName + "_bad.csv"; }

private:
    bool Failing() const { return !FSampling || FTable->FailWhileSampling; }

    QString FName;
    Table *FTable = nullptr;
    int FPos = 0;
    bool FSampling = false;
};

class TMemoryWriter : public TDataWriter
{
public:
    QString ClassName() const override { return "TMemoryWriter"; }

    void SetSink(const QString &name)
    {
        FName = name;
        FSink = &Sinks()[name];
    }

    QStringList GetFields() const override { return FSink->Fields; }
    void BeforeWork() override
    {
        FSink->Calls << "BeforeWork";
        FUnmatched = 0;
    }
    void AfterWork() override
    {
        FSink->Calls << "AfterWork";
        FHeld.clear();
        Commit();
    }
    void CommitWork() override { Commit(); }
    int PendingRows() const override { return int(FSink->Pending.size()); }
    int UnmatchedRows() const override { return FUnmatched; }
    void NewRecord() override { FRow = QStringList(); }
    void SetValue(int index, const QString &value) override
    {
        if (FSink->RefusedValues.contains(value))
            throw Exception("refused value " + value);
        if (FRow.size() <= index)
            FRow.resize(index + 1);
        FRow[index] = value;
    }
    void Write() override
    {
        if (FSink->BatchRows > 0) {
            FHeld << FRow;
            return;
        }
        WriteRow(FRow);
        if (FSink->CommitEvery > 0 && FSink->Pending.size() >= FSink->CommitEvery)
            Commit();
    }
    int HeldRows() const override { return int(FHeld.size()); }
    bool WantsFlush() const override
    {
        const int due = FSink->CommitEvery > 0 ? int(FSink->CommitEvery - FSink->Pending.size()) : FSink->BatchRows;
        return !FHeld.isEmpty() && FHeld.size() >= std::min(FSink->BatchRows, std::max(due, 1));
    }
    void FlushRows(int failuresToStop, TRowOutcomes &outcomes) override
    {
        ++FSink->Flushes;
        const QList<QStringList> held = std::exchange(FHeld, {});
        outcomes.Reset(int(held.size()));
        int failures = 0;
        for (int i = 0; i < held.size() && (failuresToStop <= 0 || failures < failuresToStop); ++i) {
            const int unmatchedBefore = FUnmatched;
            try {
                WriteRow(held[i]);
            } catch (const EConnectionLost &) {
                throw;
            } catch (const Exception &e) {
                outcomes.SetFailed(i, e);
                ++failures;
                continue;
            }
            outcomes.Set(i, FUnmatched != unmatchedBefore ? TRowOutcomes::TOutcome::Unmatched
                                                          : TRowOutcomes::TOutcome::Written);
        }
        if (FSink->CommitEvery > 0 && FSink->Pending.size() >= FSink->CommitEvery)
            Commit();
    }
    bool HasErrorRow() const override { return FSink->ErrorRow; }
    QString GetErrorRow() const override { return "ERROR ROW " + FRow.join(';'); }
    QString GetDesc() const override { return "To memory: " + FName; }

private:
    void WriteRow(const QStringList &row)
    {
        for (const QString &v : row) {
            if (FSink->WriteFailValues.contains(v))
                throw Exception("cannot write " + v);
            if (v == FSink->LostConnectionValue)
                throw EConnectionLost("target connection gone");
            if (FSink->UnmatchedValues.contains(v)) {
                ++FUnmatched;
                return;
            }
        }
        if (FSink->CommitEvery <= 0)
            FSink->Rows << row;
        else
            FSink->Pending << row;
    }

    void Commit()
    {
        if (FSink->CommitEvery <= 0 || FSink->Pending.isEmpty())
            return;
        ++FSink->Commits;
        if (FSink->FailingCommits.contains(FSink->Commits)) {
            FSink->Pending.clear();
            throw ETargetRefused("commit refused");
        }
        FSink->Rows << FSink->Pending;
        FSink->Pending.clear();
    }

    QString FName;
    Sink *FSink = nullptr;
    QStringList FRow;
    QList<QStringList> FHeld;
    int FUnmatched = 0;
};

// Source options over a memory table named by "SourceTable".
class TMemorySourceOptions : public TSourceOptions
{
public:
    QString ClassName() const override { return "TMemorySourceOptions"; }

    QString TableName;

    void Save(const QString &f, const QString &s) const override
    {
        TSourceOptions::Save(f, s);
        TIniFile(f).WriteString(s, "SourceTable", TableName);
    }
    void Load(const QString &f, const QString &s) override
    {
        TSourceOptions::Load(f, s);
        TableName = TIniFile(f).ReadString(s, "SourceTable", "");
    }
    bool IsSame(const TDataConvertModel &o) const override
    {
        auto *m = dynamic_cast<const TMemorySourceOptions *>(&o);
        return m && TSourceOptions::IsSame(o) && m->TableName == TableName;
    }
    void ConfigDataReader() override { static_cast<TMemoryReader *>(DataReader())->SetTable(TableName); }
    QString GetSourceText() const override { return TableName; }
    QString GetSourceItemName() const override { return TableName.trimmed(); }
    void SetSourceItemName(const QString &name) override { TableName = name; }

protected:
    std::unique_ptr<TDataReader> CreateDataReader() override
    {
        return TRttiUtil::CreateInstanceAs<TDataReader>(TRttiUtil::QualifiedName("TMemoryReader"), "TDataReader");
    }
};

// Destination options over a memory sink named by "DestTable".
class TMemoryDestOptions : public TDestOptions
{
public:
    QString ClassName() const override { return "TMemoryDestOptions"; }

    QString TableName;
    int Prepares = 0;

    void Save(const QString &f, const QString &s) const override { TIniFile(f).WriteString(s, "DestTable", TableName); }
    void Load(const QString &f, const QString &s) override { TableName = TIniFile(f).ReadString(s, "DestTable", ""); }
    void PrepareDataWriter() override
    {
        ++Prepares;
        if (!FWriter)
            FWriter = TRttiUtil::CreateInstanceAs<TMemoryWriter>(TRttiUtil::QualifiedName("TMemoryWriter"),
                                                                 "TDataWriter");
        FWriter->SetSink(TableName);
        SetDataWriter(FWriter.get());
    }
    bool CanConvert() const override { return !Sinks()[TableName].StructOnly; }
    QString GetDestText() const override { return TableName; }
    QString GetDestItemName() const override { return TableName.trimmed(); }
    void FieldsFromSource() override {}
    // Fields whose name ends in "_date" take a date format.
    bool IsDateField(const QString &name) const override { return name.endsWith("_date"); }

private:
    std::unique_ptr<TMemoryWriter> FWriter;
};

// The chosen memory tables of a many-item source ("SelectedItems").
class TMemoryChoiceOptions : public TSourceSetChoiceOptions
{
public:
    QString ClassName() const override { return "TMemoryChoiceOptions"; }

    QStringList Items;
    QStringList Succeeded;

    void Save(const QString &f, const QString &s) const override
    {
        TIniFile(f).WriteString(s, "SelectedItems", Items.join(','));
    }
    void Load(const QString &f, const QString &s) override
    {
        const QString text = TIniFile(f).ReadString(s, "SelectedItems", "");
        Items = text.isEmpty() ? QStringList() : text.split(',');
    }
    bool IsSame(const TDataConvertModel &o) const override
    {
        auto *m = dynamic_cast<const TMemoryChoiceOptions *>(&o);
        return m && m->Items == Items;
    }
    QString GetFirstItem() const override { return Items.value(0); }
    int GetItemCount() const override { return Items.size(); }
    void ApplyItem(TSourceOptions &source, int index) override
    {
        if (index < 0 || index >= Items.size())
            throw Exception("no memory table at " + QString::number(index));
        source.SetSourceItemName(Items[index]);
    }
    int IndexOfItem(const QString &name) const override { return Items.indexOf(name); }
    QStringList GetItems() const override { return Items; }
    QString GetContainerName() const override { return "memory"; }
    void SetSucceededItems(const QStringList &items) override { Succeeded = items; }
};

// The container of many memory sinks.
class TMemoryContainOptions : public TDestSetContainOptions
{
public:
    QString ClassName() const override { return "TMemoryContainOptions"; }

    void Save(const QString &, const QString &) const override {}
    void Load(const QString &, const QString &) override {}
    bool IsSame(const TDataConvertModel &) const override { return true; }
    void PointDestAt(TDestOptions &dest, const QString &item) override
    {
        static_cast<TMemoryDestOptions &>(dest).TableName = item;
    }
    QString GetContainerDescription() const override { return "memory sinks"; }
};

// Convert types "MemoryToMemoryTable", "MemorySetToMemoryTable" and
// "MemorySetToMemoryTableSet", session files ".um1", ".umn", ".umm".
class TMemorySessionObjectFactory : public TConvertSessionObjectFactory
{
public:
    TMemorySessionObjectFactory() { FillTables(); }

    std::unique_ptr<TItemMapSourceColumnOptions> NewItemMapSourceColumnOptions() const override
    {
        return std::make_unique<TItemMapSourceColumnOptions>();
    }
    std::unique_ptr<TItemMapDestColumnOptions> NewItemMapDestColumnOptions() const override
    {
        return std::make_unique<TItemMapDestColumnOptions>();
    }

protected:
    void RegisterSessionExtensions() override
    {
        AddExtension(".um1", "MemoryToMemoryTable");
        AddExtension(".umn", "MemorySetToMemoryTable");
        AddExtension(".umm", "MemorySetToMemoryTableSet");
    }
    void RegisterSessionFileSettings() override
    {
        AddSessionFileSetting("MemoryToMemoryTable", {"MemorySessions", "Memory(*.um1)|*.um1", "um1", "Convert"});
    }
    void RegisterFormClasses() override {}
    void RegisterTypeClasses() override
    {
        RegisterSourceClass("Memory", "SourceOptions", "MemorySourceOptions");
        RegisterSourceClass("Memory", "SourceSetChoiceOptions", "MemoryChoiceOptions");
        RegisterDestClass("MemoryTable", "DestOptions", "MemoryDestOptions");
        RegisterDestClass("MemoryTable", "DestSetContainOptions", "MemoryContainOptions");
    }
};

// Makes the memory classes creatable by name.
inline void RegisterClasses()
{
    TRttiUtil::RegisterClass<TMemoryReader>("TMemoryReader");
    TRttiUtil::RegisterClass<TMemoryWriter>("TMemoryWriter");
    TRttiUtil::RegisterClass<TMemorySourceOptions>("TMemorySourceOptions");
    TRttiUtil::RegisterClass<TMemoryDestOptions>("TMemoryDestOptions");
    TRttiUtil::RegisterClass<TMemoryChoiceOptions>("TMemoryChoiceOptions");
    TRttiUtil::RegisterClass<TMemoryContainOptions>("TMemoryContainOptions");
}

// A clean slate for one test.
inline void Reset(const QString &badFileFolder)
{
    RegisterClasses();
    Tables().clear();
    Sinks().clear();
    BadFileFolder() = badFileFolder;
}

} // namespace MemoryRows
