#pragma once

#include "platform/UExceptions.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

// Raised when an INI file cannot be read or written, or a value cannot be kept.
class EIniFileError : public Exception
{
public:
    using Exception::Exception;
};

// An INI file that behaves like the Windows profile API that session files
// were first written with: section and key names are compared without regard
// to case, a read value loses its surrounding blanks and one pair of
// surrounding quotes, and every write goes straight to disk, changing only the
// one key and keeping every other line of the file as it was.
//
// The file is read once on construction (a missing file reads as empty) and
// kept in memory; writes update memory and rewrite the file. Files are UTF-8
// (a byte-order mark is accepted and kept) with CR LF line ends.
class TIniFile
{
public:
    explicit TIniFile(QString fileName);
    virtual ~TIniFile() = default;

    const QString &FileName() const { return FFileName; }

    virtual QString ReadString(const QString &section, const QString &ident, const QString &def) const;
    int ReadInteger(const QString &section, const QString &ident, int def) const;
    bool ReadBool(const QString &section, const QString &ident, bool def) const;

    void WriteString(const QString &section, const QString &ident, const QString &value);
    void WriteInteger(const QString &section, const QString &ident, int value);
    void WriteBool(const QString &section, const QString &ident, bool value);

    QStringList ReadSections() const;
    QStringList ReadSection(const QString &section) const;        // key names in file order
    QStringList ReadSectionValues(const QString &section) const;  // "name=value" lines
    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &ident) const;
    void EraseSection(const QString &section);
    void DeleteKey(const QString &section, const QString &ident);

protected:
    // The value as stored, trimmed and unquoted; null when the key is absent.
    QString RawValue(const QString &section, const QString &ident) const;

private:
    struct Line
    {
        QString text;
        QString key;      // lower-cased key of a "key=value" line, else empty
        bool isHeader = false;
        QString section;  // lower-cased section the line belongs to (or names)
    };

    void Parse(const QString &text);
    int FindHeader(const QString &sectionLower) const;
    int FindKey(const QString &sectionLower, const QString &keyLower) const;
    int SectionEnd(int header) const;
    void Flush() const;

    QString FFileName;
    std::vector<Line> FLines;
    bool FHasBom = false;
};
