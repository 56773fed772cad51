// SPDX-License-Identifier: GPL-3.0-or-later
#include "CoolPanel.h"

#include <QImage>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Converts the grab to RGB32 so that pixel() gives opaque QRgb values in one format, and so that
// two grabs can be compared whole with operator==.
QImage Grab(QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Pieces are loaded from the ":/coolpanel/" resource prefix as BMP. A wrong name gives a null
// image, which the first test asserts against before it checks format or size.
QImage Piece(const QString& name) {
    return QImage(QStringLiteral(":/coolpanel/") + name, "BMP");
}

// qRgb sets alpha to 255, which matches what pixel() returns for the RGB32 images made by Grab.
QRgb Rgb(int r, int g, int b) {
    return qRgb(r, g, b);
}

// True when every pixel of `area` in `image` has the colour `rgb`.
bool AllOf(const QImage& image, const QRect& area, QRgb rgb) {
    // QRect's bottom() and right() are inclusive (top + height - 1), hence the <= bounds. For
    // example, QRect(0, 107, 434, 1) covers only row 107, with x running from 0 to 433.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != rgb)
                return false;
    return true;
}

// True when the part of `image` at `at` is the piece stretched to `size` pixel by pixel.
bool ShowsPiece(const QImage& image, QPoint at, const QImage& piece, QSize size) {
    // Nearest-neighbour check: each target pixel maps back to a source pixel by integer division.
    // A 1-pixel-wide N piece drawn 402 wide gives x * 1 / 402 = 0 for every x below 402, so its
    // single column repeats. A 16x16 corner drawn at 16x16 maps one to one. The size must not be
    // zero in either dimension.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const QRgb expected = piece.pixel(x * piece.width() / size.width(), y * piece.height() / size.height());
            if (image.pixel(at + QPoint(x, y)) != expected)
                return false;
        }
    return true;
}

// 434x108 leaves 402x76 between the 16-pixel corners (434 - 32, 108 - 32). The tests below place
// corners at x 418 and y 92.
struct PanelFixture : ::testing::Test {
    PanelFixture() { panel.resize(434, 108); }
    TCoolPanel panel;
};

} // namespace

// Loops over 2 frames times 8 names, so 16 pieces. A panel is constructed first and stays alive
// while they are loaded.
TEST(CoolPanelPieces, AreEightBitPaletteImagesOfTheirSizes) {
    TCoolPanel registersPieces;
    for (const char* frame : {"BORDER", "HOLE"}) {
        for (const char* name : {"N", "S", "E", "W", "NE", "NW", "SE", "SW"}) {
            const QString piece = QLatin1StringView(frame) + u' ' + QLatin1StringView(name);
            SCOPED_TRACE(piece.toStdString());
            const QImage image = Piece(piece);
            ASSERT_FALSE(image.isNull());
            EXPECT_EQ(image.format(), QImage::Format_Indexed8);
            const int length = std::strlen(name);
            // Two-letter names are corners (16x16). N and S edges are 1 wide and 16 high, since
            // they get stretched across. E and W edges are 16 wide and 1 high, since they get
            // stretched down.
            const QSize size = length == 2                          ? QSize(16, 16)
                               : (name[0] == 'N' || name[0] == 'S') ? QSize(1, 16)
                                                                    : QSize(16, 1);
            EXPECT_EQ(image.size(), size);
        }
    }
    // The innermost pixel (15, 15) of each NW corner is the colour that the interior of that style
    // is filled with in the tests below.
    EXPECT_EQ(Piece(QStringLiteral("BORDER NW")).pixel(15, 15), Rgb(210, 210, 210));
    EXPECT_EQ(Piece(QStringLiteral("HOLE NW")).pixel(15, 15), Rgb(126, 147, 170));
}

