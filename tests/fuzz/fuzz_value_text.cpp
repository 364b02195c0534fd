// Values as text on their way to the target: date and time format
// detection, date parsing under a format (our names, Oracle's and
// PostgreSQL's notations), and number and boolean shapes. Byte 0 picks the
// locale and the target, byte 1 the format, the rest is the value.

#include "FuzzSupport.h"
#include "parsing/UDateFormatDetector.h"
#include "parsing/UNumberFormatParser.h"
#include "parsing/UOracleDateFormatParser.h"
#include "parsing/UPostgresDateFormatParser.h"

#include <QLocale>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::InitProcess(argc, argv);
    return 0;
}

namespace {

struct TParsers
{
    explicit TParsers(const QLocale &locale)
        : Base(std::make_unique<TDateFormatParser>(locale)),
          Oracle(std::make_unique<TOracleDateFormatParser>(locale)),
          Postgres(std::make_unique<TPostgresDateFormatParser>(locale)), Numbers(locale)
    {
    }
    std::unique_ptr<TDateFormatParser> Base, Oracle, Postgres;
    TNumberFormatParser Numbers;
};

// Built once: the parsers compile their expression tables on construction.
TParsers &Parsers(int which)
{
    static TParsers english(QLocale(QLocale::English, QLocale::UnitedStates));
    static TParsers german(QLocale(QLocale::German, QLocale::Germany));
    return which ? german : english;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    TParsers &p = Parsers(data[0] & 1);
    TDateFormatParser &dates = (data[0] >> 1) % 3 == 0   ? *p.Base
                               : (data[0] >> 1) % 3 == 1 ? *p.Oracle
                                                         : *p.Postgres;
    const QString text = Fuzz::Text(data + 2, size - 2);

    static const TDateFormatDetector detector;
    const std::vector<TDateFormatEntry> &entries = detector.Entries();
    const QString formatName = entries[data[1] % entries.size()].FormatName;
    const QStringList &choices = dates.FormatChoices();
    const QString choice = choices[data[1] % choices.size()];

    Fuzz::Expect([&] { detector.Detect(text); });
    Fuzz::Expect([&] { dates.DetectFormat(text); });
    Fuzz::Expect([&] { dates.DetectTargetFormat(text); });
    Fuzz::Expect([&] { dates.ParseDateText(text, formatName); });
    Fuzz::Expect([&] { dates.ConvertDateText(text, choice); });
    Fuzz::Expect([&] { dates.ConvertDateText(text, DateFormatChoice::DetectPerRecord.toString()); });
    Fuzz::Expect([&] { dates.DetectColumnFormat({{text}, {QString()}}, 0); });
    dates.ClearCaches(); // as between columns; keeps the caches from growing with every input

    Fuzz::Expect([&] {
        const TNumberFormat shape = p.Numbers.DetectNumberFormat(text);
        p.Numbers.ToNumberText(text, shape, QStringLiteral("DB"));
        p.Numbers.ToNumberText(text, shape, QStringLiteral("SQL"));
    });
    Fuzz::Expect([&] {
        p.Numbers.ToNumberText(text, TNumberFormat(data[1] % 8), QStringLiteral("SQL"));
    });
    return 0;
}
