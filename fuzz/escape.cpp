// SPDX-License-Identifier: GPL-3.0-or-later
// Escaping: a stored value never holds a character that would break its line or its quoting, each
// escaped character costs exactly one backslash, and a text without backslashes comes back
// unchanged (with and without the wildcards).
#include "FuzzSupport.h"
#include "MzkStrings.h"

namespace {
constexpr char Escaped[] = {'\\', '\0', '\b', '\t', '\n', '\r', '\x1A', '"', '\''};

qsizetype CountOf(const QByteArray& text, const char* characters, std::size_t count) {
    qsizetype found = 0;
    for (std::size_t i = 0; i < count; ++i)
        found += text.count(characters[i]);
    return found;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    const QByteArray stored = Escape(text);
    for (const char c : {'\0', '\b', '\t', '\n', '\r', '\x1A'})
        FUZZ_CHECK(!stored.contains(c));
    FUZZ_CHECK(stored.size() == text.size() + CountOf(text, Escaped, sizeof Escaped));
    const QByteArray withWildcards = EscapeString(text, true);
    FUZZ_CHECK(withWildcards.size() == stored.size() + text.count('%') + text.count('_'));
    // Unescaping only ever shortens a text.
    FUZZ_CHECK(Unescape(text).size() <= text.size());

    if (!text.contains('\\')) {
        FUZZ_CHECK(Unescape(stored) == text);
        FUZZ_CHECK(UnescapeString(withWildcards, true) == text);
    }
    return 0;
}
