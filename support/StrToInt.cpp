// SPDX-License-Identifier: GPL-3.0-or-later
#include "StrToInt.h"

#include "AppError.h"

#include <cstdint>

namespace {

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Hexadecimal digits up to the end of the text, at most eight significant ones.
std::optional<std::uint32_t> ParseHex(const char* p, const char* end) {
    if (p == end)
        return std::nullopt;
    std::uint32_t value = 0;
    for (; p != end; ++p) {
        const int digit = HexDigitValue(*p);
        if (digit < 0 || value > 0x0FFFFFFFu)
            return std::nullopt;
        value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    return value;
}

// Decimal digits up to the end of the text; the magnitude may reach 2147483648 only when negative.
std::optional<std::uint32_t> ParseDecimal(const char* p, const char* end, bool negative) {
    if (p == end)
        return std::nullopt;
    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    std::uint64_t value = 0;
    for (; p != end; ++p) {
        if (*p < '0' || *p > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(*p - '0');
        if (value > limit)
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

} // namespace

std::optional<int> TryStrToInt(const QByteArray& text) {
    const char* p = text.constData();
    const char* const end = p + text.size();
    while (p != end && *p == ' ')
        ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    std::optional<std::uint32_t> magnitude;
    if (p != end && (*p == '$' || *p == 'x' || *p == 'X'))
        magnitude = ParseHex(p + 1, end);
    else if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        magnitude = ParseHex(p + 2, end);
    else
        magnitude = ParseDecimal(p, end, negative);
    if (!magnitude)
        return std::nullopt;
    // Two's complement: eight F digits are -1, and a sign negates the 32-bit pattern.
    const std::uint32_t bits = negative ? 0u - *magnitude : *magnitude;
    return static_cast<int>(bits);
}

int StrToInt(const QByteArray& text) {
    if (const auto value = TryStrToInt(text))
        return *value;
    throw AppError(QStringLiteral("'%1' is not a valid integer value").arg(QString::fromLatin1(text)),
                   {Text::NOT_AN_INTEGER, {}, {QString::fromLatin1(text)}});
}
