#pragma once

#include <QWidget>
#include <memory>

class QLabel;
class QProgressBar;
class TCoolPanel;

namespace Ui {
class frmMensajes;
}

// The message window of a levelling run: a borderless 434 x 108 window whose face is a raised
// rounded panel, with a bold centred message and a continuous progress bar from 0 to 100. It has no
// behaviour of its own; the normaliser sets the text and moves the bar.
class TfrmMensajes : public QWidget {
    Q_OBJECT

public:
    explicit TfrmMensajes(QWidget* parent = nullptr);
    ~TfrmMensajes() override;

    TCoolPanel* CoolPanel1() const;
    QLabel* lblMensaje() const;
    QProgressBar* prgGraba() const;

private:
    std::unique_ptr<Ui::frmMensajes> m_ui;
};