TEST_F(PanelFixture, StartsRaisedWithTheCreationValues) {
    EXPECT_EQ(panel.PanelStyle(), TCoolPanel::psRised);
    EXPECT_EQ(panel.Color(), QColor(255, 255, 255));
    EXPECT_EQ(panel.BorderColor(), QColor(128, 128, 128));
    EXPECT_EQ(panel.BorderArc(), 20);
    EXPECT_EQ(panel.RoundedCorners(), TCoolPanel::ckNW | TCoolPanel::ckNE | TCoolPanel::ckSW | TCoolPanel::ckSE);
    EXPECT_EQ(panel.DrawnSides(), TCoolPanel::skTop | TCoolPanel::skBottom | TCoolPanel::skLeft | TCoolPanel::skRight);
    EXPECT_TRUE(panel.DefaultBackgroundColor());
    // With the default flag set, the background reads as the raised pieces' interior grey, not as
    // a stored value.
    EXPECT_EQ(panel.BackgroundColor(), QColor(210, 210, 210));
}

// The message window's panel: corners whole, edges stretched to 402 across and 76 down, grey inside.
TEST_F(PanelFixture, RaisedFrameIsBuiltFromTheEightPieces) {
    const QImage image = Grab(panel);
    ASSERT_EQ(image.size(), QSize(434, 108));
    const QSize corner(16, 16);
    EXPECT_TRUE(ShowsPiece(image, {0, 0}, Piece(QStringLiteral("BORDER NW")), corner));
    EXPECT_TRUE(ShowsPiece(image, {418, 0}, Piece(QStringLiteral("BORDER NE")), corner));
    EXPECT_TRUE(ShowsPiece(image, {0, 92}, Piece(QStringLiteral("BORDER SW")), corner));
    EXPECT_TRUE(ShowsPiece(image, {418, 92}, Piece(QStringLiteral("BORDER SE")), corner));
    EXPECT_TRUE(ShowsPiece(image, {16, 0}, Piece(QStringLiteral("BORDER N")), {402, 16}));
    EXPECT_TRUE(ShowsPiece(image, {16, 92}, Piece(QStringLiteral("BORDER S")), {402, 16}));
    EXPECT_TRUE(ShowsPiece(image, {0, 16}, Piece(QStringLiteral("BORDER W")), {16, 76}));
    EXPECT_TRUE(ShowsPiece(image, {418, 16}, Piece(QStringLiteral("BORDER E")), {16, 76}));
    // The interior rectangle starts right after the corners and is filled with the same grey as
    // BORDER NW's innermost pixel.
    EXPECT_TRUE(AllOf(image, QRect(16, 16, 402, 76), Rgb(210, 210, 210)));
}

TEST_F(PanelFixture, LoweredFrameUsesTheHolePieces) {
    // Only the piece set changes with the style. The layout offsets are the same as in the raised
    // test.
    panel.setPanelStyle(TCoolPanel::psLowered);
    const QImage image = Grab(panel);
    EXPECT_TRUE(ShowsPiece(image, {418, 92}, Piece(QStringLiteral("HOLE SE")), {16, 16}));
    EXPECT_TRUE(ShowsPiece(image, {16, 0}, Piece(QStringLiteral("HOLE N")), {402, 16}));
    EXPECT_TRUE(AllOf(image, QRect(16, 16, 402, 76), Rgb(126, 147, 170)));
}

// The flat style's face, outline and properties do not show in the bitmap styles, and the
// background colour reads as the pieces' interior whatever was written.
TEST_F(PanelFixture, FlatSettingsChangeNothingInTheBitmapStyles) {
    const QImage before = Grab(panel);
    panel.setColor(Qt::blue);
    panel.setBorderColor(Qt::red);
    panel.setBorderArc(5);
    panel.setRoundedCorners({});
    panel.setDrawnSides(TCoolPanel::skTop);
    panel.setBackgroundColor(Qt::green);
    panel.setDefaultBackgroundColor(false);
    // The whole image must be unchanged, so none of the seven setters may affect drawing while the
    // style is raised.
    EXPECT_EQ(Grab(panel), before);
    // setDefaultBackgroundColor(false) with a stored green still reads as the raised interior grey
    // in a bitmap style.
    EXPECT_EQ(panel.BackgroundColor(), QColor(210, 210, 210));
}

