#pragma once

#include "parsing/UDateValue.h"
#include "platform/UFieldType.h"

#include <QHash>
#include <QList>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <QStringView>
#include <memory>
#include <vector>

class TDateFormatDetector;
class TDateLocaleTranslator;
struct TDateFormatEntry;

// Sample rows: a list of rows, each a list of column texts.
using TSampleRows = QList<QStringList>;

namespace DateFormatChoice
{
inline constexpr QStringView AutoDetect = u"Auto Detect";
inline constexpr QStringView DetectPerRecord = u"detect per record";
} // namespace DateFormatChoice

struct TIsoDateTime;

// The text between ISODate(" and "), or the text itself without them.
QString IsoDateInner(const QString &text);
// A date-time written in a format name's form ("dd/mm/yyyy hh24:mi:ss",
// "yyyy-mm-ddThh24:mi:ss.fffTZR"...), the zone as +00:00. Empty when the
// form cannot hold the date (a two-digit year outside 2000-2099).
QString RenderDateText(const TIsoDateTime &value, QStringView formatName);

// Turns date and time texts into what the target needs. Offers the format
// choices, proposes a column's format from sample rows, prepares each value
// under the chosen format (or one detected per value) and parses a text into
// a date value. This base writes format names as they are; a target's
// subclass writes them in its own notation and builds its conversion
// expressions. Built once per owner and reused for every value.
class TDateFormatParser
{
public:
    explicit TDateFormatParser(const QLocale &locale = QLocale::system());
    virtual ~TDateFormatParser();
    TDateFormatParser(const TDateFormatParser &) = delete;
    TDateFormatParser &operator=(const TDateFormatParser &) = delete;

    // A format name in the target's notation; "Cannot Detect" stays
    // recognisable (upper-cased it is "CANNOT DETECT").
    virtual QString ToTargetFormat(const QString &formatName) const;
    // The target format of one text, or DefaultFormat when undetectable.
    virtual QString DetectTargetFormat(const QString &text);
    // What the SQL builder puts in place of the bind parameter's format, for
    // a destination column of the given type (timestamps keep fractions,
    // timestamps with an offset keep the zone). The result is SQL text: its
    // single quotes are doubled, so a format cannot end the mask literal
    // early. The base hands the option back otherwise unchanged.
    virtual QString BuildTargetExpression(const QString &formatOption, TFieldType fieldType) const;

    void ClearCaches();
    QString DefaultFormat() const;
    QString DetectFormat(const QString &text);
    // The target format of a column: the last text that is neither empty nor
    // "N/A" decides; undetectable columns get DefaultFormat.
    QString DetectColumnFormat(const TSampleRows &rows, int column);
    // The format name of the column's last non-empty text, "CANNOT DETECT"
    // when there is none.
    QString DetectColumnRawFormat(const TSampleRows &rows, int column);
    QString TargetFormatOf(const QString &formatText) const;
    // Prepares one value text for the target under a format option (a
    // target format text, a format name or "detect per record"). A text not
    // of the format's form that is an ISO 8601 date-time is written in the
    // format's form, as the same UTC moment. Raises EConvertError for an
    // Excel serial outside the valid dates, and for a text that is neither a
    // real date of the format's form nor ISO 8601 (formats of the table only).
    QString ConvertDateText(const QString &text, const QString &formatOption);
    // The format is a format name or a target format text. 1900-01-01 when
    // the text does not match the format's expression; raises
    // EConvertError for impossible parts (February 30, hour 24...).
    TDateValue ParseDateText(const QString &text, const QString &formatName) const;
    // "Auto Detect" followed by every target format text, in table order.
    const QStringList &FormatChoices() const { return FFormatChoices; }

protected:
    // A subclass's overrides are not yet in place while this base constructs,
    // so a subclass asks it to wait and calls BuildTargetFormats itself.
    struct TDeferTargetFormats {
    };
    TDateFormatParser(const QLocale &locale, TDeferTargetFormats);
    void BuildTargetFormats();

    virtual void InitTargetFormats() {}
    // Called for a value whose format is one of FAdjustFormats.
    virtual void AdjustValueText() {}
    // Called last for every non-empty value.
    virtual void FinishValueText() {}

    const TDateLocaleTranslator &Translator() const { return *FTranslator; }

    QStringList FAdjustFormats;    // format names whose values AdjustValueText rewrites
    QStringList FMonthNameFormats; // formats seen to need month-name translation
    QStringList FAmPmFormats;      // formats seen to need AM/PM translation
    QString FUserFormat;           // the format option of the value being converted
    QString FCurrentFormat;        // the format name in effect for it
    QString FCurrentText;          // the value text being converted

private:
    void BuildFormatPatterns();
    const TDateFormatEntry *FindPattern(const QString &formatName) const;
    QString FormatNameOfOption(const QString &option);
    void ConvertExcelText();
    void ReadByOwnFormWhenNeeded();
    double ReadNumber(const QString &text) const;

    QLocale FLocale;
    std::unique_ptr<TDateFormatDetector> FDetector;
    std::unique_ptr<TDateLocaleTranslator> FTranslator;
    // Names are looked up as written first, then without regard to case, so
    // that a target's upper-case spelling finds its format too.
    QHash<QString, const TDateFormatEntry *> FFormatPatterns; // the detector's entries
    QHash<QString, QString> FFormatNamesByUpperName;
    QHash<QString, QString> FTargetFormats; // upper-cased target format text → format name
    QStringList FFormatChoices;
    // The option repeats for every value of a column; remembering its format
    // name spares a case-insensitive lookup per value.
    QString FLastOption;
    QString FLastOptionFormat;
};
