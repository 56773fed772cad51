// SPDX-License-Identifier: GPL-3.0-or-later
#include "Gauge.h"
#include "MzkProgressFrm.h"
#include "PaintCounter.h"
#include "TextFit.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Converts a UTF-8 literal so the Spanish and ASCII texts compare equal to the QString values that
// the window, labels and title return.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The progress window shown by the operations, or null when none exists.
TMzkfrmProgress* ShownWindow() {
    // Returns the first top-level widget that casts to TMzkfrmProgress, so tests reach the window
    // the operations built without holding a pointer to it.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<TMzkfrmProgress*>(widget))
            return window;
    return nullptr;
}

// findChildren also searches grandchildren, so the count covers every gauge under the window,
// whatever its parent widget.
QList<TGauge*> Gauges(const QWidget& window) {
    return window.findChildren<TGauge*>();
}
QList<QLabel*> Labels(const QWidget& window) {
    return window.findChildren<QLabel*>();
}
// Dereferences the lookup directly, so the window must contain a push button named btnCancelar.
QPushButton& CancelButton(const QWidget& window) {
    return *window.findChild<QPushButton*>(QStringLiteral("btnCancelar"));
}
QRect Screen() {
    return QGuiApplication::primaryScreen()->geometry();
}

// The operations with the progress window as their presenter.
struct ProgressOperations : ::testing::Test {
    // Each test in this fixture starts with MakeProgressWindow as the factory, so BeginProgress,
    // StepProgress and EndProgress present through a TMzkfrmProgress.
    ProgressOperations() { SetProgressWindowFactory(MakeProgressWindow); }
    // Ending level 0 closes whatever levels a failing test left open, before the factory is set to
    // an empty one for later tests.
    ~ProgressOperations() override {
        EndProgress(0);
        SetProgressWindowFactory({});
    }
};

} // namespace

// Each bar under its label, 16 pixels from the sides; the cancel button centred under the bars.
static void ExpectArranged(const TMzkfrmProgress& window) {
    const QList<TGauge*> gauges = Gauges(window);
    const QList<QLabel*> labels = Labels(window);
    // Gauges and labels are paired by index below, so there must be exactly one label per bar.
    ASSERT_EQ(gauges.size(), labels.size());
    // Holds the bottom of the previous bar, so each label must start at or below it. It starts at
    // 0 for the first label.
    int above = 0;
    for (int n = 0; n < gauges.size(); ++n) {
        EXPECT_EQ(labels[n]->x(), 16);
        EXPECT_EQ(gauges[n]->geometry().left(), 16);
        // 16 pixels of margin on each side, so the bar is 32 narrower than the window.
        EXPECT_EQ(gauges[n]->width(), window.width() - 32);
        EXPECT_GE(gauges[n]->height(), 16);
        EXPECT_GE(labels[n]->y(), above);
        EXPECT_GT(gauges[n]->y(), labels[n]->geometry().bottom());
        above = gauges[n]->geometry().bottom();
    }
    const QPushButton& cancel = CancelButton(window);
    // A window with no level that asks for cancel hides the button, and then its placement is not
    // checked.
    if (cancel.isVisible()) {
        EXPECT_GT(cancel.y(), above);
        EXPECT_LE(cancel.geometry().bottom(), window.height() - 16);
        // The tolerance of 1 absorbs the rounding when the window or button width is odd.
        EXPECT_NEAR(cancel.geometry().center().x(), window.width() / 2, 1);
        EXPECT_GE(cancel.width(), 75);
        EXPECT_GE(cancel.height(), 25);
    }
}

