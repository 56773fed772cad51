// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppError.h"
#include "Language.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Each pair is a format and the text it gives with .mp3 as the one argument. %s and %S both take
// the argument, and %% gives one percent sign. A format without a marker comes back unchanged, and
// a null format gives a null text.
TEST(FormatText, FillsThePlaceholderAndPercentSigns) {
    const std::pair<QString, QString> cases[] = {
        {u"Convertir a %s"_s, u"Convertir a .mp3"_s},
        {u"%s"_s, u".mp3"_s},
        {u"100%% de %s, %%s"_s, u"100% de .mp3, %s"_s},
        {u"Sin marcador"_s, u"Sin marcador"_s},
        {u"%S."_s, u".mp3."_s},
        {QString(), QString()},
    };
    for (const auto& [format, expected] : cases)
        EXPECT_EQ(FormatText(format, u".mp3"_s), expected) << format.toStdString();
    // The argument is inserted as it is, its own percent signs included.
    EXPECT_EQ(FormatText(u"(%s)"_s, u"%s %d 50%"_s), u"(%s %d 50%)"_s);
}

// With a list, the markers take the arguments from left to right. An argument left over is
// dropped, while a marker with no argument left throws.
TEST(FormatText, SeveralArgumentsFillThePlaceholdersInOrder) {
    EXPECT_EQ(FormatText(u"%s, línea %s: %s"_s, {u"a.key"_s, u"6"_s, u"'x' no"_s}), u"a.key, línea 6: 'x' no"_s);
    EXPECT_EQ(FormatText(u"%s %%s"_s, {u"%s"_s, u"unused"_s}), u"%s %s"_s);
    EXPECT_THROW(FormatText(u"%s %s"_s, {u"only one"_s}), AppError);
    EXPECT_EQ(FormatText(u"%s y %s"_s, {u"a"_s, u"b"_s, u"c"_s}), u"a y b"_s) << "a translation may leave one out";
}

// Each of these throws with the same fixed English text naming the format: a marker other than %s,
// a lone or trailing percent sign, a width, or more markers than the one argument.
TEST(FormatText, PlaceholdersThatDoNotFitOneTextRaiseAnError) {
    for (const QString& format : {u"%s y %s"_s, u"%d"_s, u"%"_s, u"al final %"_s, u"%5s"_s, u"%x"_s}) {
        try {
            FormatText(format, u"x"_s);
            ADD_FAILURE() << "no error for " << format.toStdString();
        } catch (const AppError& error) {
            EXPECT_EQ(error.text(), u"Format '" + format + u"' invalid or incompatible with argument");
        }
    }
}

} // namespace
