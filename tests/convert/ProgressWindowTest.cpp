#include "Gauge.h"
#include "MzkProgressFrm.h"
#include "PaintCounter.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <gtest/gtest.h>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The progress window shown by the operations, or null when none exists.
TMzkfrmProgress* ShownWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<TMzkfrmProgress*>(widget))
            return window;
    return nullptr;
}

QList<TGauge*> Gauges(const QWidget& window) {
    return window.findChildren<TGauge*>();
}
QList<QLabel*> Labels(const QWidget& window) {
    return window.findChildren<QLabel*>();
}
QPushButton& CancelButton(const QWidget& window) {
    return *window.findChild<QPushButton*>(QStringLiteral("btnCancelar"));
}
QRect Screen() {
    return QGuiApplication::primaryScreen()->geometry();
}

// The operations with the progress window as their presenter.
struct ProgressOperations : ::testing::Test {
    ProgressOperations() { SetProgressWindowFactory(MakeProgressWindow); }
    ~ProgressOperations() override {
        EndProgress(0);
        SetProgressWindowFactory({});
    }
};

} // namespace

TEST(ProgressWindow, GrowsForBarsAndTheCancelButton) {
    const struct {
        const char* name;
        std::vector<bool> levelsWithCancel;
        int height, buttonTop;
        bool buttonShown;
    } cases[] = {
        {"one bar", {false}, 64, 0, false},
        {"one bar and cancel", {true}, 105, 64, true},
        {"two bars and cancel", {true, false}, 145, 104, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMzkfrmProgress window;
        for (const bool cancel : c.levelsWithCancel)
            window.AddLevel(10, S("Convirtiendo"), 3, false, cancel);
        EXPECT_EQ(window.size(), QSize(271, c.height));
        EXPECT_EQ(window.y(), (Screen().height() - c.height) / 2);
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(CancelButton(window).isVisible(), c.buttonShown);
        EXPECT_EQ(CancelButton(window).geometry(), QRect(97, c.buttonTop, 75, 25));
        const QList<TGauge*> gauges = Gauges(window);
        ASSERT_EQ(gauges.size(), qsizetype(c.levelsWithCancel.size()));
        for (int n = 0; n < gauges.size(); ++n) {
            EXPECT_EQ(gauges[n]->geometry(), QRect(16, n * 40 + 23, 239, 16));
            EXPECT_EQ(Labels(window)[n]->pos(), QPoint(16, n * 40 + 8));
        }
    }
}

TEST(ProgressWindow, NeverShrinksAndReusesClosedPlaces) {
    TMzkfrmProgress window;
    EXPECT_EQ(window.AddLevel(3, S("files"), 3, false, true), 0);
    EXPECT_EQ(window.AddLevel(5, S("blocks"), 3, false, false), 1);
    window.CloseLevels(1);
    EXPECT_EQ(Gauges(window).size(), 1);
    EXPECT_EQ(Labels(window).size(), 1);
    EXPECT_EQ(window.height(), 145);
    EXPECT_EQ(CancelButton(window).y(), 104);
    EXPECT_EQ(window.AddLevel(5, S("next"), 3, false, false), 1);
    EXPECT_EQ(Gauges(window)[1]->y(), 63);
    EXPECT_EQ(window.height(), 145);
}

TEST(ProgressWindow, ClosingBelowTheFirstLevelClosesThemAll) {
    TMzkfrmProgress window;
    window.AddLevel(3, S("files"), 3, false, false);
    window.AddLevel(3, S("file"), 3, false, false);
    window.CloseLevels(-1);
    EXPECT_TRUE(Gauges(window).isEmpty());
    EXPECT_TRUE(Labels(window).isEmpty());
    EXPECT_EQ(window.AddLevel(3, S("again"), 3, false, false), 0);
}

TEST(ProgressWindow, LevelsBeyondTheBarsShowNothing) {
    TMzkfrmProgress window;
    EXPECT_EQ(window.AddLevel(4, S("outer"), 1, false, false), 0);
    EXPECT_EQ(window.AddLevel(4, S("inner"), 1, false, true), 1);
    ASSERT_EQ(Gauges(window).size(), 1);
    EXPECT_FALSE(CancelButton(window).isVisible()) << "a level without a bar does not show cancel";
    window.StepLevel(1, 2, S("ignored"));
    window.SetLevelText(1, S("ignored"));
    EXPECT_EQ(Gauges(window)[0]->Progress(), 0);
    EXPECT_EQ(Labels(window)[0]->text(), S("outer"));
    window.StepLevel(0, 2, S("halfway"));
    EXPECT_EQ(Gauges(window)[0]->PercentDone(), 50);
    EXPECT_EQ(Labels(window)[0]->text(), S("halfway"));
    EXPECT_EQ(window.height(), 64);
}

TEST(ProgressWindow, LongLabelWidensAndRecentresTheWindow) {
    TMzkfrmProgress window;
    window.AddLevel(3, S("x"), 3, false, true);
    window.AddLevel(3, QString(40, u'W'), 3, false, false);
    const int wide = Labels(window)[1]->width() + 32;
    ASSERT_GT(wide, 271);
    EXPECT_EQ(window.width(), wide);
    EXPECT_EQ(window.x(), (Screen().width() - wide) / 2);
    for (TGauge* gauge : Gauges(window))
        EXPECT_EQ(gauge->width(), wide - 32);
    EXPECT_EQ(CancelButton(window).x(), qRound(134.0 * wide / 271) - 37);

    window.AddLevel(3, QString(2000, u'W'), 3, false, false);
    EXPECT_EQ(window.width(), Screen().width());
    EXPECT_EQ(window.x(), 0);
}

TEST(ProgressWindow, BadArgumentsFailBeforeAnythingChanges) {
    TMzkfrmProgress window;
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
    EXPECT_TRUE(Gauges(window).isEmpty());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.AddLevel(1, S("x"), 1, false, false), 0);
}