TEST(ProgressWindow, GrowsForBarsAndTheCancelButton) {
    const struct {
        const char* name;
        // One entry per AddLevel call, telling whether that level asks for a cancel button.
        std::vector<bool> levelsWithCancel;
        bool buttonShown;
    } cases[] = {
        {"one bar", {false}, false},
        {"one bar and cancel", {true}, true},
        {"two bars and cancel", {true, false}, true},
    };
    // Each case builds a fresh window and must be taller than the case before, so adding a bar or
    // the button always grows it.
    int lastHeight = 44;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMzkfrmProgress window;
        for (const bool cancel : c.levelsWithCancel)
            window.AddLevel(10, S("Convirtiendo"), 3, false, cancel);
        // These short labels keep the default width of 271.
        EXPECT_EQ(window.width(), 271);
        EXPECT_GT(window.height(), lastHeight);
        lastHeight = window.height();
        // Centred vertically on the primary screen, with the integer division rounding down.
        EXPECT_EQ(window.y(), (Screen().height() - window.height()) / 2);
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(CancelButton(window).isVisible(), c.buttonShown);
        ASSERT_EQ(Gauges(window).size(), qsizetype(c.levelsWithCancel.size()));
        ExpectArranged(window);
        ExpectTextsFit(window);
    }
}

TEST(ProgressWindow, NeverShrinksAndReusesClosedPlaces) {
    TMzkfrmProgress window;
    // AddLevel returns the index of the level it opened.
    EXPECT_EQ(window.AddLevel(3, S("files"), 3, false, true), 0);
    EXPECT_EQ(window.AddLevel(5, S("blocks"), 3, false, false), 1);
    const QSize two = window.size();
    const int second = Gauges(window)[1]->y();
    const int button = CancelButton(window).y();
    window.CloseLevels(1);
    EXPECT_EQ(Gauges(window).size(), 1);
    EXPECT_EQ(Labels(window).size(), 1);
    // Closing a level removes its bar and label but never shrinks the window.
    EXPECT_EQ(window.size(), two);
    // Pending events run first, so any deferred geometry change has happened before the button
    // position is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(CancelButton(window).y(), button);
    // The reopened level takes index 1 again and the same vertical place as the closed one.
    EXPECT_EQ(window.AddLevel(5, S("next"), 3, false, false), 1);
    EXPECT_EQ(Gauges(window)[1]->y(), second);
    EXPECT_EQ(window.size(), two);
}

TEST(ProgressWindow, ClosingBelowTheFirstLevelClosesThemAll) {
    TMzkfrmProgress window;
    window.AddLevel(3, S("files"), 3, false, false);
    window.AddLevel(3, S("file"), 3, false, false);
    // -1 is below the first level, so every level closes and the next AddLevel starts again at
    // index 0.
    window.CloseLevels(-1);
    EXPECT_TRUE(Gauges(window).isEmpty());
    EXPECT_TRUE(Labels(window).isEmpty());
    EXPECT_EQ(window.AddLevel(3, S("again"), 3, false, false), 0);
}

TEST(ProgressWindow, LevelsBeyondTheBarsShowNothing) {
    TMzkfrmProgress window;
    EXPECT_EQ(window.AddLevel(4, S("outer"), 1, false, false), 0);
    // The third argument of 1 allows one bar, so this second level gets an index but no bar.
    EXPECT_EQ(window.AddLevel(4, S("inner"), 1, false, true), 1);
    ASSERT_EQ(Gauges(window).size(), 1);
    EXPECT_FALSE(CancelButton(window).isVisible()) << "a level without a bar does not show cancel";
    // Steps and texts for a level without a bar change nothing on screen.
    window.StepLevel(1, 2, S("ignored"));
    window.SetLevelText(1, S("ignored"));
    EXPECT_EQ(Gauges(window)[0]->Progress(), 0);
    EXPECT_EQ(Labels(window)[0]->text(), S("outer"));
    // 2 of 4 steps is 50 %, and the text passed with the step replaces the label.
    window.StepLevel(0, 2, S("halfway"));
    EXPECT_EQ(Gauges(window)[0]->PercentDone(), 50);
    EXPECT_EQ(Labels(window)[0]->text(), S("halfway"));
    TMzkfrmProgress oneBar;
    oneBar.AddLevel(4, S("outer"), 1, false, false);
    // A level without a bar takes no height, so the window matches one that only ever had one bar.
    EXPECT_EQ(window.height(), oneBar.height());
}

