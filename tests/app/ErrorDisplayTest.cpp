// SPDX-License-Identifier: GPL-3.0-or-later
// The error box that shows errors escaping from the window's handlers and start-up steps.
#include "ErrorDisplay.h"
#include "AppError.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <stdexcept>

TEST(ErrorDisplay, ShowsTheMessageUnderTheApplicationsTitleWithAFullStop) {
    const struct {
        std::function<void()> fail;
        const char* shown;
    } cases[] = {
        {[] { throw AppError(QStringLiteral("Unable to write to /p/tolvane.ini")); },
         "Unable to write to /p/tolvane.ini."},
        {[] { throw AppError(QStringLiteral("'zz' is not a valid integer value.")); },
         "'zz' is not a valid integer value."},
        {[] { throw AppError(QStringLiteral("Cannot open file \"ñ.smp\". No such file or directory")); },
         "Cannot open file \"ñ.smp\". No such file or directory."},
        {[] { throw std::runtime_error("plain failure"); }, "plain failure."},
    };
    ScriptedDialogs dialogs;
    for (const auto& c : cases)
        ShowingErrors(c.fail);
    ASSERT_EQ(dialogs.History().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const ScriptedDialogs::Shown& shown = dialogs.History()[i];
        EXPECT_EQ(shown.kind, ScriptedDialogs::Shown::Kind::Message);
        EXPECT_EQ(shown.icon, Dialogs::Icon::Error);
        EXPECT_EQ(shown.title, ApplicationTitle());
        EXPECT_EQ(shown.text, QString::fromUtf8(cases[i].shown));
    }

    // Nothing to show when nothing fails, or when an operation stopped because the program is closing.
    ShowingErrors([] {});
    ShowingErrors([] { throw OperationInterrupted(); });
    EXPECT_EQ(dialogs.History().size(), std::size(cases));
}
