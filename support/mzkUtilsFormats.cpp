// SPDX-License-Identifier: GPL-3.0-or-later
#include "mzkUtilsFormats.h"

#include <algorithm>
#include <cmath>

namespace {
// Indexed by CurrencyFormat; FormatCurrency puts the currency string for '$' and the number for
// '1'.
const std::array<QString, 4> PositiveCurrencyForms = {QStringLiteral("$1"), QStringLiteral("1$"), QStringLiteral("$ 1"),
                                                      QStringLiteral("1 $")};

// rightJustified never cuts: Pad(7, 2) is "07", Pad(123, 2) stays "123".
QString Pad(int value, int width) {
    return QString::number(value).rightJustified(width, u'0');
}

// Turns a Qt date/time pattern of the locale data into this unit's pattern letters.
QString FromQtPattern(const QString& qt) {
    QString out;
    qsizetype i = 0;
    while (i < qt.size()) {
        const QChar c = qt[i];
        // A quoted run becomes a double-quoted literal; a doubled quote inside it is one quote,
        // and "''" alone is a quote character.
        if (c == u'\'') {
            QString text;
            qsizetype j = i + 1;
            for (; j < qt.size(); ++j) {
                if (qt[j] != u'\'') {
                    text += qt[j];
                } else if (j + 1 < qt.size() && qt[j + 1] == u'\'') {
                    text += u'\'';
                    ++j;
                } else {
                    break;
                }
            }
            out += (j == i + 1 ? QStringLiteral("'") : text).prepend(u'"') + u'"';
            i = j + 1;
            continue;
        }
        qsizetype n = 1;
        while (i + n < qt.size() && qt[i + n] == c)
            ++n;
        switch (c.unicode()) {
        case u'd':
            out += QString(std::min<qsizetype>(n, 4), u'd');
            break;
        case u'M':
        // Qt's standalone month L reads like M; runs are cut to four letters.
        case u'L':
            out += QString(std::min<qsizetype>(n, 4), u'm');
            break;
        case u'y':
            out += n >= 3 ? QStringLiteral("yyyy") : QStringLiteral("yy");
            break;
        case u'h':
        // Both hour letters become h; the formatter picks a 12- or 24-hour clock from an am/pm
        // marker.
        case u'H':
            out += QString(std::min<qsizetype>(n, 2), u'h');
            break;
        case u'm':
            // Qt's minute becomes n, since m here is the month unless it follows an hour.
            out += QString(std::min<qsizetype>(n, 2), u'n');
            break;
        case u's':
            out += QString(std::min<qsizetype>(n, 2), u's');
            break;
        case u'z':
            out += n >= 3 ? QStringLiteral("zzz") : QStringLiteral("z");
            break;
        case u'A':
        case u'a':
            // Qt's AP or ap: the p right after the a is taken into the run as well.
            out += QStringLiteral("ampm");
            if (i + 1 < qt.size() && qt[i + 1].toLower() == u'p')
                ++n;
            break;
        case u't': // time zone: not part of these formats
            break;
        default:
            // Other letters are double-quoted so the formatter copies them; punctuation passes as
            // it is.
            out += c.isLetter() ? u'"' + qt.mid(i, n) + u'"' : qt.mid(i, n);
        }
        i += n;
    }
    // Removes the space a dropped time zone leaves: "HH:mm:ss t" becomes "hh:nn:ss".
    return out.trimmed();
}

// The first separator character of a pattern, outside quotes.
QChar SeparatorOf(const QString& pattern, QChar fallback) {
    // A double quote opens or closes a literal; "dd.mm.yyyy" gives '.', and a pattern without such
    // a character gives the fallback.
    bool quoted = false;
    for (QChar c : pattern) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && !c.isLetterOrNumber() && !c.isSpace() && c != u',')
            return c;
    }
    return fallback;
}

// Turns each character QChar counts as a space, such as a no-break space, into a plain one so
// locale text matches forms like "1 $".
QString NormalSpaces(QString text) {
    for (QChar& c : text)
        if (c.isSpace())
            c = u' ';
    return text;
}

int FormIndex(const auto& forms, const QString& form, int fallback) {
    const auto found = std::find(forms.begin(), forms.end(), form);
    return found == forms.end() ? fallback : static_cast<int>(found - forms.begin());
}