TEST(ProgressWindow, LongLabelWidensAndRecentresTheWindow) {
    TMzkfrmProgress window;
    window.AddLevel(3, S("x"), 3, false, true);
    window.AddLevel(3, QString(40, u'W'), 3, false, false);
    // The expected width is the label's preferred width plus the two 16-pixel margins. 40 W's must
    // exceed 271 for the test to mean anything.
    const int wide = Labels(window)[1]->sizeHint().width() + 32;
    ASSERT_GT(wide, 271);
    EXPECT_EQ(window.width(), wide);
    // Widening also recentres the window horizontally on the primary screen.
    EXPECT_EQ(window.x(), (Screen().width() - wide) / 2);
    ExpectArranged(window);
    ExpectTextsFit(window);

    // A longer text for a level widens the window too.
    window.SetLevelText(0, QString(50, u'W'));
    // Level 0's 50 W's are now the widest text, so they set the width.
    EXPECT_EQ(window.width(), Labels(window)[0]->sizeHint().width() + 32);
    ExpectArranged(window);

    // A 2000-character label is wider than the screen, so the width is capped at the screen width
    // and the window sits at x 0.
    window.AddLevel(3, QString(2000, u'W'), 3, false, false);
    EXPECT_EQ(window.width(), Screen().width());
    EXPECT_EQ(window.x(), 0);
}

// Run once more at twice the scale by the test below.
TEST(ProgressWindow, TextsFitAtTheDesktopFontAndALargerFont) {
    // 0 keeps the desktop font; 16 sets a 16-pixel application font that exists only for that
    // iteration through the optional.
    for (const int pixels : {0, 16}) {
        SCOPED_TRACE(pixels);
        std::optional<ScopedApplicationFont> font;
        if (pixels)
            font.emplace(pixels);
        TMzkfrmProgress window;
        EXPECT_DOUBLE_EQ(window.devicePixelRatio(), ExpectedScale());
        window.AddLevel(3, S("Convirtiendo archivos ..."), 3, false, true);
        window.AddLevel(3, S("Convirtiendo archivo ..."), 3, false, false);
        QCoreApplication::processEvents();
        ExpectArranged(window);
        ExpectTextsFit(window);
        // The bar must be at least one text line tall so the percentage drawn inside it fits.
        EXPECT_GE(Gauges(window)[0]->height(), Gauges(window)[0]->fontMetrics().height()) << "the percentage fits";
    }
}

TEST(ProgressWindowScale, TextsFitAtTwiceTheScale) {
    // Reruns the named test through ExpectPassesAtTwiceTheScale, so its layout checks must also
    // hold at scale 2.
    ExpectPassesAtTwiceTheScale("ProgressWindow.TextsFitAtTheDesktopFontAndALargerFont");
}

TEST(ProgressWindow, BadArgumentsFailBeforeAnythingChanges) {
    TMzkfrmProgress window;
    // Each case pairs a bad input with the line the failure reports: negative steps, or zero
    // levels.
    const struct { int steps, levels, line; } cases[] = {{-1, 3, 72}, {5, 0, 73}};
    for (const auto& c : cases) {
        try {
            window.AddLevel(c.steps, S("x"), c.levels, false, true);
            ADD_FAILURE() << "no failure for steps " << c.steps << ", levels " << c.levels;
        } catch (const AssertionFailure& failure) {
            EXPECT_EQ(failure.text(), S("Assertion failure"));
            EXPECT_EQ(failure.Source(), S("standard\\code\\forms\\MzkProgressFrm"));
            EXPECT_EQ(failure.Line(), c.line);
        }
    }
    // Both failures left no bar and no shown window, even though cancel was requested.
    EXPECT_TRUE(Gauges(window).isEmpty());
    EXPECT_FALSE(window.isVisible());
    // The window is still usable afterwards; its first level gets index 0.
    EXPECT_EQ(window.AddLevel(1, S("x"), 1, false, false), 0);
}