// Flat keeps the pieces of the style before it, so the corners are cut out in their interior colour.
TEST_F(PanelFixture, FlatStyleCutsCornersInTheColourOfThePreviousPieces) {
    const struct {
        TCoolPanel::TPanelStyle before;
        QRgb corner;
    } cases[] = {{TCoolPanel::psRised, Rgb(210, 210, 210)}, {TCoolPanel::psLowered, Rgb(126, 147, 170)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.before));
        // The bitmap style is set just before psFlat, because the corner colour tested comes from
        // whichever piece set was used last.
        panel.setPanelStyle(c.before);
        panel.setPanelStyle(TCoolPanel::psFlat);
        const QImage image = Grab(panel);
        // The four extreme corners and (4, 4) all lie outside the 20-pixel arc, so they show the
        // background rather than the face or the outline.
        for (const QPoint corner : {QPoint(0, 0), QPoint(433, 0), QPoint(0, 107), QPoint(433, 107), QPoint(4, 4)})
            EXPECT_EQ(image.pixel(corner), c.corner) << corner.x() << "," << corner.y();
        EXPECT_EQ(image.pixel(217, 54), Rgb(255, 255, 255)); // the face
        EXPECT_EQ(image.pixel(20, 20), Rgb(255, 255, 255));  // inside the arc
        EXPECT_EQ(image.pixel(217, 0), Rgb(128, 128, 128));  // the outline
        EXPECT_EQ(image.pixel(433, 54), Rgb(128, 128, 128));
        // x = 19 is just inside where a 20-pixel arc meets the straight top line, so the outline
        // must be continuous there.
        EXPECT_EQ(image.pixel(19, 0), Rgb(128, 128, 128)); // where the top line meets the arc
        EXPECT_EQ(panel.BackgroundColor().rgb(), c.corner);
    }
}

// Once the default flag is cleared, flat style reads and paints the stored colour instead of the
// previous pieces' interior.
TEST_F(PanelFixture, FlatStyleTakesTheStoredBackgroundWhenNotDefault) {
    panel.setPanelStyle(TCoolPanel::psFlat);
    panel.setBackgroundColor(QColor(1, 2, 3));
    panel.setDefaultBackgroundColor(false);
    EXPECT_EQ(panel.BackgroundColor(), QColor(1, 2, 3));
    EXPECT_EQ(Grab(panel).pixel(0, 0), Rgb(1, 2, 3));
}

TEST_F(PanelFixture, FlatStyleWithoutRoundedCornersIsAnOutlinedRectangle) {
    panel.setPanelStyle(TCoolPanel::psFlat);
    panel.setRoundedCorners({});
    panel.setColor(QColor(10, 20, 30));
    panel.setBorderColor(QColor(200, 100, 50));
    const QImage image = Grab(panel);
    const QRgb border = Rgb(200, 100, 50);
    EXPECT_TRUE(AllOf(image, QRect(0, 0, 434, 1), border));
    EXPECT_TRUE(AllOf(image, QRect(0, 107, 434, 1), border));
    EXPECT_TRUE(AllOf(image, QRect(0, 0, 1, 108), border));
    EXPECT_TRUE(AllOf(image, QRect(433, 0, 1, 108), border));
    // The outline is exactly one pixel wide on every side, and the face fills the 432x106
    // rectangle inside it.
    EXPECT_TRUE(AllOf(image, QRect(1, 1, 432, 106), Rgb(10, 20, 30)));
}

TEST_F(PanelFixture, FlatStyleOutlinesOnlyTheDrawnSides) {
    panel.setPanelStyle(TCoolPanel::psFlat);
    panel.setRoundedCorners({});
    panel.setDrawnSides(TCoolPanel::skBottom | TCoolPanel::skRight);
    const QImage image = Grab(panel);
    const QRgb white = Rgb(255, 255, 255), grey = Rgb(128, 128, 128);
    // This rectangle leaves out only the last column and row, so the undrawn top and left edges
    // must show the face colour.
    EXPECT_TRUE(AllOf(image, QRect(0, 0, 433, 107), white));
    EXPECT_TRUE(AllOf(image, QRect(0, 107, 434, 1), grey));
    EXPECT_TRUE(AllOf(image, QRect(433, 0, 1, 108), grey));
}