// Made per call; m_afterHour tells whether the last letter run was an hour, which makes a
// following m the minute.
class DateTimeFormatter {
public:
    DateTimeFormatter(const TFormatSettings& settings, const QDateTime& moment)
        : m_settings(settings), m_date(moment.date()), m_time(moment.time()) {}

    QString Format(const QString& format) {
        m_twelveHour = format.contains(QStringLiteral("am/pm"), Qt::CaseInsensitive) ||
                       format.contains(QStringLiteral("a/p"), Qt::CaseInsensitive) ||
                       format.contains(QStringLiteral("ampm"), Qt::CaseInsensitive);
        Append(format, 0);
        return m_out;
    }

private:
    void Append(const QString& f, int depth) {
        qsizetype i = 0;
        while (i < f.size()) {
            const QChar c = f[i];
            const QChar lower = c.toLower();
            if (c == u'"' || c == u'\'') {
                // Both quote kinds start a literal copied without its quotes; an unclosed one runs
                // to the end.
                qsizetype end = f.indexOf(c, i + 1);
                if (end < 0)
                    end = f.size();
                m_out += f.mid(i + 1, end - i - 1);
                i = end + 1;
                continue;
            }
            // Markers starting with a are read whole, since "am/pm" mixes letters and a slash.
            if (lower == u'a') {
                i += AppendNoon(f.mid(i));
                continue;
            }
            qsizetype n = 1;
            while (i + n < f.size() && f[i + n].toLower() == lower)
                ++n;
            AppendToken(lower, static_cast<int>(n), f.mid(i, n), depth);
            i += n;
        }
    }

    qsizetype AppendNoon(const QString& rest) {
        const bool am = m_time.hour() < 12;
        m_afterHour = false;
        if (rest.startsWith(QStringLiteral("am/pm"), Qt::CaseInsensitive)) {
            // The format's own spelling is copied: "AM/PM" at 15:00 gives "PM".
            m_out += rest.mid(am ? 0 : 3, 2);
            return 5;
        }
        if (rest.startsWith(QStringLiteral("a/p"), Qt::CaseInsensitive)) {
            // a/p gives its first letter before noon and its third after.
            m_out += rest[am ? 0 : 2];
            return 3;
        }
        if (rest.startsWith(QStringLiteral("ampm"), Qt::CaseInsensitive)) {
            m_out += am ? m_settings.TimeAMString : m_settings.TimePMString;
            return 4;
        }
        m_out += rest[0];
        return 1;
    }

    void AppendToken(QChar lower, int n, const QString& token, int depth) {
        // Only letters end the run after an hour: in "hh:mm" the "mm" is still the minute.
        const bool afterHour = m_afterHour;
        if (lower >= u'a' && lower <= u'z')
            m_afterHour = false;
        switch (lower.unicode()) {
        case u'y':
            m_out += n <= 2 ? Pad(m_date.year() % 100, 2) : Pad(m_date.year(), 4);
            break;
        case u'm':
            // "hh:mm" gives minutes, "dd/mm" the month.
            if (afterHour)
                m_out += Pad(m_time.minute(), std::min(n, 2));
            else
                AppendMonth(n);
            break;
        case u'd':
            AppendDay(n, depth);
            break;
        case u'h': {
            int hour = m_time.hour();
            // 0 and 12 show as 12, 13 as 1.
            if (m_twelveHour)
                hour = hour % 12 == 0 ? 12 : hour % 12;
            m_out += Pad(hour, std::min(n, 2));
            m_afterHour = true;
            break;
        }
        case u'n':
            m_out += Pad(m_time.minute(), std::min(n, 2));
            break;
        case u's':
            m_out += Pad(m_time.second(), std::min(n, 2));
            break;
        case u'z':
            // Pad never cuts: z shows 45 ms as "45", zzz as "045".
            m_out += Pad(m_time.msec(), n >= 3 ? 3 : 1);
            break;
        case u't':
            Nested(n == 1 ? m_settings.ShortTimeFormat : m_settings.LongTimeFormat, depth);
            break;
        case u'c':
            Nested(m_settings.ShortDateFormat, depth);
            m_out += u' ';
            Nested(m_settings.LongTimeFormat, depth);
            break;
        case u'/':
            m_out += QString(n, m_settings.DateSeparator);
            break;
        case u':':
            m_out += QString(n, m_settings.TimeSeparator);
            break;
        default:
            m_out += token;
        }
    }

