// SPDX-License-Identifier: GPL-3.0-or-later
#include "MzkLevel.h"
#include "PaintCounter.h"

#include <QCoreApplication>
#include <QImage>
#include <gtest/gtest.h>
#include <vector>

namespace {

QImage Grab(QWidget& widget) {
    // Converted to RGB32 so that pixel() returns opaque values that compare equal to qRgb colours.
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The lit colours are the full band colours. The dim ones are those colours halved by HalfColor:
// 255 becomes 127.
const QRgb kRed = qRgb(255, 0, 0), kYellow = qRgb(255, 255, 0), kLime = qRgb(0, 255, 0);
const QRgb kDimRed = qRgb(127, 0, 0), kDimYellow = qRgb(127, 127, 0), kDimLime = qRgb(0, 127, 0);

// A run of rows (or columns) of the bar in one colour, both ends included.
struct Stretch {
    int first, last;
    QRgb colour;
};

// Checks that the bar's inner cross extent shows `runs` along its long axis.
void ExpectRuns(const QImage& image, bool vertical, int margin, const std::vector<Stretch>& runs) {
    // The inner extent across the bar runs from margin to crossEnd-1. For the 15-wide vertical
    // meter with margin 2, that is columns 2 to 12.
    const int crossEnd = (vertical ? image.width() : image.height()) - margin;
    for (const Stretch& run : runs)
        for (int along = run.first; along <= run.last; ++along)
            for (int across = margin; across < crossEnd; ++across) {
                const QPoint p = vertical ? QPoint(across, along) : QPoint(along, across);
                // ASSERT stops at the first wrong pixel, so a bad run reports a single failure
                // instead of hundreds.
                ASSERT_EQ(image.pixel(p), run.colour) << "at " << p.x() << "," << p.y();
            }
}

// The main window's meter: 15 x 84, lowered border, 0 to 90, default bands.
struct MainMeter : ::testing::Test {
    // The fixture resizes the meter to the main window's size. A meter left unresized keeps its
    // default of 15 x 100.
    MainMeter() { meter.resize(15, 84); }
    TMzkLevel meter;
};

} // namespace

TEST(HalfColor, HalvesEachByteAndDropsTheSystemColourMark) {
    // Each byte is shifted down by one: 0xFF becomes 0x7F and 0x0B becomes 0x05.
    EXPECT_EQ(HalfColor(quint32(0x0000FF)), 0x00007Fu);
    EXPECT_EQ(HalfColor(quint32(0xFFFFFF)), 0x7F7F7Fu);
    EXPECT_EQ(HalfColor(quint32(0x03050B)), 0x010205u);
    // The top bit is dropped and the low bytes are halved as usual: 0x0F becomes 0x07.
    EXPECT_EQ(HalfColor(quint32(0x8000000F)), 0x000007u); // a system colour: its low bytes count
    EXPECT_EQ(HalfColor(QColor(255, 255, 0)), QColor(127, 127, 0));
}

TEST_F(MainMeter, StartsWithTheCreationValues) {
    // A separate meter is used because the fixture's meter has already been resized away from the
    // default size.
    TMzkLevel fresh;
    EXPECT_EQ(fresh.size(), QSize(15, 100));
    EXPECT_EQ(fresh.TickHeight(), 0);
    EXPECT_EQ(fresh.BorderStyle(), TMzkLevel::bsLowered);
    EXPECT_EQ(fresh.Level(), 0);
    EXPECT_EQ(fresh.MaxValue(), 90);
    EXPECT_EQ(fresh.MinValue(), 0);
    EXPECT_EQ(fresh.HiLevelColor(), QColor(255, 0, 0));
    EXPECT_EQ(fresh.LowLevelColor(), QColor(0, 255, 0));
    EXPECT_EQ(fresh.MidLevelColor(), QColor(255, 255, 0));
    EXPECT_EQ(fresh.HiLevelPercent(), 25);
    EXPECT_EQ(fresh.MidLevelPercent(), 20);
    EXPECT_EQ(fresh.Style(), TMzkLevel::lsVertical);
}

// High band rows 2-21, middle 22-37, low 38-81; the level edge at 60 is row 33.
TEST_F(MainMeter, ShowsTheLevelInLitAndDimBands) {
    const struct {
        qint16 level;
        std::vector<Stretch> runs;
    } cases[] = {
        {0, {{2, 21, kDimRed}, {22, 37, kDimYellow}, {38, 81, kDimLime}}},
        {40, {{2, 21, kDimRed}, {22, 37, kDimYellow}, {38, 49, kDimLime}, {50, 81, kLime}}},
        {60, {{2, 21, kDimRed}, {22, 32, kDimYellow}, {33, 37, kYellow}, {38, 81, kLime}}},
        {80, {{2, 14, kDimRed}, {15, 21, kRed}, {22, 37, kYellow}, {38, 81, kLime}}},
        {90, {{2, 21, kRed}, {22, 37, kYellow}, {38, 81, kLime}}},
    };
    // The same meter serves every case; only the level changes. Level 0 leaves every band dim and
    // 90 lights them all.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        meter.setLevel(c.level);
        ExpectRuns(Grab(meter), true, 2, c.runs);
    }
}

