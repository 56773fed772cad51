// SPDX-License-Identifier: GPL-3.0-or-later
#include "MzkStrings.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The bytes of a literal, NUL bytes included.
template <std::size_t N> QByteArray Bytes(const char (&text)[N]) {
    return QByteArray(text, N - 1);
}

TEST(MzkStrings, EscapeTurnsEveryTableCharacterIntoItsStoredForm) {
    const QByteArray raw = Bytes("\\|\0|\b|\t|\n|\r|\x1A|\"|'|%|_|\x01\x7F\xF3");
    const QByteArray stored = Bytes("\\\\|\\0|\\b|\\t|\\n|\\r|\\Z|\\\"|\\'|%|_|\x01\x7F\xF3");
    EXPECT_EQ(Escape(raw), stored);
    EXPECT_EQ(Unescape(stored), raw);
    EXPECT_EQ(EscapeString(raw, true), Bytes("\\\\|\\0|\\b|\\t|\\n|\\r|\\Z|\\\"|\\'|\\%|\\_|\x01\x7F\xF3"));
    EXPECT_EQ(UnescapeString(EscapeString(raw, true), true), raw);
}

TEST(MzkStrings, WholeTextReplacementsInTheirFixedOrder) {
    const std::pair<QByteArray, QByteArray> unescaped[] = {
        {"", ""},
        {"C:\\\\temp", "C:\\\temp"},    // the tab step matches the second backslash first
        {"C:\\\\Audio", "C:\\Audio"},   // any other character after the pair
        {"\\\\\\", "\\\\"},             // three backslashes give two
        {"\\N\\z\\x\\", "\\N\\z\\x\\"}, // case-sensitive, unknown and lone backslashes stay
        {"100\\%\\_", "100\\%\\_"},     // wildcards only with the option
        {"a\\r\\nb", "a\r\nb"},
        {"\\0x\\0", Bytes("\0x\0")},
    };
    for (const auto& [stored, raw] : unescaped)
        EXPECT_EQ(Unescape(stored), raw) << stored.toStdString();
    EXPECT_EQ(Escape("C:\\temp"), "C:\\\\temp");
    EXPECT_EQ(UnescapeString("\\%\\_\\\\%", true), "%_\\%");
}

TEST(MzkStrings, TextsWithoutBackslashesRoundTrip) {
    QByteArray all;
    for (int byte = 0; byte < 256; ++byte)
        if (byte != '\\')
            all += static_cast<char>(byte);
    EXPECT_EQ(Unescape(Escape(all)), all);
    EXPECT_EQ(UnescapeString(EscapeString(all, true), true), all);
    const QByteArray escaped = Escape(all);
    EXPECT_FALSE(escaped.contains('\n') || escaped.contains('\r') || escaped.contains('\0'));
}

TEST(MzkStrings, ArgumentIsNotChanged) {
    const QByteArray text("a\tb");
    const QByteArray escaped = Escape(text);
    EXPECT_EQ(text, "a\tb");
    EXPECT_EQ(escaped, "a\\tb");
}

} // namespace
