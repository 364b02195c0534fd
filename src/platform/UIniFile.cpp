#include "platform/UIniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

QString Unquote(QString value)
{
    value = value.trimmed();
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

bool IsHeader(const QString &trimmed) { return trimmed.startsWith(u'[') && trimmed.contains(u']'); }

QString HeaderName(const QString &trimmed)
{
    return trimmed.mid(1, trimmed.indexOf(u']') - 1).trimmed();
}

} // namespace

TIniFile::TIniFile(QString fileName) : FFileName(std::move(fileName))
{
    QFile file(FFileName);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw EIniFileError(QStringLiteral("Cannot read file \"%1\": %2").arg(FFileName, file.errorString()));
    QByteArray bytes = file.readAll();
    if (bytes.startsWith(kBom)) {
        FHasBom = true;
        bytes.remove(0, kBom.size());
    }
    if (bytes.contains('\0'))
        throw EIniFileError(QStringLiteral("File \"%1\" is not a text file").arg(FFileName));
    Parse(QString::fromUtf8(bytes));
}

void TIniFile::Parse(const QString &text)
{
    QString current;
    const QStringList lines = text.split(u'\n');
    FLines.reserve(lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        QString raw = lines[i];
        if (raw.endsWith(u'\r'))
            raw.chop(1);
        if (i == lines.size() - 1 && raw.isEmpty())
            break;  // text ended with a line break
        Line line;
        line.text = raw;
        const QString trimmed = raw.trimmed();
        if (IsHeader(trimmed)) {
            current = HeaderName(trimmed).toLower();
            line.isHeader = true;
        } else if (!trimmed.startsWith(u';')) {
            const int eq = raw.indexOf(u'=');
            if (eq > 0)
                line.key = raw.left(eq).trimmed().toLower();
        }
        line.section = current;
        FLines.push_back(std::move(line));
    }
}

int TIniFile::FindHeader(const QString &sectionLower) const
{
    for (int i = 0; i < int(FLines.size()); ++i)
        if (FLines[i].isHeader && FLines[i].section == sectionLower)
            return i;
    return -1;
}

int TIniFile::SectionEnd(int header) const
{
    int i = header + 1;
    while (i < int(FLines.size()) && !FLines[i].isHeader)
        ++i;
    return i;
}

int TIniFile::FindKey(const QString &sectionLower, const QString &keyLower) const
{
    const int header = FindHeader(sectionLower);
    if (header < 0)
        return -1;
    const int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i)
        if (!FLines[i].key.isEmpty() && FLines[i].key == keyLower)
            return i;
    return -1;
}

QString TIniFile::RawValue(const QString &section, const QString &ident) const
{
    const int i = FindKey(section.trimmed().toLower(), ident.trimmed().toLower());
    if (i < 0)
        return {};
    const QString &text = FLines[i].text;
    QString value = Unquote(text.mid(text.indexOf(u'=') + 1));
    if (value.isNull())
        value = QLatin1String("");
    return value;
}

QString TIniFile::ReadString(const QString &section, const QString &ident, const QString &def) const
{
    const QString value = RawValue(section, ident);
    return value.isNull() ? def : value;
}

int TIniFile::ReadInteger(const QString &section, const QString &ident, int def) const
{
    const QString text = ReadString(section, ident, QString()).trimmed();
    if (text.isEmpty())
        return def;
    bool ok = false;
    int value = 0;
    if (text.startsWith(u'$'))
        value = text.mid(1).toInt(&ok, 16);
    else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toInt(&ok, 16);
    else
        value = text.toInt(&ok, 10);
    return ok ? value : def;
}