// A band share of 0 or less gives that band no rows: its edge stays at the full end (high band) or
// at the high band's edge (middle band), never beyond the bar into the border.
TEST_F(MainMeter, BandsWithoutAShareTakeNoRows) {
    // A negative share counts as no share. With hiPercent -10 no red row appears, and with
    // midPercent -30 no yellow row appears.
    const struct {
        int hiPercent, midPercent;
        qint16 level;
        std::vector<Stretch> runs;
    } cases[] = {
        {-10, 30, 90, {{2, 5, kDimYellow}, {6, 17, kYellow}, {18, 81, kLime}}},
        {25, -30, 70, {{2, 21, kDimRed}, {22, 23, kDimLime}, {24, 81, kLime}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hiPercent);
        meter.setHiLevelPercent(c.hiPercent);
        meter.setMidLevelPercent(c.midPercent);
        meter.setLevel(c.level);
        const QImage image = Grab(meter);
        ExpectRuns(image, true, 2, c.runs);
        // Row 0 in grey and row 1 in dark grey show that the border's top strokes are still
        // intact, so no band was drawn into them.
        EXPECT_EQ(image.pixel(7, 0), qRgb(128, 128, 128));
        EXPECT_EQ(image.pixel(7, 1), qRgb(64, 64, 64));
    }
}

TEST_F(MainMeter, DrawsTheLoweredBorderStrokes) {
    const QImage image = Grab(meter);
    // The lowered style draws grey then dark grey on the top and left edges, and white then light
    // grey on the bottom and right. bsRaised swaps the outer and inner pairs.
    const QRgb grey = qRgb(128, 128, 128), white = qRgb(255, 255, 255), darkGrey = qRgb(64, 64, 64),
               lightGrey = qRgb(212, 208, 200);
    const struct {
        QPoint at;
        QRgb colour;
    } pixels[] = {{{0, 0}, grey},      {{0, 82}, grey},      {{13, 0}, grey},       {{14, 0}, white},
                  {{14, 83}, white},   {{0, 83}, white},     {{1, 1}, darkGrey},    {{1, 81}, darkGrey},
                  {{12, 1}, darkGrey}, {{13, 1}, lightGrey}, {{13, 82}, lightGrey}, {{2, 82}, lightGrey}};
    for (const auto& p : pixels)
        EXPECT_EQ(image.pixel(p.at), p.colour) << p.at.x() << "," << p.at.y();
    meter.setBorderStyle(TMzkLevel::bsRaised);
    const QImage raised = Grab(meter);
    EXPECT_EQ(raised.pixel(0, 0), white);
    EXPECT_EQ(raised.pixel(14, 83), grey);
    EXPECT_EQ(raised.pixel(1, 1), lightGrey);
    EXPECT_EQ(raised.pixel(13, 82), darkGrey);
}

// A level just above 0 puts the level edge below the bar; nothing is lit and the border stays whole.
TEST_F(MainMeter, LevelEdgeBeyondTheBandLightsNothing) {
    meter.setLevel(1);
    const QImage image = Grab(meter);
    ExpectRuns(image, true, 2, {{38, 81, kDimLime}});
    // Rows 82 and 83 are the inner and outer bottom border strokes, which are unchanged by a level
    // edge that falls beyond the bar.
    EXPECT_EQ(image.pixel(7, 82), qRgb(212, 208, 200));
    EXPECT_EQ(image.pixel(7, 83), qRgb(255, 255, 255));
}

TEST_F(MainMeter, EqualLimitsLightTheWholeBar) {
    // Raising the minimum to the maximum also pulls the level up to 90, so every band is lit.
    meter.setMinValue(90);
    EXPECT_EQ(meter.Level(), 90);
    ExpectRuns(Grab(meter), true, 2, {{2, 21, kRed}, {22, 37, kYellow}, {38, 81, kLime}});
}

TEST_F(MainMeter, TicksCutTheBarEveryTickHeightRows) {
    meter.setTickHeight(3);
    meter.setLevel(90);
    const QImage image = Grab(meter);
    // With tick height 3, every fourth row counted up from the bottom row 81 is black: 81, 77, …
    // 5. Row 5 is checked again on its own below.
    for (int y = 2; y <= 81; ++y) {
        const bool tick = y <= 81 && (81 - y) % 4 == 0;
        SCOPED_TRACE(y);
        for (int x = 2; x <= 12; ++x)
            EXPECT_EQ(image.pixel(x, y) == qRgb(0, 0, 0), tick);
    }
    EXPECT_EQ(image.pixel(7, 5), qRgb(0, 0, 0));
    EXPECT_NE(image.pixel(7, 1), qRgb(0, 0, 0));
    // Ticks stay inside columns 2 to 12; column 13 belongs to the border.
    EXPECT_NE(image.pixel(13, 81), qRgb(0, 0, 0));
}

TEST(MzkLevel, HorizontalBarFillsFromTheLeft) {
    TMzkLevel meter;
    meter.resize(84, 15);
    meter.setStyle(TMzkLevel::lsHorizontal);
    meter.setLevel(60);
    meter.setTickHeight(3);
    const QImage image = Grab(meter);
    // Low band columns 2-45, middle 46-61 (lit up to the edge at 51), high 62-81; ticks every 4th column.
    for (int x = 2; x <= 81; ++x) {
        SCOPED_TRACE(x);
        const QRgb band = x % 4 == 0 ? qRgb(0, 0, 0)
                          : x <= 45  ? kLime
                          : x <= 50  ? kYellow
                          : x <= 61  ? kDimYellow
                                     : kDimRed;
        for (int y = 2; y <= 12; ++y)
            ASSERT_EQ(image.pixel(x, y), band);
    }
}

TEST(MzkLevel, FlatAndNoBorderChangeTheMargin) {
    TMzkLevel meter;
    meter.resize(15, 84);
    meter.setLevel(90);
    meter.setBorderStyle(TMzkLevel::bsFlat);
    const QImage flat = Grab(meter);
    // The flat style draws a single black pixel ring, which leaves a margin of 1.
    for (const QPoint p : {QPoint(0, 0), QPoint(14, 0), QPoint(0, 83), QPoint(14, 83), QPoint(7, 0), QPoint(0, 40)})
        EXPECT_EQ(flat.pixel(p), qRgb(0, 0, 0));
    // E = 82: high band rows 1-20, middle 21-37, low 38-82.
    ExpectRuns(flat, true, 1, {{1, 20, kRed}, {21, 37, kYellow}, {38, 82, kLime}});
    meter.setBorderStyle(TMzkLevel::bsNone);
    // Without a border, the bar fills the whole widget: rows 0 to 83, margin 0.
    ExpectRuns(Grab(meter), true, 0, {{0, 20, kRed}, {21, 37, kYellow}, {38, 83, kLime}});
}

TEST(MzkLevel, SettersKeepTheLevelWithinTheLimits) {
    const struct {
        const char* name;
        void (*change)(TMzkLevel&);
        qint16 level, minValue, maxValue;
    } cases[] = {
        {"level above max", [](TMzkLevel& m) { m.setLevel(120); }, 90, 0, 90},
        {"level below min", [](TMzkLevel& m) { m.setLevel(-5); }, 0, 0, 90},
        {"max below level", [](TMzkLevel& m) { m.setMaxValue(40); }, 40, 0, 40},
        {"min above level", [](TMzkLevel& m) { m.setMinValue(70); }, 70, 70, 90},
        {"max below min", [](TMzkLevel& m) { m.setMaxValue(-10); }, 0, 0, 0},
        {"min above max", [](TMzkLevel& m) { m.setMinValue(100); }, 90, 90, 90},
    };
    // Every case starts from a new meter at level 60 before its single change. A maximum set below
    // the minimum is raised to the minimum, and a minimum set above the maximum is lowered to it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMzkLevel meter;
        meter.setLevel(60);
        c.change(meter);
        EXPECT_EQ(meter.Level(), c.level);
        EXPECT_EQ(meter.MinValue(), c.minValue);
        EXPECT_EQ(meter.MaxValue(), c.maxValue);
    }
}

