/*
 * TIniFile holds a settings file's decoded text and an index of its lines. Each entry is an
 * offset, a length and a kind: header, non-key, or the offset of the '=' that makes the line a
 * key. Reads search the index and match section and key names ignoring case. Every write rebuilds
 * the whole text through ReplaceLines, saves it with QSaveFile and reparses, so line indices taken
 * before a write are stale. ReadSettingsFileBytes caps the size, and the constructor rejects NUL
 * bytes before anything is parsed.
 */
#include "platform/UIniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// The UTF-8 byte order mark, stripped on load and written back when the file had it.
const QByteArray kBom("\xEF\xBB\xBF");

// Trims, then removes one pair of matching double or single quotes around the whole value;
// mismatched quotes and a lone quote character are kept.
QString Unquote(QStringView value)
{
    value = value.trimmed();
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first)
            return value.mid(1, value.size() - 2).toString();
    }
    return value.toString();
}

// A trimmed line that starts with '[' and has a ']' somewhere; "[a" is not a header, while "[a]b"
// is one named "a".
bool IsHeader(QStringView trimmed) { return trimmed.startsWith(u'[') && trimmed.contains(u']'); }

QStringView HeaderName(QStringView trimmed) { return trimmed.mid(1, trimmed.indexOf(u']') - 1).trimmed(); }

bool SameName(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

[[noreturn]] void RaiseTooLarge(const QString &fileName, qint64 size)
{
    // Oversized files count as an invalid session, not as an I/O fault.
    throw EIniFileError(QStringLiteral("File \"%1\" has %2 bytes; a settings or session file may have at most %3")
                            .arg(fileName)
                            .arg(size)
                            .arg(TIniFile::kMaxFileSize),
                        TErrorCategory::InvalidSession);
}

} // namespace

// A missing file reads as no bytes, so a TIniFile on a new path starts empty and its first write
// creates the file.
QByteArray ReadSettingsFileBytes(const QString &fileName)
{
    QFile file(fileName);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw EIniFileError(QStringLiteral("Cannot read file \"%1\": %2").arg(fileName, file.errorString()));
    // Checked before anything is allocated, and again while reading, in case
    // the file grew in between (or is no regular file). Read in pieces: a
    // read of the largest size allowed would allocate all of it every time.
    if (file.size() > TIniFile::kMaxFileSize)
        RaiseTooLarge(fileName, file.size());
    QByteArray bytes;
    bytes.reserve(file.size());
    char piece[65536];
    // Reads in 64 KiB pieces until read returns nothing more.
    for (qint64 n; (n = file.read(piece, sizeof piece)) > 0;) {
        if (bytes.size() + n > TIniFile::kMaxFileSize)
            RaiseTooLarge(fileName, qMax(file.size(), bytes.size() + n));
        bytes.append(piece, qsizetype(n));
    }
    return bytes;
}

TIniFile::TIniFile(QString fileName) : FFileName(std::move(fileName))
{
    QByteArray bytes = ReadSettingsFileBytes(FFileName);
    if (bytes.startsWith(kBom)) {
        FHasBom = true;
        bytes.remove(0, kBom.size());
    }
    // A NUL byte anywhere marks the file as not text.
    if (bytes.contains('\0'))
        throw EIniFileError(QStringLiteral("File \"%1\" is not a text file").arg(FFileName));
    FText = QString::fromUtf8(bytes);
    // Releases the byte copy so that only the decoded text is held while the index is built.
    bytes = QByteArray();
    Parse();
}

// Splits FText at each '\n' and drops one '\r' before it. A last line without '\n' is still
// indexed, and a text that ends in '\n' gets no empty last line, so "a=1\r\nb" gives lines (0,3)
// and (5,1).
void TIniFile::Parse()
{
    FLines.clear();
    // Sized once: growing by doubling would leave up to half the index unused.
    FLines.reserve(size_t(FText.count(u'\n')) + 1);
    const QStringView text(FText);
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = text.indexOf(u'\n', start);
        const qsizetype next = end < 0 ? text.size() : end + 1;
        if (end < 0)
            end = text.size();
        qsizetype length = end - start;
        if (length > 0 && text[end - 1] == u'\r')
            --length;
        TLine line{start, int32_t(length), NotKey};
        const QStringView raw = text.mid(start, length);
        const QStringView trimmed = raw.trimmed();
        if (IsHeader(trimmed)) {
            line.Kind = Header;
        } else if (!trimmed.startsWith(u';')) {
            const qsizetype eq = raw.indexOf(u'=');
            // A key needs a non-blank name before the first '='. Kind is the offset of that '=' in
            // the raw line, so " k = v" has Kind 3, and "=v" stays NotKey.
            if (eq > 0 && !raw.left(eq).trimmed().isEmpty())
                line.Kind = int32_t(eq);
        }
        FLines.push_back(line);
        start = next;
    }
}