TEST(Gauge, KeepsThePositionWithinItsRange) {
    TGauge gauge;
    gauge.SetMaxValue(3);
    EXPECT_EQ(gauge.PercentDone(), 0);
    const int expected[] = {33, 66, 100, 100};
    for (const int percent : expected) {
        gauge.AddProgress(1);
        EXPECT_EQ(gauge.PercentDone(), percent);
    }
    EXPECT_EQ(gauge.Progress(), 3);
    gauge.AddProgress(-10);
    EXPECT_EQ(gauge.Progress(), 0);
    gauge.SetMaxValue(0);
    gauge.AddProgress(5);
    EXPECT_EQ(gauge.PercentDone(), 0) << "no steps shows 0 %";
}

TEST(Gauge, DrawsTheBarUpToThePercentage) {
    TGauge gauge;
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
    gauge.installEventFilter(&counter);
    EXPECT_FALSE(gauge.AddProgress(9));
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
    EXPECT_TRUE(gauge.AddProgress(1));
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 1);
}

TEST_F(ProgressOperations, CancelLastsUntilTheOutermostLevelCloses) {
    EXPECT_EQ(BeginProgress(3, S("Convirtiendo archivos ..."), 3, S("Por favor espere ..."), true), 0);
    TMzkfrmProgress* window = ShownWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), S("Por favor espere ..."));
    EXPECT_EQ(BeginProgress(2, S("Convirtiendo archivo ..."), 3, S("Por favor espere ..."), false), 1);
    EXPECT_FALSE(ProgressCancelled());
    CancelButton(*window).click();
    EXPECT_TRUE(ProgressCancelled());
    EXPECT_FALSE(CancelButton(*window).isEnabled());
    EndProgress(1);
    EXPECT_TRUE(ProgressCancelled());
    EXPECT_EQ(BeginProgress(2, S("Convirtiendo archivo ..."), 3, S("Por favor espere ..."), false), 1);
    EXPECT_TRUE(ProgressCancelled());
    EndProgress(1);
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
    for (const int percent : {33, 66, 100}) {
        EXPECT_EQ(BeginProgress(4, S("file"), 3, S("c"), false), 1);
        EXPECT_EQ(Gauges(*window).size(), 2);
        for (int block = 0; block < 4; ++block)
            StepProgress(1, 1, {});
        EXPECT_EQ(Gauges(*window)[1]->PercentDone(), 100);
        EndProgress(1);
        EXPECT_EQ(Gauges(*window).size(), 1);
        StepProgress(0, 1, {});
        EXPECT_EQ(Gauges(*window)[0]->PercentDone(), percent);
        EXPECT_EQ(window->height(), 145);
    }
}

TEST_F(ProgressOperations, StepsLetPendingEventsRun) {
    BeginProgress(1000, S("blocks"), 3, S("c"), false);
    bool ran = false;
    const auto post = [&] {
        QMetaObject::invokeMethod(
            qApp, [&] { ran = true; }, Qt::QueuedConnection);
    };
    post();
    StepProgress(0, 10, {}); // 1 %: repaints and processes events
    EXPECT_TRUE(ran);
    ran = false;
    post();
    QThread::msleep(20);
    StepProgress(0, 1, {}); // same percentage, but the last round of events is long past
    EXPECT_TRUE(ran);
}

TEST_F(ProgressOperations, FocusGoesBackWhenTheWindowCloses) {
    QWidget main;
    auto* edit = new QLineEdit(&main);
    main.show();
    QApplication::setActiveWindow(&main);
    edit->setFocus();
    QCoreApplication::processEvents();
    if (QApplication::focusWidget() != edit)
        GTEST_SKIP() << "this platform does not give the test window the focus";
    BeginProgress(2, S("x"), 3, S("c"), false);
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
    window.AddLevel(3, S("files"), 3, true, false);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    window.AddLevel(3, S("file"), 3, false, false);
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    const QRect placed = window.geometry();
    window.SetStayOnTop(true);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.geometry(), placed);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}