TEST(Gauge, KeepsThePositionWithinItsRange) {
    TGauge gauge;
    gauge.SetMaxValue(3);
    EXPECT_EQ(gauge.PercentDone(), 0);
    // With a maximum of 3, whole percentages truncate: 1/3 gives 33 and 2/3 gives 66. The fourth
    // step stays at 100 because progress stops at the maximum.
    const int expected[] = {33, 66, 100, 100};
    for (const int percent : expected) {
        gauge.AddProgress(1);
        EXPECT_EQ(gauge.PercentDone(), percent);
    }
    EXPECT_EQ(gauge.Progress(), 3);
    // Negative progress stops at 0.
    gauge.AddProgress(-10);
    EXPECT_EQ(gauge.Progress(), 0);
    // With a maximum of 0 the percentage is 0 rather than a division by zero.
    gauge.SetMaxValue(0);
    gauge.AddProgress(5);
    EXPECT_EQ(gauge.PercentDone(), 0) << "no steps shows 0 %";
}

TEST(Gauge, DrawsTheBarUpToThePercentage) {
    TGauge gauge;
    // A 1-pixel black border leaves 100 inner columns, so 25 % fills columns 1 to 25 in navy and
    // leaves column 26 onward white.
    gauge.resize(102, 16);
    gauge.SetMaxValue(4);
    gauge.AddProgress(1);
    const QImage image = gauge.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(101, 15), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(1, 1), qRgb(0, 0, 128));
    EXPECT_EQ(image.pixel(25, 1), qRgb(0, 0, 128));
    EXPECT_EQ(image.pixel(26, 1), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(100, 14), qRgb(255, 255, 255));
}

TEST(Gauge, RepaintsOnlyWhenTheWholePercentageChanges) {
    PaintCounter counter;
    TGauge gauge;
    gauge.SetMaxValue(1000);
    gauge.show();
    QCoreApplication::processEvents();
    // The filter is installed after the paints from show have run, so only later paints are
    // counted.
    gauge.installEventFilter(&counter);
    // 9 of 1000 is 0.9 %, still 0 whole percent, so AddProgress returns false and nothing is
    // repainted. One more step gives 1 %, returns true and causes exactly one paint.
    EXPECT_FALSE(gauge.AddProgress(9));
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
    EXPECT_TRUE(gauge.AddProgress(1));
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 1);
}

TEST_F(ProgressOperations, CancelLastsUntilTheOutermostLevelCloses) {
    // BeginProgress returns the level index, and its fourth text becomes the window title.
    EXPECT_EQ(BeginProgress(3, S("Convirtiendo archivos ..."), 3, S("Por favor espere ..."), true), 0);
    TMzkfrmProgress* window = ShownWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), S("Por favor espere ..."));
    EXPECT_EQ(BeginProgress(2, S("Convirtiendo archivo ..."), 3, S("Por favor espere ..."), false), 1);
    EXPECT_FALSE(ProgressCancelled());
    // A click sets the cancelled state and disables the button.
    CancelButton(*window).click();
    EXPECT_TRUE(ProgressCancelled());
    EXPECT_FALSE(CancelButton(*window).isEnabled());
    // Closing only the inner level keeps the cancelled state, and a new inner level still sees it.
    EndProgress(1);
    EXPECT_TRUE(ProgressCancelled());
    EXPECT_EQ(BeginProgress(2, S("Convirtiendo archivo ..."), 3, S("Por favor espere ..."), false), 1);
    EXPECT_TRUE(ProgressCancelled());
    EndProgress(1);
    // Closing level 0 leaves no progress window and clears the cancelled state, so the next batch
    // starts with the button enabled.
    EndProgress(0);
    EXPECT_EQ(ShownWindow(), nullptr);
    EXPECT_FALSE(ProgressCancelled());
    BeginProgress(3, S("again"), 3, S("c"), true);
    EXPECT_FALSE(ProgressCancelled());
    EXPECT_TRUE(CancelButton(*ShownWindow()).isEnabled());
}

