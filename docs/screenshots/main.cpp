// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the system's own controls offscreen and saves them as PNG files in the folder given as the
// first argument: the level meter at a few levels, the rounded panel in its three styles, the
// message window, the progress window with two bars and the key dialog with its defaults.
#include "CoolPanel.h"
#include "Gauge.h"
#include "KeyFrm.h"
#include "Language.h"
#include "MensajesFrm.h"
#include "MzkLevel.h"
#include "MzkProgressFrm.h"
#include "ProgramFolder.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <cstdio>

namespace {

QImage Grab(QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Lays the images side by side (or one under the other) on a plain background.
QImage Row(const QList<QImage>& images, bool across, int gap, int scale = 1) {
    int length = gap, thickness = 0;
    for (const QImage& image : images) {
        length += (across ? image.width() : image.height()) * scale + gap;
        thickness = std::max(thickness, (across ? image.height() : image.width()) * scale);
    }
    QImage sheet(across ? QSize(length, thickness + 2 * gap) : QSize(thickness + 2 * gap, length),
                 QImage::Format_RGB32);
    sheet.fill(QColor(240, 240, 240));
    QPainter painter(&sheet);
    int at = gap;
    for (const QImage& image : images) {
        const QImage scaled = image.scaled(image.size() * scale);
        painter.drawImage(across ? QPoint(at, gap) : QPoint(gap, at), scaled);
        at += (across ? scaled.width() : scaled.height()) + gap;
    }
    return sheet;
}

QImage Meters() {
    QList<QImage> meters;
    for (const auto& [level, ticks] : {std::pair{0, 0}, {30, 0}, {60, 0}, {90, 0}, {60, 3}}) {
        TMzkLevel meter;
        meter.resize(15, 84);
        meter.setLevel(qint16(level));
        meter.setTickHeight(ticks);
        meters.append(Grab(meter));
    }
    return Row(meters, true, 8, 3);
}

QImage Panels() {
    QList<QImage> panels;
    for (const auto style : {TCoolPanel::psRised, TCoolPanel::psLowered, TCoolPanel::psFlat}) {
        TCoolPanel panel;
        panel.resize(434, 108);
        panel.setPanelStyle(style);
        panels.append(Grab(panel));
    }
    return Row(panels, false, 8);
}

QImage MessageWindow() {
    TfrmMensajes window;
    window.lblMensaje()->setText(QStringLiteral("Nivelando volumen ..."));
    window.prgGraba()->setValue(47);
    return Grab(window);
}

QImage ProgressWindowWithTwoBars() {
    TMzkfrmProgress window;
    window.SetCaption(QStringLiteral("Por favor espere ..."));
    window.AddLevel(3, QStringLiteral("Convirtiendo archivos ..."), 3, false, true);
    window.StepLevel(0, 1, {});
    window.AddLevel(10, QStringLiteral("Convirtiendo archivo ..."), 3, false, false);
    window.StepLevel(1, 6, {});
    return Grab(window);
}

// The Spanish texts and the default settings of a key file that does not exist; the kept keys'
// folder of a user's program folder.
QImage KeyDialog() {
    SetProgramFolder(QStringLiteral("/home/ana/Tolvane"));
    TLanguage spanish;
    GetDefaultLanguage(spanish);
    TfrmKey dialog;
    dialog.SetTexts(spanish);
    dialog.ReadKeyFile(QStringLiteral("/nonexistent/HexKey.key"));
    return Grab(dialog);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: screenshots FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const std::pair<const char*, QImage> pictures[] = {
        {"meter.png", Meters()},
        {"panel.png", Panels()},
        {"message-window.png", MessageWindow()},
        {"progress-window.png", ProgressWindowWithTwoBars()},
        {"key-dialog.png", KeyDialog()},
    };
    for (const auto& [name, image] : pictures) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        if (!image.save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