// When a section header appears more than once, the first one wins, and every lookup and write
// goes to it.
int TIniFile::FindHeader(const QString &section) const
{
    const QString name = section.trimmed();
    for (int i = 0; i < int(FLines.size()); ++i)
        if (FLines[i].Kind == Header && SameName(HeaderName(Text(FLines[i]).trimmed()), name))
            return i;
    return -1;
}

// The index of the next header after header, or the line count when it is the last section.
int TIniFile::SectionEnd(int header) const
{
    int i = header + 1;
    while (i < int(FLines.size()) && FLines[i].Kind != Header)
        ++i;
    return i;
}

// Searches only the first matching section, and the first matching key line in it wins.
int TIniFile::FindKey(const QString &section, const QString &ident) const
{
    const int header = FindHeader(section);
    if (header < 0)
        return -1;
    const QString key = ident.trimmed();
    const int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i)
        if (FLines[i].Kind >= 0 && SameName(KeyOf(FLines[i]), key))
            return i;
    return -1;
}

QString TIniFile::RawValue(const QString &section, const QString &ident) const
{
    const int i = FindKey(section, ident);
    if (i < 0)
        return {};
    // The value is everything after the '=', with Unquote applied.
    QString value = Unquote(Text(FLines[i]).mid(FLines[i].Kind + 1));
    // A found key never returns a null string: "k=" gives an empty text that is not null, and null
    // is kept to mean the key is absent.
    if (value.isNull())
        value = QLatin1String("");
    return value;
}

QString TIniFile::ReadString(const QString &section, const QString &ident, const QString &def) const
{
    const QString value = RawValue(section, ident);
    // def is returned only when the key is absent; a key that is present with an empty value
    // returns "".
    return value.isNull() ? def : value;
}

void TIniFile::RaiseBadValue(const QString &section, const QString &ident, const QString &value,
                             const QString &expected) const
{
    throw EIniFileError(QStringLiteral("Value of \"%1\" in section \"%2\" of \"%3\" is not %4: \"%5\"")
                            .arg(ident, section, FFileName, expected, value),
                        TErrorCategory::InvalidSession);
}

int TIniFile::ReadInteger(const QString &section, const QString &ident, int def) const
{
    // Missing keys and blank values both give def.
    const QString text = ReadString(section, ident, QString()).trimmed();
    if (text.isEmpty())
        return def;
    bool ok = false;
    int value = 0;
    // "$1F" and "0x1F" both read as 31 in base 16; any other text must be a decimal int, or the
    // read throws with category InvalidSession.
    if (text.startsWith(u'$'))
        value = text.mid(1).toInt(&ok, 16);
    else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toInt(&ok, 16);
    else
        value = text.toInt(&ok, 10);
    if (!ok)
        RaiseBadValue(section, ident, text, QStringLiteral("a whole number"));
    return value;
}

