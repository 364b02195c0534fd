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
    // Writes one line of plain text.
    void AddLine(const QString &text);
    // Closes the file, and deletes it when it received no rows.
    void FinishCreate();

    bool HasBadRows() const { return FHasBadRows; }
    const QString &FilePath() const { return FFilePath; }

private:
    bool EnsureOpen();

    QString FFilePath;
    bool FHasBadRows = false;
    TDataReader *FReader = nullptr;
    bool FOpen = false;
    bool FStarted = false;
    std::unique_ptr<TTxtWriter> FWriter;
    int FColumnCount = 0;
};
