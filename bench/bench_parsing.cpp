// Throughput of the per-value parsers: every date and number value of every
// row goes through one of these, so values/second is what a run feels.
#include "parsing/UDateFormatDetector.h"
#include "parsing/UNumberFormatParser.h"
#include "parsing/UOracleDateFormatParser.h"

#include <QLocale>
#include <QStringList>
#include <benchmark/benchmark.h>

namespace
{

// A fixed English locale, so month names such as "Mar" parse the same whatever the system locale
// is.
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

// A mix as documents hold them: ISO texts first, then the other shapes a
// hand-fed collection carries, and some that are no dates at all.
const QStringList &MixedDateTexts()
{
    // Built once on the first call. Each timed pass converts all 16 texts, so items are counted as
    // values, not passes.
    static const QStringList texts = {
        "2021-03-04",
        "2021-03-04 05:06:07",
        "2021-03-04T05:06:07.089Z",
        "2021-03-04T05:06:07.123456",
        "03/04/2021",
        "25/04/2020 10:11",
        "Mar 4, 2021",
        "4 Mar 2021",
        "Thu, 04 Mar 2021 05:06:07 +0200",
        "ISODate(\"2021-03-04T05:06:07.089Z\")",
        "20210304",
        "44256",
        "44256.25",
        "05:06:07",
        "N/A",
        "not a date at all",
    };
    return texts;
}

const QStringList &MixedNumberTexts()
{
    // Covers integers, grouped and decimal-comma texts, booleans, hex, currency, wrapped values, a
    // quoted value, an empty text and an exponent.
    static const QStringList texts = {
        "42",
        "-17",
        "3.14159",
        "1,234",
        "1,234.50",
        "12,5",
        "0.0001",
        "true",
        "no",
        "FF",
        "$12.50",
        "NumberInt(7)",
        "NumberLong(\"9007199254740993\")",
        "'12.5'",
        "",
        "1E10",
    };
    return texts;
}

void BM_Detect(benchmark::State &state)
{
    // Detection alone, with no conversion, across every shape, including the texts that are not
    // dates.
    const TDateFormatDetector detector;
    const QStringList &texts = MixedDateTexts();
    for (auto _ : state)
        for (const QString &text : texts)
            benchmark::DoNotOptimize(detector.Detect(text));
    state.SetItemsProcessed(state.iterations() * texts.size());
}
BENCHMARK(BM_Detect);

// The common case: the column's format was chosen once, every value is an ISO text.
void BM_ConvertDateText_FixedFormat(benchmark::State &state)
{
    TOracleDateFormatParser parser(kEnglish);
    const QString option = QStringLiteral("YYYY-MM-DD HH24:MI:SS");
    // The empty text is included so the timing also covers the path for empty values.
    const QStringList texts = {"2021-03-04 05:06:07", "1999-12-31 23:59:59", "2000-02-29 00:00:00", ""};
    for (auto _ : state)
        for (const QString &text : texts)
            benchmark::DoNotOptimize(parser.ConvertDateText(text, option));
    state.SetItemsProcessed(state.iterations() * texts.size());
}
BENCHMARK(BM_ConvertDateText_FixedFormat);

void BM_ConvertDateText_MonthNames(benchmark::State &state)
{
    TOracleDateFormatParser parser(kEnglish);
    const QString option = QStringLiteral("DD MON YYYY");
    // Includes a leap day, so month-name lookup and day validation are both on the timed path.
    const QStringList texts = {"04 Mar 2021", "31 Dec 1999", "29 Feb 2000", "01 Jan 2001"};
    for (auto _ : state)
        for (const QString &text : texts)
            benchmark::DoNotOptimize(parser.ConvertDateText(text, option));
    state.SetItemsProcessed(state.iterations() * texts.size());
}
BENCHMARK(BM_ConvertDateText_MonthNames);

void BM_ConvertDateText_ExcelSerials(benchmark::State &state)
{
    TOracleDateFormatParser parser(kEnglish);
    const QString option = QStringLiteral("EXCEL DATETIME");
    // Integer and fractional values, one below 1, all converted under the same fixed option.
    const QStringList texts = {"44256.25", "36525.999", "0.5", "44256"};
    for (auto _ : state)
        for (const QString &text : texts)
            benchmark::DoNotOptimize(parser.ConvertDateText(text, option));
    state.SetItemsProcessed(state.iterations() * texts.size());
}
BENCHMARK(BM_ConvertDateText_ExcelSerials);

void BM_ConvertDateText_DetectPerRecord(benchmark::State &state)
{
    TOracleDateFormatParser parser(kEnglish);
    // With this option the format is chosen again for each value, so this shows the per-value
    // detection cost on top of conversion.
    const QString option = QStringLiteral("detect per record");
    const QStringList &texts = MixedDateTexts();
    for (auto _ : state)
        for (const QString &text : texts)
            benchmark::DoNotOptimize(parser.ConvertDateText(text, option));
    state.SetItemsProcessed(state.iterations() * texts.size());
}
BENCHMARK(BM_ConvertDateText_DetectPerRecord);

// A column's shape is detected from its first value; each value is converted.
void BM_ToNumberText(benchmark::State &state)
{
    const TNumberFormatParser parser(kEnglish);
    const QStringList &texts = MixedNumberTexts();
    // Formats are detected once before timing, kinds[i] for texts[i], so the loop times
    // ToNumberText alone, as in a column whose shape is already known.
    std::vector<TNumberFormat> kinds;
    for (const QString &text : texts)
        kinds.push_back(parser.DetectNumberFormat(text));
    const QString target = QStringLiteral("DB");
    for (auto _ : state)
        for (qsizetype i = 0; i < texts.size(); ++i)
            benchmark::DoNotOptimize(parser.ToNumberText(texts[i], kinds[size_t(i)], target));
    state.SetItemsProcessed(state.iterations() * texts.size());
}
BENCHMARK(BM_ToNumberText);

void BM_DetectNumberFormat(benchmark::State &state)
{
    // The detection step on its own, timed for each value in the mix, including the empty text.
    const TNumberFormatParser parser(kEnglish);
    const QStringList &texts = MixedNumberTexts();
    for (auto _ : state)
        for (const QString &text : texts)
            benchmark::DoNotOptimize(parser.DetectNumberFormat(text));
    state.SetItemsProcessed(state.iterations() * texts.size());
}
BENCHMARK(BM_DetectNumberFormat);

} // namespace
