// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppError.h"
#include "RecordingProgressWindow.h"
#include "mzkUtilsProgress.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// BeginProgress returns the index of the level it opens. Only the first open level makes a window,
// and each nested level reuses it while adding its own caption.
TEST(Progress, OneWindowForNestedLevelsUntilTheOutermostCloses) {
    RecordingProgress progress;
    EXPECT_EQ(BeginProgress(3, S("files"), 3, S("outer caption"), true), 0);
    EXPECT_EQ(BeginProgress(2, S("blocks"), 3, S("inner caption"), false), 1);
    // StepProgress takes the level index first. Stepping the inner level and then the outer one
    // moves each position from 0 to 1.
    StepProgress(1, 1, {});
    StepProgress(0, 1, {});
    EXPECT_EQ(progress->windowsMade, 1);
    EXPECT_EQ(progress->captions, QStringList({S("outer caption"), S("inner caption")}));
    EXPECT_EQ(progress->open.at(0).position, 1);
    EXPECT_EQ(progress->open.at(1).position, 1);

    // Ending an inner level keeps the window open. The next BeginProgress reuses index 1 because
    // only level 0 is still open.
    EndProgress(1);
    EXPECT_EQ(progress->open.size(), 1u);
    EXPECT_EQ(progress->windowsDestroyed, 0);
    EXPECT_EQ(BeginProgress(5, S("next file"), 3, S("c"), false), 1);
    EndProgress(1);

    // Ending level 0 destroys the window and empties the open list, so the next BeginProgress
    // makes a second window and starts again at index 0.
    EndProgress(0);
    EXPECT_EQ(progress->windowsDestroyed, 1);
    EXPECT_TRUE(progress->open.empty());

    EXPECT_EQ(BeginProgress(1, S("again"), 1, S("c"), false), 0);
    EXPECT_EQ(progress->windowsMade, 2);
    EndProgress(0);
}

// ProgressCancelled reads the window's flag. It stays true while any level is open and reads false
// once the last level closes the window.
TEST(Progress, CancelIsReadFromTheWindowAndEndsWithIt) {
    RecordingProgress progress;
    EXPECT_FALSE(ProgressCancelled());
    BeginProgress(2, S("files"), 3, S("c"), true);
    BeginProgress(2, S("blocks"), 3, S("c"), false);
    EXPECT_FALSE(ProgressCancelled());
    progress->cancelled = true;
    EXPECT_TRUE(ProgressCancelled());
    EndProgress(1);
    EXPECT_TRUE(ProgressCancelled());
    EndProgress(0);
    EXPECT_FALSE(ProgressCancelled()) << "no window, no cancel";
}

// With no window open, EndProgress and StepProgress are ignored for any index, and no window is
// made.
TEST(Progress, OperationsWithoutAWindowDoNothing) {
    RecordingProgress progress;
    EndProgress(0);
    EndProgress(2);
    StepProgress(0, 1, S("text"));
    EXPECT_EQ(progress->windowsMade, 0);
    EXPECT_FALSE(ProgressCancelled());
}

// A negative step count or a level count of 0 raises AssertionFailure before a window is made.
// Each check reports its own line.
TEST(Progress, BadArgumentsFailBeforeAnythingChanges) {
    RecordingProgress progress;
    for (auto [steps, levels] : {std::pair{-1, 3}, std::pair{0, 0}}) {
        try {
            BeginProgress(steps, S("x"), levels, S("c"), false);
            ADD_FAILURE() << "no error for steps " << steps << " levels " << levels;
        } catch (const AssertionFailure& failure) {
            EXPECT_EQ(failure.text(), S("Assertion failure"));
            EXPECT_EQ(failure.Line(), steps < 0 ? 72 : 73);
        }
    }
    EXPECT_EQ(progress->windowsMade, 0);
    BeginProgress(0, S("x"), 1, S("c"), false);
    // Once a window is open, a bad step count still throws an AppError and leaves the one open
    // level as it was.
    EXPECT_THROW(BeginProgress(-5, S("y"), 1, S("c"), false), AppError);
    EXPECT_EQ(progress->open.size(), 1u);
    EndProgress(0);
}

TEST(Progress, SilentWindowByDefaultKeepsTheLevelIndices) {
    // With an empty factory, a silent window is used. Level indices are still handed out and
    // reused exactly as with a real window, and it never reports a cancel.
    SetProgressWindowFactory({});
    EXPECT_EQ(BeginProgress(1, S("a"), 3, S("c"), true), 0);
    EXPECT_EQ(BeginProgress(1, S("b"), 3, S("c"), false), 1);
    EXPECT_EQ(BeginProgress(1, S("c"), 3, S("c"), false), 2);
    EndProgress(1);
    EXPECT_EQ(BeginProgress(1, S("d"), 3, S("c"), false), 1);
    EXPECT_FALSE(ProgressCancelled());
    EndProgress(0);
    EXPECT_EQ(BeginProgress(1, S("e"), 3, S("c"), false), 0);
    EndProgress(0);
}

// ProgressLevel ends its level in its destructor. An exception thrown midway therefore closes the
// inner level first, with position 1 after its single Step, and then the outer level, which
// destroys the window.
TEST(Progress, ScopedLevelClosesOnAnError) {
    RecordingProgress progress;
    try {
        ProgressLevel outer(2, S("files"), 3, S("c"), true);
        ProgressLevel inner(2, S("blocks"), 3, S("c"), false);
        inner.Step();
        throw std::runtime_error("midway");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(progress->windowsDestroyed, 1);
    ASSERT_EQ(progress->closed.size(), 2u);
    EXPECT_EQ(progress->closed[0].text, S("blocks"));
    EXPECT_EQ(progress->closed[0].position, 1);
}
} // namespace