// Three files: the upper bar counts files, the lower one fills once per file and goes between files.
TEST_F(ProgressOperations, BatchOfThreeFilesShowsTwoBars) {
    BeginProgress(3, S("files"), 3, S("c"), true);
    TMzkfrmProgress* window = ShownWindow();
    ASSERT_NE(window, nullptr);
    int twoBars = 0;
    for (const int percent : {33, 66, 100}) {
        // Each file opens level 1 with 4 blocks. The window height is recorded on the first file
        // and must stay the same afterwards, since the window never shrinks.
        EXPECT_EQ(BeginProgress(4, S("file"), 3, S("c"), false), 1);
        EXPECT_EQ(Gauges(*window).size(), 2);
        if (!twoBars)
            twoBars = window->height();
        for (int block = 0; block < 4; ++block)
            StepProgress(1, 1, {});
        EXPECT_EQ(Gauges(*window)[1]->PercentDone(), 100);
        EndProgress(1);
        EXPECT_EQ(Gauges(*window).size(), 1);
        // One file step on the outer bar gives 1/3, 2/3 and 3/3, which are 33, 66 and 100 %.
        StepProgress(0, 1, {});
        EXPECT_EQ(Gauges(*window)[0]->PercentDone(), percent);
        EXPECT_EQ(window->height(), twoBars);
    }
}

TEST_F(ProgressOperations, StepsLetPendingEventsRun) {
    BeginProgress(1000, S("blocks"), 3, S("c"), false);
    bool ran = false;
    // Queues a lambda on the application object; it runs only when pending events are processed.
    const auto post = [&] {
        QMetaObject::invokeMethod(
            qApp, [&] { ran = true; }, Qt::QueuedConnection);
    };
    post();
    StepProgress(0, 10, {}); // 1 %: repaints and processes events
    EXPECT_TRUE(ran);
    ran = false;
    post();
    // The 20 ms pause lets time pass since the previous round of events, without changing the
    // percentage.
    QThread::msleep(20);
    StepProgress(0, 1, {}); // same percentage, but the last round of events is long past
    EXPECT_TRUE(ran);
}

TEST_F(ProgressOperations, FocusGoesBackWhenTheWindowCloses) {
    // A shown window with a focused line edit is the focus that must come back.
    QWidget main;
    auto* edit = new QLineEdit(&main);
    main.show();
    QApplication::setActiveWindow(&main);
    edit->setFocus();
    QCoreApplication::processEvents();
    // Some platforms refuse focus to test windows, and then the check below would mean nothing.
    if (QApplication::focusWidget() != edit)
        GTEST_SKIP() << "this platform does not give the test window the focus";
    BeginProgress(2, S("x"), 3, S("c"), false);
    // The progress window is both activated and made the active window, so it holds the focus
    // before it closes.
    ShownWindow()->activateWindow();
    QApplication::setActiveWindow(ShownWindow());
    QCoreApplication::processEvents();
    EndProgress(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), edit);
}

// Every open places the window as asked (the operations always ask for not topmost), in place.
TEST(ProgressWindow, StayOnTopChangesOnlyTheStackingOrder) {
    TMzkfrmProgress window;
    // The fourth argument true sets the stay-on-top flag. The next AddLevel, passing false, clears
    // it again.
    window.AddLevel(3, S("files"), 3, true, false);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    window.AddLevel(3, S("file"), 3, false, false);
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    const QRect placed = window.geometry();
    // Setting the flag leaves the window shown and at the same geometry.
    window.SetStayOnTop(true);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.geometry(), placed);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}
