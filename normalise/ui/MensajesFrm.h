// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
#include <memory>

class QLabel;
class QProgressBar;
class TCoolPanel;

namespace Ui {
class frmMensajes;
}

// The message window of a levelling run: a borderless window of 434 x 108 or more, as its message
// needs, whose face is a raised rounded panel, with a bold centred message and a continuous progress
// bar from 0 to 100, kept apart from the progress window. It has no behaviour of its own; the
// normaliser sets the text and moves the bar.
class TfrmMensajes : public QWidget {
    Q_OBJECT

public:
    explicit TfrmMensajes(QWidget* parent = nullptr);
    ~TfrmMensajes() override;

    TCoolPanel* CoolPanel1() const;
    QLabel* lblMensaje() const;
    QProgressBar* prgGraba() const;

protected:
    // Fits the window to its message when it is shown.
    void showEvent(QShowEvent* event) override;

private:
    void FitAndCentre();

    std::unique_ptr<Ui::frmMensajes> m_ui;
};