bool TIniFile::ReadBool(const QString &section, const QString &ident, bool def) const
{
    const QString text = ReadString(section, ident, QString()).trimmed();
    // Accepts "true" and "false" in any case, else a whole number where any non-zero value is
    // true; a word such as "yes" throws through ReadInteger, and a missing key gives def.
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TIniFile::ReplaceLines(int from, int to, const QStringList &lines)
{
    // Rebuilds the whole text from the lines before from, then the new lines, then the lines from
    // to onward. Every line is ended with CR LF, so an LF-only file comes back with CR LF and
    // always ends in one.
    QString text;
    text.reserve(FText.size() + 64);
    for (int i = 0; i < from; ++i)
        text.append(Text(FLines[i])).append(QLatin1String("\r\n"));
    for (const QString &line : lines)
        text.append(line).append(QLatin1String("\r\n"));
    for (int i = to; i < int(FLines.size()); ++i)
        text.append(Text(FLines[i])).append(QLatin1String("\r\n"));

    QByteArray bytes;
    if (FHasBom)
        bytes += kBom;
    bytes += text.toUtf8();
    // Written whole to a temporary file and renamed over the old one, so a
    // failed write never leaves a half-written session file behind.
    QSaveFile file(FFileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EIniFileError(QStringLiteral("Cannot write file \"%1\": %2").arg(FFileName, file.errorString()));
    // The in-memory text changes only after the commit succeeds, so a failed write leaves the
    // object as it was.
    FText = std::move(text);
    // Reparsing renumbers the lines, so any index computed before the call no longer applies.
    Parse();
}

void TIniFile::WriteString(const QString &section, const QString &ident, const QString &value)
{
    // A line break would split the value across lines, so it is refused.
    if (value.contains(u'\r') || value.contains(u'\n'))
        throw EIniFileError(QStringLiteral("Value of \"%1\" in section \"%2\" contains a line break and cannot be "
                                           "written to \"%3\"")
                                .arg(ident, section, FFileName));
    // A value that reading would change (blanks at its ends, or one pair of
    // quotes around it, which reading takes off) goes inside one more pair
    // of quotes, so that it reads back as it was written.
    const bool wrap = value != Unquote(value);
    // For example, " a" is written as k=" a", and a value that is x in quotes gets a second pair
    // of quotes, so it reads back with its own quotes.
    const QString line = ident + u'=' + (wrap ? u'"' + value + u'"' : value);

    // An existing key is rewritten in place, so its position and the lines around it stay as they
    // were.
    const int existing = FindKey(section, ident);
    if (existing >= 0) {
        ReplaceLines(existing, existing + 1, {line});
        return;
    }
    const int header = FindHeader(section);
    // A new section goes at the end of the file, after a blank separator line unless the file is
    // empty or already ends with a blank line.
    if (header < 0) {
        QStringList lines;
        if (!FLines.empty() && !Text(FLines.back()).trimmed().isEmpty())
            lines << QString();
        lines << u'[' + section + u']' << line;
        ReplaceLines(int(FLines.size()), int(FLines.size()), lines);
        return;
    }
    // After the last non-blank line of the section, as the profile API does.
    int insertAt = SectionEnd(header);
    // Steps back over trailing blank lines but never past the header, so the new key lands before
    // the blank gap between sections.
    while (insertAt - 1 > header && Text(FLines[insertAt - 1]).trimmed().isEmpty())
        --insertAt;
    ReplaceLines(insertAt, insertAt, {line});
}

void TIniFile::WriteInteger(const QString &section, const QString &ident, int value)
{
    WriteString(section, ident, QString::number(value));
}

void TIniFile::WriteBool(const QString &section, const QString &ident, bool value)
{
    // Written as 1 or 0, which ReadBool reads back through ReadInteger.
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// Section names in file order; a repeated header is listed each time it occurs.
QStringList TIniFile::ReadSections() const
{
    QStringList result;
    for (const TLine &line : FLines)
        if (line.Kind == Header)
            result << HeaderName(Text(line).trimmed()).toString();
    return result;
}

// Key names of the first matching section in file order, duplicates included; the list is empty
// when the section is missing.
QStringList TIniFile::ReadSection(const QString &section) const
{
    QStringList result;
    const int header = FindHeader(section);
    if (header < 0)
        return result;
    const int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i)
        if (FLines[i].Kind >= 0)
            result << KeyOf(FLines[i]).toString();
    return result;
}

// name=value pairs, each value unquoted the same way RawValue does it.
QStringList TIniFile::ReadSectionValues(const QString &section) const
{
    QStringList result;
    const int header = FindHeader(section);
    if (header < 0)
        return result;
    const int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        const TLine &line = FLines[i];
        if (line.Kind >= 0)
            result << KeyOf(line).toString() + u'=' + Unquote(Text(line).mid(line.Kind + 1));
    }
    return result;
}

bool TIniFile::SectionExists(const QString &section) const { return FindHeader(section) >= 0; }

bool TIniFile::ValueExists(const QString &section, const QString &ident) const { return FindKey(section, ident) >= 0; }

void TIniFile::EraseSection(const QString &section)
{
    const int header = FindHeader(section);
    // Removes the header and every line up to the next header, comments and blank lines included;
    // only the first matching section goes, and nothing is written when none matches.
    if (header >= 0)
        ReplaceLines(header, SectionEnd(header), {});
}

void TIniFile::DeleteKey(const QString &section, const QString &ident)
{
    const int i = FindKey(section, ident);
    // Only the first matching key is deleted, and nothing is written when the key is absent.
    if (i >= 0)
        ReplaceLines(i, i + 1, {});
}