    void AppendMonth(int n) {
        const int month = m_date.month();
        // m has no padding, mm two digits, mmm the short name, four or more the long name.
        if (n <= 2)
            m_out += Pad(month, n);
        else
            m_out += n == 3 ? m_settings.ShortMonthNames[month - 1] : m_settings.LongMonthNames[month - 1];
    }

    void AppendDay(int n, int depth) {
        // dayOfWeek counts Sunday as 7; modulo 7 makes it 0, the order LocaleFormatSettings fills
        // the names in.
        const int weekday = m_date.dayOfWeek() % 7; // Sunday first
        // d and dd the day number, ddd and dddd the day names, ddddd the short date format, six or
        // more the long one.
        switch (n) {
        case 1:
        case 2:
            m_out += Pad(m_date.day(), n);
            break;
        case 3:
            m_out += m_settings.ShortDayNames[weekday];
            break;
        case 4:
            m_out += m_settings.LongDayNames[weekday];
            break;
        case 5:
            Nested(m_settings.ShortDateFormat, depth);
            break;
        default:
            Nested(m_settings.LongDateFormat, depth);
        }
    }

    // The stored formats are expanded once; a format naming another format stops there.
    void Nested(const QString& format, int depth) {
        // Only the caller's format is expanded: a stored format naming another one, or itself,
        // adds nothing there, so expansion cannot recurse.
        if (depth == 0)
            Append(format, depth + 1);
        // The run after a stored format never counts as following an hour.
        m_afterHour = false;
    }

    const TFormatSettings& m_settings;
    QDate m_date;
    QTime m_time;
    QString m_out;
    bool m_twelveHour = false;
    bool m_afterHour = false;
};
} // namespace

// Indexed by NegCurrFormat; '-' and parentheses are copied as they stand.
const std::array<QString, 16>& NegativeCurrencyForms() {
    static const std::array<QString, 16> forms = {
        QStringLiteral("($1)"), QStringLiteral("-$1"),  QStringLiteral("$-1"),   QStringLiteral("$1-"),
        QStringLiteral("(1$)"), QStringLiteral("-1$"),  QStringLiteral("1-$"),   QStringLiteral("1$-"),
        QStringLiteral("-1 $"), QStringLiteral("-$ 1"), QStringLiteral("1 $-"),  QStringLiteral("$ 1-"),
        QStringLiteral("$ -1"), QStringLiteral("1- $"), QStringLiteral("($ 1)"), QStringLiteral("(1 $)")};
    return forms;
}

TFormatSettings LocaleFormatSettings(const QLocale& locale) {
    TFormatSettings s;
    s.CurrencyString = locale.currencySymbol();
    // The locale's rendering of plus or minus 1 with "$" as symbol, no decimals and '-' as minus,
    // to be looked up in the forms.
    const auto currencyForm = [&](double value) {
        return NormalSpaces(locale.toCurrencyString(value, QStringLiteral("$"), 0))
            .replace(locale.negativeSign(), QStringLiteral("-"));
    };
    // Forms not in the tables fall back to "$1" and "-$1".
    s.CurrencyFormat = FormIndex(PositiveCurrencyForms, currencyForm(1), 0);
    s.NegCurrFormat = FormIndex(NegativeCurrencyForms(), currencyForm(-1), 1);
    const QString amount = locale.toCurrencyString(1.0);
    // Decimals are the digits after the point in the locale's rendering of 1, or 0 without a
    // point.
    const qsizetype point = amount.indexOf(locale.decimalPoint());
    s.CurrencyDecimals = 0;
    for (qsizetype i = point + 1; point >= 0 && i < amount.size() && amount[i].isDigit(); ++i)
        ++s.CurrencyDecimals;
    s.ThousandSeparator = locale.groupSeparator().at(0);
    s.DecimalSeparator = locale.decimalPoint().at(0);
    // A comma as decimal separator makes the list separator a semicolon so the two never clash.
    s.ListSeparator = s.DecimalSeparator == u',' ? u';' : u',';
    s.ShortDateFormat = FromQtPattern(locale.dateFormat(QLocale::ShortFormat));
    s.LongDateFormat = FromQtPattern(locale.dateFormat(QLocale::LongFormat));
    s.ShortTimeFormat = FromQtPattern(locale.timeFormat(QLocale::ShortFormat));
    s.LongTimeFormat = FromQtPattern(locale.timeFormat(QLocale::LongFormat));
    s.DateSeparator = SeparatorOf(s.ShortDateFormat, u'/');
    s.TimeSeparator = SeparatorOf(s.ShortTimeFormat, u':');
    s.TimeAMString = locale.amText();
    s.TimePMString = locale.pmText();
    for (int month = 1; month <= 12; ++month) {
        s.ShortMonthNames[month - 1] = locale.monthName(month, QLocale::ShortFormat);
        s.LongMonthNames[month - 1] = locale.monthName(month, QLocale::LongFormat);
    }
    for (int weekday = 0; weekday < 7; ++weekday) {
        // Index 0 is Sunday, which Qt numbers 7.
        const int qtDay = weekday == 0 ? 7 : weekday;
        s.ShortDayNames[weekday] = locale.dayName(qtDay, QLocale::ShortFormat);
        s.LongDayNames[weekday] = locale.dayName(qtDay, QLocale::LongFormat);
    }
    s.TwoDigitYearCenturyWindow = 50;
    return s;
}

