// SPDX-License-Identifier: GPL-3.0-or-later
#include "StrToInt.h"
#include "AppError.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// One table row: the input text and the expected value, where std::nullopt means the text must be
// refused.
struct Conversion {
    const char* text;
    std::optional<int> value;
};

class StrToIntTable : public ::testing::TestWithParam<Conversion> {};

// TryStrToInt signals refusal with std::nullopt rather than an exception.
TEST_P(StrToIntTable, ConvertsOrRefuses) {
    const Conversion& c = GetParam();
    EXPECT_EQ(TryStrToInt(QByteArray(c.text)), c.value) << "text: '" << c.text << "'";
}

// Hex values are read as a 32-bit pattern of at most eight significant digits, with leading zeros
// not counted. So $FFFFFFFF is -1, $80000000 is INT_MIN, and the sign applies afterwards:
// -$FFFFFFFF is -(-1) = 1. Only spaces may lead the text, never tabs, and nothing may trail it.
INSTANTIATE_TEST_SUITE_P(
    Notations, StrToIntTable,
    ::testing::Values(
        // Decimal, signs, leading spaces, leading zeros (never octal).
        Conversion{"0", 0}, Conversion{"42", 42}, Conversion{"+42", 42}, Conversion{"-42", -42}, Conversion{"   7", 7},
        Conversion{"010", 10}, Conversion{"-0", 0}, Conversion{"0000000000000000012", 12},
        // Range limits.
        Conversion{"2147483647", 2147483647}, Conversion{"-2147483648", -2147483647 - 1},
        Conversion{"2147483648", std::nullopt}, Conversion{"-2147483649", std::nullopt},
        Conversion{"99999999999999999999", std::nullopt},
        // The five hexadecimal prefixes, either case of digits.
        Conversion{"$3C", 0x3C}, Conversion{"x3c", 0x3C}, Conversion{"X3C", 0x3C}, Conversion{"0x3C", 0x3C},
        Conversion{"0XaB", 0xAB}, Conversion{"-$10", -16}, Conversion{"+0x10", 16}, Conversion{"  $A9", 0xA9},
        Conversion{"-0x10", -16}, Conversion{"+$FF", 255}, Conversion{" 12", 12}, Conversion{"x7", 7},
        // A sign or blank after the prefix, a doubled zero, a prefix without digits.
        Conversion{"$-1", std::nullopt}, Conversion{"0x 1", std::nullopt}, Conversion{"00x1", std::nullopt},
        Conversion{"0X", std::nullopt}, Conversion{"+0x", std::nullopt}, Conversion{"-$", std::nullopt},
        // Eight significant hexadecimal digits at most; all F is -1.
        Conversion{"$FFFFFFFF", -1}, Conversion{"$7FFFFFFF", 2147483647}, Conversion{"$80000000", -2147483647 - 1},
        Conversion{"$000000001", 1}, Conversion{"$100000000", std::nullopt}, Conversion{"-$FFFFFFFF", 1},
        // Nothing may follow, nothing may be missing.
        Conversion{"", std::nullopt}, Conversion{" ", std::nullopt}, Conversion{"7 ", std::nullopt},
        Conversion{"-", std::nullopt}, Conversion{"+", std::nullopt}, Conversion{"$", std::nullopt},
        Conversion{"0x", std::nullopt}, Conversion{"x", std::nullopt}, Conversion{"- 5", std::nullopt},
        Conversion{"\t5", std::nullopt}, Conversion{"12a", std::nullopt}, Conversion{"$1G", std::nullopt},
        Conversion{"0x0x1", std::nullopt}, Conversion{"--1", std::nullopt}, Conversion{"1.0", std::nullopt},
        Conversion{"\"1\"", std::nullopt}, Conversion{"256", 256}));

// StrToInt gives the same results as TryStrToInt but throws AppError on refusal. The message
// quotes the input exactly as given, spaces included, decoded as Latin-1.
TEST(StrToInt, ThrowsWithTheTextAsGiven) {
    EXPECT_EQ(StrToInt("0xA9"), 0xA9);
    for (const QByteArray& text : {QByteArray(""), QByteArray(" 12 "), QByteArray("0xZZ")}) {
        try {
            StrToInt(text);
            ADD_FAILURE() << "no error for '" << text.toStdString() << "'";
        } catch (const AppError& error) {
            EXPECT_EQ(error.text(), u'\'' + QString::fromLatin1(text) + u"' is not a valid integer value");
        }
    }
}

// The explicit size 3 keeps the embedded NUL inside the array. Conversion must look at all three
// bytes and refuse them, instead of stopping at the NUL and returning 1.
TEST(StrToInt, NulByteIsNotIgnored) {
    EXPECT_EQ(TryStrToInt(QByteArray("1\0"
                                     "2",
                                     3)),
              std::nullopt);
}

} // namespace
