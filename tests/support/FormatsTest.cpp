// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"
#include "mzkUtilsFormats.h"

#include <gtest/gtest.h>

namespace {
// A Friday evening time whose minute (5) equals the month (5). The later cases use 21:07 to tell
// the two apart.
const QDateTime Friday(QDate(2024, 5, 17), QTime(21, 5, 9, 42));

// Locales may put non-breaking or other Unicode spaces in currency strings. Turning every
// whitespace character into a plain blank compares only the text.
QString NormalSpaces(QString text) {
    for (QChar& c : text)
        if (c.isSpace())
            c = u' ';
    return text;
}

// Keeps the process-wide settings of other tests as they were.
class FormatsTest : public ::testing::Test {
protected:
    // FormatSettings() is a process-wide reference, so the copy taken at construction is assigned
    // back after each test.
    void TearDown() override { FormatSettings() = m_saved; }

private:
    TFormatSettings m_saved = FormatSettings();
};
} // namespace

TEST_F(FormatsTest, RegionalDefaultsReplaceTheMachinesSeparators) {
    // A machine whose dates use "." and whose numbers use "," as decimal point.
    FormatSettings() = LocaleFormatSettings(QLocale(QLocale::German, QLocale::Germany));
    // The German settings give a short date with '.' and a two-digit year, and numbers with '.'
    // grouping and ',' as decimal point.
    EXPECT_EQ(FormatDateTime(QStringLiteral("ddddd"), Friday), QStringLiteral("17.05.24"));
    EXPECT_EQ(FormatNumber(1234567.891, 2), QStringLiteral("1.234.567,89"));

    // After the regional defaults, the short date uses '/' and four digits, and numbers use ','
    // grouping and '.' decimals, whatever the machine had.
    SetRegionalDefaults();
    EXPECT_EQ(FormatDateTime(QStringLiteral("ddddd"), Friday), QStringLiteral("17/05/2024"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy/mm/dd - hh:nn:ss.zzz"), Friday),
              QStringLiteral("2024/05/17 - 21:05:09.042"));
    EXPECT_EQ(FormatNumber(1234567.891, 2), QStringLiteral("1,234,567.89"));
    // Rounding happens before grouping: -999.996 becomes -1,000.00. A value that rounds to zero,
    // like -0.001, loses its minus sign.
    EXPECT_EQ(FormatNumber(-999.996, 2), QStringLiteral("-1,000.00"));
    EXPECT_EQ(FormatNumber(-0.001, 2), QStringLiteral("0.00"));
    EXPECT_EQ(FormatCurrency(1234.5), QStringLiteral("$1,234.50"));
    // For a negative amount, the sign comes after the currency symbol, not before it.
    EXPECT_EQ(FormatCurrency(-1234.5), QStringLiteral("$-1,234.50"));
    EXPECT_EQ(FormatSettings().ListSeparator, u',');
    EXPECT_EQ(FormatSettings().TwoDigitYearCenturyWindow, 0);
}

TEST_F(FormatsTest, NamesAndLongFormatsComeFromSpanishMexico) {
    SetRegionalDefaults();
    const TFormatSettings& s = FormatSettings();
    // The name arrays are zero-based: month index 4 is May, and day index 0 is Sunday, so Friday
    // is ShortDayNames[5].
    EXPECT_EQ(s.LongMonthNames[4], QStringLiteral("mayo"));
    EXPECT_EQ(s.LongDayNames[0], QStringLiteral("domingo"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("dddddd"), Friday), QStringLiteral("viernes, 17 de mayo de 2024"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("dddd d mmmm, ddd mmm"), Friday),
              QStringLiteral("viernes 17 mayo, ") + s.ShortDayNames[5] + u' ' + s.ShortMonthNames[4]);
    EXPECT_EQ(FormatDateTime(QStringLiteral("tt"), Friday), QStringLiteral("21:05:09"));
    // "h" with "ampm" gives a 12-hour value (21 becomes 9), followed by the settings' PM string.
    EXPECT_EQ(FormatDateTime(QStringLiteral("h:nn ampm"), Friday), QStringLiteral("9:05 ") + s.TimePMString);
}

TEST_F(FormatsTest, PatternLetters) {
    SetRegionalDefaults();
    const struct {
        const char* pattern;
        const char* expected;
    } cases[] = {
        {"d/m/yy", "17/5/24"},          {"hh:mm", "21:05"}, // "mm" right after an hour is the minute
        {"hh:mm dd/mm", "21:05 17/05"},                     // later it is the month again
        {"h:n:s.z", "21:5:9.42"},       {"hh AM/PM", "09 PM"}, {"h a/p", "9 p"}, {"\"dd\" 'yyyy' dd", "dd yyyy 17"},
        {"c", "17/05/2024 21:05:09"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.pattern), Friday), QString::fromUtf8(c.expected)) << c.pattern;

    // A minute that differs from the month: only a letter ends the run after an hour.
    const QDateTime sevenPast(QDate(2024, 5, 17), QTime(21, 7, 9));
    // Minute 7 and month 5 differ, so each expected string shows which one "mm" was read as. After
    // "ss" or "t", "mm" is the month again (05); a blank, a colon or a quoted literal keep it a
    // minute.
    const struct {
        const char* pattern;
        const char* expected;
    } afterHour[] = {
        {"hh:mm", "21:07"},   {"h m", "21 7"},          {"hhmmm", "2107"},
        {"hh'h'mm", "21h07"}, {"hh:ss mm", "21:09 05"}, {"t mm", "21:07 05"},
    };
    for (const auto& c : afterHour)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.pattern), sevenPast), QString::fromUtf8(c.expected)) << c.pattern;
}

// For each locale, FormatCurrency with that locale's settings must equal QLocale::toCurrencyString
// for both signs, once space kinds are evened out.
TEST_F(FormatsTest, CurrencyFormsFollowEachLocale) {
    for (const QLocale& locale :
         {QLocale(QLocale::Spanish, QLocale::Mexico), QLocale(QLocale::German, QLocale::Germany),
          QLocale(QLocale::French, QLocale::France), QLocale(QLocale::English, QLocale::UnitedStates),
          QLocale(QLocale::Dutch, QLocale::Netherlands)}) {
        // The settings are passed explicitly, so the process-wide FormatSettings() plays no part
        // here.
        const TFormatSettings settings = LocaleFormatSettings(locale);
        for (double amount : {-1234.25, 1234.25})
            EXPECT_EQ(NormalSpaces(FormatCurrency(amount, settings)), NormalSpaces(locale.toCurrencyString(amount)))
                << locale.name().toStdString() << ' ' << amount;
    }
}