TFormatSettings& FormatSettings() {
    // Built from the system locale on first use; the reference lets SetRegionalDefaults replace
    // it.
    static TFormatSettings settings = LocaleFormatSettings(QLocale::system());
    return settings;
}

void SetRegionalDefaults() {
    // Names, AM/PM strings and currency forms come from the Spanish (Mexico) locale; the
    // separators and the short date format are then fixed.
    TFormatSettings settings = LocaleFormatSettings(QLocale(QLocale::Spanish, QLocale::Mexico));
    settings.CurrencyString = QStringLiteral("$");
    settings.ThousandSeparator = u',';
    settings.DecimalSeparator = u'.';
    settings.DateSeparator = u'/';
    // The formatter reads MM as the month, since it follows no hour.
    settings.ShortDateFormat = QStringLiteral("dd/MM/yyyy");
    settings.TimeSeparator = u':';
    settings.ListSeparator = u',';
    settings.TwoDigitYearCenturyWindow = 0;
    FormatSettings() = std::move(settings);
}

QString FormatDateTime(const QString& format, const QDateTime& moment, const TFormatSettings& settings) {
    // A fresh formatter per call, so the hour state of one call does not reach the next.
    return DateTimeFormatter(settings, moment).Format(format);
}

QString FormatNumber(double value, int decimals, const TFormatSettings& settings) {
    const QString digits = QString::number(std::fabs(value), 'f', decimals);
    const qsizetype point = digits.indexOf(u'.');
    const QString whole = point < 0 ? digits : digits.left(point);
    QString out;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // A separator goes before each digit with a multiple of three digits after it: 1234567.891
        // at 2 decimals gives "1,234,567.89" with ',' and '.'.
        if (i > 0 && (whole.size() - i) % 3 == 0)
            out += settings.ThousandSeparator;
        out += whole[i];
    }
    if (point >= 0)
        out += settings.DecimalSeparator + digits.mid(point + 1);
    // A minus only when a nonzero digit is shown: -0.004 at 2 decimals gives "0.00".
    const bool zero = std::none_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'1' && c <= u'9'; });
    return value < 0 && !zero ? u'-' + out : out;
}

QString FormatCurrency(double value, const TFormatSettings& settings) {
    const QString number = FormatNumber(std::fabs(value), settings.CurrencyDecimals, settings);
    // Negative only when the rounded number is nonzero, so a value rounding to zero takes the
    // positive form.
    const bool negative = value < 0 && FormatNumber(value, settings.CurrencyDecimals, settings).startsWith(u'-');
    const QString& form =
        negative ? NegativeCurrencyForms()[settings.NegCurrFormat] : PositiveCurrencyForms[settings.CurrencyFormat];
    QString out;
    // -12.5 with form "($1)", currency "$" and 2 decimals gives "($12.50)".
    for (QChar c : form)
        out += c == u'$' ? settings.CurrencyString : c == u'1' ? number : QString(c);
    return out;
}
