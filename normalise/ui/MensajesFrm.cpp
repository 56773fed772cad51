#include "MensajesFrm.h"

#include "ui_MensajesFrm.h"

#include <QScreen>

TfrmMensajes::TfrmMensajes(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_ui(std::make_unique<Ui::frmMensajes>()) {
    m_ui->setupUi(this);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    move(screen.x() + (screen.width() - width()) / 2, screen.y() + (screen.height() - height()) / 2);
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
