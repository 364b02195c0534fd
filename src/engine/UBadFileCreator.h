#pragma once

#include <QString>
#include <memory>

class TDataReader;
class TTxtWriter;

// The bad-row file of one item: source rows that could not be converted, as
// UTF-8 CSV lines, and error lines supplied by the writer. The file is made
// on the first bad row and deleted at the end of the item when nothing was
// written. It never stops a conversion: its own failures are logged at debug
// level and ignored.
class TBadFileCreator
{
public:
    TBadFileCreator();
    ~TBadFileCreator();
    TBadFileCreator(const TBadFileCreator &) = delete;
    TBadFileCreator &operator=(const TBadFileCreator &) = delete;

    // Takes the file name, header choice and columns from the reader (not
    // owned), which must be open.
    void SetDataReader(TDataReader *reader);
    void StartCreate();
    // Writes the reader's current row.
    void AddCurrentRow();
    // Writes a row given by its values (a row of a transaction that could
    // not be committed, read before the reader moved on).
    void AddValues(const QString *values, int count);
    // Writes the values as one row (an unreadable document: its JSON and
    // the reason).
    void AddRow(const QStringList &values);
    // Writes one line of plain text.
    void AddLine(const QString &text);
    // Closes the file. When it received no rows, a file of the same name
    // left by an earlier run becomes the ".bak" copy, so that a clean run
    // leaves no bad-row file and loses no earlier one.
    void FinishCreate();

    bool HasBadRows() const { return FHasBadRows; }
    const QString &FilePath() const { return FFilePath; }

private:
    bool EnsureOpen();
    template <typename F> void WriteRow(F setValues);

    QString FFilePath;
    bool FHasBadRows = false;
    TDataReader *FReader = nullptr;
    bool FOpen = false;
    bool FStarted = false;
    std::unique_ptr<TTxtWriter> FWriter;
    int FColumnCount = 0;
};