bool TIniFile::ReadBool(const QString &section, const QString &ident, bool def) const
{
    const QString text = ReadString(section, ident, QString()).trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString &section, const QString &ident, const QString &value)
{
    if (value.contains(u'\r') || value.contains(u'\n'))
        throw EIniFileError(QStringLiteral("Value of \"%1\" in section \"%2\" contains a line break and cannot be "
                                           "written to \"%3\"")
                                .arg(ident, section, FFileName));
    const QString sectionLower = section.trimmed().toLower();
    const QString keyLower = ident.trimmed().toLower();
    // A value that reading would change (blanks at its ends, or one pair of
    // quotes around it, which reading takes off) goes inside one more pair
    // of quotes, so that it reads back as it was written.
    const bool wrap = value != Unquote(value);
    Line line{ident + u'=' + (wrap ? u'"' + value + u'"' : value), keyLower, false, sectionLower};

    const int existing = FindKey(sectionLower, keyLower);
    if (existing >= 0) {
        FLines[existing] = std::move(line);
    } else {
        int header = FindHeader(sectionLower);
        if (header < 0) {
            if (!FLines.empty() && !FLines.back().text.trimmed().isEmpty())
                FLines.push_back(Line{QString(), QString(), false, FLines.back().section});
            FLines.push_back(Line{u'[' + section + u']', QString(), true, sectionLower});
            header = int(FLines.size()) - 1;
        }
        // After the last non-blank line of the section, as the profile API does.
        int insertAt = SectionEnd(header);
        while (insertAt - 1 > header && FLines[insertAt - 1].text.trimmed().isEmpty())
            --insertAt;
        FLines.insert(FLines.begin() + insertAt, std::move(line));
    }
    Flush();
}

void TIniFile::WriteInteger(const QString &section, const QString &ident, int value)
{
    WriteString(section, ident, QString::number(value));
}

void TIniFile::WriteBool(const QString &section, const QString &ident, bool value)
{
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList TIniFile::ReadSections() const
{
    QStringList result;
    for (const Line &line : FLines)
        if (line.isHeader)
            result << HeaderName(line.text.trimmed());
    return result;
}

QStringList TIniFile::ReadSection(const QString &section) const
{
    QStringList result;
    const int header = FindHeader(section.trimmed().toLower());
    if (header < 0)
        return result;
    const int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i)
        if (!FLines[i].key.isEmpty())
            result << FLines[i].text.left(FLines[i].text.indexOf(u'=')).trimmed();
    return result;
}

QStringList TIniFile::ReadSectionValues(const QString &section) const
{
    QStringList result;
    const int header = FindHeader(section.trimmed().toLower());
    if (header < 0)
        return result;
    const int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        const QString &text = FLines[i].text;
        if (!FLines[i].key.isEmpty())
            result << text.left(text.indexOf(u'=')).trimmed() + u'=' + Unquote(text.mid(text.indexOf(u'=') + 1));
    }
    return result;
}

bool TIniFile::SectionExists(const QString &section) const { return FindHeader(section.trimmed().toLower()) >= 0; }

bool TIniFile::ValueExists(const QString &section, const QString &ident) const
{
    return FindKey(section.trimmed().toLower(), ident.trimmed().toLower()) >= 0;
}

void TIniFile::EraseSection(const QString &section)
{
    const int header = FindHeader(section.trimmed().toLower());
    if (header < 0)
        return;
    FLines.erase(FLines.begin() + header, FLines.begin() + SectionEnd(header));
    Flush();
}

void TIniFile::DeleteKey(const QString &section, const QString &ident)
{
    const int i = FindKey(section.trimmed().toLower(), ident.trimmed().toLower());
    if (i < 0)
        return;
    FLines.erase(FLines.begin() + i);
    Flush();
}

void TIniFile::Flush() const
{
    QByteArray bytes;
    if (FHasBom)
        bytes += kBom;
    for (const Line &line : FLines) {
        bytes += line.text.toUtf8();
        bytes += "\r\n";
    }
    // Written whole to a temporary file and renamed over the old one, so a
    // failed write never leaves a half-written session file behind.
    QSaveFile file(FFileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EIniFileError(QStringLiteral("Cannot write file \"%1\": %2").arg(FFileName, file.errorString()));
}
