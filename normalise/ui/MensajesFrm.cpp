// SPDX-License-Identifier: GPL-3.0-or-later
#include "MensajesFrm.h"

#include "FitToContents.h"
#include "ProgressArea.h"
#include "ui_MensajesFrm.h"

#include <QScreen>

TfrmMensajes::TfrmMensajes(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_ui(std::make_unique<Ui::frmMensajes>()) {
    m_ui->setupUi(this);
    // The progress window keeps the keyboard, so that Escape reaches its cancel button.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The panel's face is light whatever the desktop's colours are, so its text stays dark.
    QPalette text = m_ui->lblMensaje->palette();
    text.setColor(QPalette::WindowText, Qt::black);
    m_ui->lblMensaje->setPalette(text);
    FitAndCentre();
}

// At least the designed 434 x 108 and the room the message and the bar need, centred on the screen;
// while a progress window is shown, above it (below it when there is no room above), apart from it.
void TfrmMensajes::FitAndCentre() {
    FitToContents(*this, QSize(434, 108));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QRect place(QPoint(screen.x() + (screen.width() - width()) / 2, screen.y() + (screen.height() - height()) / 2),
                size());
    if (const QRect progress = ProgressArea(); !progress.isEmpty() && place.intersects(progress)) {
        constexpr int gap = 8;
        place.moveBottom(progress.top() - gap);
        if (place.top() < screen.top())
            place.moveTop(progress.bottom() + gap);
    }
    move(place.topLeft());
}

void TfrmMensajes::showEvent(QShowEvent* event) {
    FitAndCentre();
    QWidget::showEvent(event);
}

TfrmMensajes::~TfrmMensajes() = default;

TCoolPanel* TfrmMensajes::CoolPanel1() const {
    return m_ui->CoolPanel1;
}
QLabel* TfrmMensajes::lblMensaje() const {
    return m_ui->lblMensaje;
}
QProgressBar* TfrmMensajes::prgGraba() const {
    return m_ui->prgGraba;
}
