#include "MensajesFrm.h"
#include "CoolPanel.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <gtest/gtest.h>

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

    const QImage image = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage corner = QImage(QStringLiteral(":/coolpanel/BORDER NW"), "BMP");
    for (const QPoint p : {QPoint(0, 0), QPoint(3, 3), QPoint(15, 15)})
        EXPECT_EQ(image.pixel(p), corner.pixel(p));
    EXPECT_EQ(image.pixel(217, 20), qRgb(210, 210, 210));
}

TEST(MensajesFrm, HoldsTheMessageAndTheBarOnThePanel) {
    TfrmMensajes window;
    QLabel& label = *window.lblMensaje();
    EXPECT_EQ(label.parentWidget(), window.CoolPanel1());
    EXPECT_EQ(label.geometry(), QRect(16, 32, 401, 13));
    EXPECT_TRUE(label.font().bold());
    EXPECT_EQ(label.alignment(), Qt::AlignCenter);
    EXPECT_TRUE(label.text().isEmpty());

    QProgressBar& bar = *window.prgGraba();
    EXPECT_EQ(bar.parentWidget(), window.CoolPanel1());
    EXPECT_EQ(bar.geometry(), QRect(16, 59, 401, 17));
    EXPECT_EQ(bar.minimum(), 0);
    EXPECT_EQ(bar.maximum(), 100);
    EXPECT_EQ(bar.value(), 0);
}