TEST(MzkLevel, RepaintsOnlyWhenAValueChanges) {
    PaintCounter counter;
    TMzkLevel meter;
    meter.show();
    QCoreApplication::processEvents();
    // The filter is installed only after the first show and processEvents, so the initial paint is
    // not counted.
    meter.installEventFilter(&counter);
    // Resets the count, applies the change, then processes events so that any scheduled repaint is
    // delivered before the count is read.
    const auto paintsAfter = [&](auto change) {
        counter.paints = 0;
        change();
        QCoreApplication::processEvents();
        return counter.paints;
    };
    EXPECT_EQ(paintsAfter([&] { meter.setLevel(0); }), 0);
    EXPECT_EQ(paintsAfter([&] { meter.setLevel(-3); }), 0); // limited to the 0 it already shows
    EXPECT_EQ(paintsAfter([&] { meter.setTickHeight(0); }), 0);
    // The colour set is the default middle colour, so nothing changes and no repaint follows.
    EXPECT_EQ(paintsAfter([&] { meter.setMidLevelColor(QColor(255, 255, 0)); }), 0);
    EXPECT_EQ(paintsAfter([&] { meter.setLevel(10); }), 1);
    EXPECT_EQ(paintsAfter([&] { meter.setHiLevelPercent(30); }), 1);
}
