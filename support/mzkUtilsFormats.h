// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <array>

// The process-wide format settings: separators, formats and names that the program's own
// formatting of dates, times, numbers and amounts uses. Patterns use these letters (in either
// case): yy/yyyy year; m, mm month (minutes right after an hour), mmm, mmmm its short and long
// name; d, dd day, ddd, dddd its short and long day name, ddddd the short date, dddddd the long
// date; h, hh hour; n, nn minute; s, ss second; z, zzz millisecond; t short time, tt long time;
// am/pm, a/p, ampm the noon texts (and a 12-hour clock). "/" is the date separator, ":" the time
// separator, text in quotes stands for itself.
struct TFormatSettings {
    QString CurrencyString;
    int CurrencyFormat = 0; // symbol position in positive amounts: 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    int NegCurrFormat = 0;  // index of the negative form in NegativeCurrencyForms()
    int CurrencyDecimals = 2;
    QChar ThousandSeparator;
    QChar DecimalSeparator;
    QChar DateSeparator;
    QString ShortDateFormat;
    QString LongDateFormat;
    QChar TimeSeparator;
    QString TimeAMString;
    QString TimePMString;
    QString ShortTimeFormat;
    QString LongTimeFormat;
    std::array<QString, 12> ShortMonthNames; // January first
    std::array<QString, 12> LongMonthNames;
    std::array<QString, 7> ShortDayNames; // Sunday first
    std::array<QString, 7> LongDayNames;
    QChar ListSeparator;
    int TwoDigitYearCenturyWindow = 0; // 0: a two-digit year is taken in the current century
};

// The sixteen forms of a negative amount, "$" standing for the symbol and "1" for the number.
const std::array<QString, 16>& NegativeCurrencyForms();

// The settings that a locale's own data give.
TFormatSettings LocaleFormatSettings(const QLocale& locale);

// The process-wide settings; until SetRegionalDefaults runs they follow the user's own locale.
// Set on the main thread at start-up only.
TFormatSettings& FormatSettings();

// Start-up defaults: the data of Spanish (Mexico), with "$", "," thousands, "." decimals, "/"
// dates, ":" times, "dd/MM/yyyy" short dates, "," lists and a two-digit-year window of 0.
void SetRegionalDefaults();

QString FormatDateTime(const QString& format, const QDateTime& moment,
                       const TFormatSettings& settings = FormatSettings());
// A number with thousands separators and a fixed number of decimals ("1,234,567.89").
QString FormatNumber(double value, int decimals, const TFormatSettings& settings = FormatSettings());
// An amount with the currency symbol, its position and decimals.
QString FormatCurrency(double value, const TFormatSettings& settings = FormatSettings());
