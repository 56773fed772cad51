// SPDX-License-Identifier: GPL-3.0-or-later
// The integer conversion agrees with a second, plain reading of its rules; StrToInt throws exactly
// when TryStrToInt has no value; every value written back in decimal and in hexadecimal reads the same.
#include "AppError.h"
#include "FuzzSupport.h"
#include "StrToInt.h"

#include <optional>
#include <string_view>

namespace {
int DigitValue(char c, bool hex) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (hex && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Spaces, a sign, then decimal digits (at most 2^31 - 1, or 2^31 with a minus) or, after "$", "x"
// or "0x" in either case, hexadecimal digits of at most 32 significant bits taken as two's complement.
std::optional<int> Reference(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    bool hex = false;
    if (!text.empty() && (text.front() == '$' || text.front() == 'x' || text.front() == 'X')) {
        hex = true;
        text.remove_prefix(1);
    } else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        hex = true;
        text.remove_prefix(2);
    }
    if (text.empty())
        return std::nullopt;
    unsigned __int128 value = 0;
    for (const char c : text) {
        const int digit = DigitValue(c, hex);
        if (digit < 0)
            return std::nullopt;
        value = value * (hex ? 16 : 10) + static_cast<unsigned>(digit);
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    if (!hex && value > (negative ? 0x80000000u : 0x7FFFFFFFu))
        return std::nullopt;
    const auto bits = static_cast<std::uint32_t>(value);
    return static_cast<int>(negative ? 0u - bits : bits);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<int> value = TryStrToInt(text);
    FUZZ_CHECK(value == Reference(std::string_view(text.constData(), static_cast<std::size_t>(text.size()))));

    bool threw = false;
    try {
        FUZZ_CHECK(StrToInt(text) == value);
    } catch (const AppError&) {
        threw = true;
    }
    FUZZ_CHECK(threw == !value.has_value());

    if (value) {
        FUZZ_CHECK(TryStrToInt(QByteArray::number(*value)) == value);
        FUZZ_CHECK(TryStrToInt("$" + QByteArray::number(static_cast<std::uint32_t>(*value), 16)) == value);
        FUZZ_CHECK(TryStrToInt("0X" + QByteArray::number(static_cast<std::uint32_t>(*value), 16).toUpper()) == value);
    }
    return 0;
}
