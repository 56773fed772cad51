// SPDX-License-Identifier: GPL-3.0-or-later
#include "MensajesFrm.h"
#include "CoolPanel.h"
#include "TextFit.h"

#include <QApplication>
#include <QCoreApplication>
#include <QScreen>
#include <QLabel>
#include <QProgressBar>
#include <gtest/gtest.h>
#include <optional>

// The window is fixed at 434 by 108 with no frame, and the raised panel covers it exactly.
TEST(MensajesFrm, IsABorderlessWindowFacedByARaisedPanel) {
    TfrmMensajes window;
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.size(), QSize(434, 108));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    TCoolPanel& panel = *window.CoolPanel1();
    EXPECT_EQ(panel.geometry(), QRect(0, 0, 434, 108));
    EXPECT_EQ(panel.PanelStyle(), TCoolPanel::psRised);
    EXPECT_EQ(panel.BorderArc(), 20);

    // Corner pixels must match the panel's north-west border bitmap at the same points, and (217,
    // 20), halfway across the width, must show the panel's grey face.
    const QImage image = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage corner = QImage(QStringLiteral(":/coolpanel/BORDER NW"), "BMP");
    for (const QPoint p : {QPoint(0, 0), QPoint(3, 3), QPoint(15, 15)})
        EXPECT_EQ(image.pixel(p), corner.pixel(p));
    EXPECT_EQ(image.pixel(217, 20), qRgb(210, 210, 210));
}

TEST(MensajesFrm, HoldsTheMessageAboveTheBarOnThePanel) {
    TfrmMensajes window;
    window.show();
    QLabel& label = *window.lblMensaje();
    QProgressBar& bar = *window.prgGraba();
    EXPECT_EQ(label.parentWidget(), window.CoolPanel1());
    EXPECT_EQ(bar.parentWidget(), window.CoolPanel1());
    // Both controls sit 16 pixels in from each side, so each width is the window width less 32.
    for (const QWidget* control : {static_cast<QWidget*>(&label), static_cast<QWidget*>(&bar)}) {
        EXPECT_EQ(control->x(), 16);
        EXPECT_EQ(control->width(), window.width() - 32);
    }
    // The label must end above the bar's top edge, so the two never overlap.
    EXPECT_LT(label.geometry().bottom(), bar.y());
    EXPECT_GE(bar.height(), 17);
    EXPECT_TRUE(label.font().bold());
    EXPECT_EQ(label.alignment(), Qt::AlignCenter);
    EXPECT_TRUE(label.text().isEmpty());
    EXPECT_EQ(bar.minimum(), 0);
    EXPECT_EQ(bar.maximum(), 100);
    EXPECT_EQ(bar.value(), 0);
}

// Run once more at twice the scale by the test below.
TEST(MensajesFrm, TextsFitAtTheDesktopFontALargerFontAndALongerMessage) {
    // A pixel size of 0 leaves the application font as it is; a nonzero size installs a font of
    // that size for one pass only.
    const struct {
        int pixels;
        QString message;
    } cases[] = {
        {0, QStringLiteral("Nivelando volumen ...")},
        {16, QStringLiteral("Nivelando volumen ...")},
        {0, QString(60, u'W')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString() + " at " + std::to_string(c.pixels));
        // Declared before the window, so it is destroyed after it and the font stays in force for
        // the window's whole life.
        std::optional<ScopedApplicationFont> font;
        if (c.pixels)
            font.emplace(c.pixels);
        TfrmMensajes window;
        window.lblMensaje()->setText(c.message);
        window.show();
        QCoreApplication::processEvents();
        EXPECT_DOUBLE_EQ(window.devicePixelRatio(), ExpectedScale());
        if (c.pixels) {
            EXPECT_EQ(window.lblMensaje()->font().pixelSize(), c.pixels) << "the desktop's font is used";
        }
        // The window may grow to fit larger text but never becomes smaller than its design size.
        EXPECT_GE(window.width(), 434);
        EXPECT_GE(window.height(), 108);
        ExpectTextsFit(window);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // Horizontally centred on the primary screen; the integer division gives any odd leftover
        // pixel to the right side.
        EXPECT_EQ(window.x(), (screen.width() - window.width()) / 2);
    }
}

TEST(MensajesFrmScale, TextsFitAtTwiceTheScale) {
    ExpectPassesAtTwiceTheScale("MensajesFrm.TextsFitAtTheDesktopFontALargerFontAndALongerMessage");
}

// The panel keeps its light face on a dark desktop, so the message stays dark on it.
TEST(MensajesFrm, TheMessageStaysReadableOnADarkDesktop) {
    // The dark palette is in force only while the window is built and is restored right after, so
    // the test checks what the window takes in at construction and later tests see the original
    // palette.
    const QPalette saved = QApplication::palette();
    QPalette dark = saved;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, QColor(240, 240, 240));
    QApplication::setPalette(dark);
    TfrmMensajes window;
    QApplication::setPalette(saved);
    // The label's text stays black and the face pixel keeps the same grey as on the default
    // desktop.
    EXPECT_EQ(window.lblMensaje()->palette().color(QPalette::WindowText), QColor(Qt::black));
    const QImage image = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(image.pixel(217, 20), qRgb(210, 210, 210));
}
