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
// kept in memory as its text and a small index of its lines; writes rewrite
// the file and read it back. Files are UTF-8 (a byte-order mark is accepted
// and kept) with CR LF line ends.
//
// Settings and session files come from other people too, so reading is
// bounded: a file above kMaxFileSize is refused, and a number that is no
// number is an error naming its key rather than a silent default.
class TIniFile
{
public:
    // Session files are a few kilobytes; even one holding every value at the
    // longest a session value may be stays far below this.
    static constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

    // EIniFileError when the file cannot be read, is larger than
    // kMaxFileSize or is not text.
    explicit TIniFile(QString fileName);
    virtual ~TIniFile() = default;

    const QString &FileName() const { return FFileName; }

    virtual QString ReadString(const QString &section, const QString &ident, const QString &def) const;
    // A missing or empty value gives def; decimal, "$1F" and "0x1F" are read;
    // anything else raises EIniFileError naming the key.
    int ReadInteger(const QString &section, const QString &ident, int def) const;
    // "true" and "false" in any case, else a number (0 is false).
    bool ReadBool(const QString &section, const QString &ident, bool def) const;

    void WriteString(const QString &section, const QString &ident, const QString &value);
    void WriteInteger(const QString &section, const QString &ident, int value);
    void WriteBool(const QString &section, const QString &ident, bool value);

    // Raises EIniFileError: the value of the key in the section of this file
    // is not what was expected ("a whole number", "a column number"...).
    [[noreturn]] void RaiseBadValue(const QString &section, const QString &ident, const QString &value,
                                    const QString &expected) const;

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
    // One line of FText, without its line break. Kept small: a file of
    // short lines would otherwise take many times its size in memory.
    struct TLine
    {
        qsizetype Start = 0;
        int32_t Length = 0;
        // A "key=value" line: the position of its "="; else NotKey or Header.
        int32_t Kind = NotKey;
    };
    static constexpr int32_t NotKey = -1;
    static constexpr int32_t Header = -2;

    void Parse();
    QStringView Text(const TLine &line) const { return QStringView(FText).mid(line.Start, line.Length); }
    QStringView KeyOf(const TLine &line) const { return Text(line).left(line.Kind).trimmed(); }
    int FindHeader(const QString &section) const;
    int FindKey(const QString &section, const QString &ident) const;
    int SectionEnd(int header) const;
    // Replaces lines [from, to) by the given ones, writes the file and
    // takes the new text as the file's.
    void ReplaceLines(int from, int to, const QStringList &lines);

    QString FFileName;
    QString FText;
    std::vector<TLine> FLines;
    bool FHasBom = false;
};

// The bytes of a settings or session file, read through the same bound as
// TIniFile (a missing file gives none); EIniFileError when it is larger.
QByteArray ReadSettingsFileBytes(const QString &fileName);
