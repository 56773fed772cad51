// SPDX-License-Identifier: GPL-3.0-or-later
#include "TargetExtension.h"
#include "AsciiCase.h"
#include "FileNames.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {
// Builds the test strings from UTF-8 literals.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Each case gives the extension a name converts to and the whole name after the swap. .smp and
// .mp3 swap in any capitals, and any other extension maps to an empty one and is dropped. A dot
// before the last slash counts for nothing. A name ending in a bare dot, or in "smp " with a
// space, loses that ending as an unknown extension.
TEST(TargetExtension, MapsTheExtensionAfterTheLastSlash) {
    const struct {
        const char* name;
        const char* target;
        const char* targetName;
    } cases[] = {
        {"/music/Song.SMP", ".mp3", "/music/Song.mp3"},
        {"track.mp3", ".smp", "track.smp"},
        {"a.Smp", ".mp3", "a.mp3"},
        {"x.mP3", ".smp", "x.smp"},
        {"voice.wav", "", "voice"},
        {"noextension", "", "noextension"},
        {"/dir.smp/file", "", "/dir.smp/file"},
        {"/dir.v2/file.mp3", ".smp", "/dir.v2/file.smp"},
        {"two.mp3.smp", ".mp3", "two.mp3.mp3"},
        {".smp", ".mp3", ".mp3"},
        {"trailing.", "", "trailing"},
        {"a.smp ", "", "a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TargetExtension(S(c.name)), S(c.target)) << c.name;
        EXPECT_EQ(TargetFileName(S(c.name)), S(c.targetName)) << c.name;
    }
}

// Only ASCII a to z change, so a byte or UTF-16 unit above 127 comes back as it is. The name tests
// look only at the extension of the last path part.
TEST(TargetExtension, CapitalsChangeTheLettersAToZOnly) {
    EXPECT_EQ(UpperCaseAZ(S("aZ.mp3-é")), S("AZ.MP3-é"));
    EXPECT_EQ(UpperCaseAZ('q'), 'Q');
    EXPECT_EQ(UpperCaseAZ('\xE9'), '\xE9'); // a byte of a name that is not UTF-8
    EXPECT_EQ(UpperCaseAZ(u'\u00E9'), u'\u00E9');
    EXPECT_TRUE(IsMp3Name(S("/a/b.Mp3")));
    EXPECT_FALSE(IsMp3Name(S("/a.mp3/b")));
    EXPECT_TRUE(IsSmpName(S("/a/b.sMP")));
    EXPECT_FALSE(IsSmpName(S("/a.smp/b")));
    EXPECT_FALSE(IsSmpName(S("b.smp.mp3")));
}
} // namespace
