// SPDX-License-Identifier: GPL-3.0-or-later
#include "MensajesPresenter.h"

#include "MensajesFrm.h"
#include "NormalizeProgress.h"

#include <QLabel>
#include <QProgressBar>

namespace {
class MensajesPresenter final : public NormalizeProgress {
public:
    explicit MensajesPresenter(const QString& text) {
        m_window->lblMensaje()->setText(text);
        m_window->show();
    }
    void SetPercent(int percent) override { m_window->prgGraba()->setValue(percent); }

private:
    // This initialiser creates the window before the constructor body runs, so the body can set
    // its text and show it; the window is destroyed with the presenter.
    const std::unique_ptr<TfrmMensajes> m_window = std::make_unique<TfrmMensajes>();
};
} // namespace

void InstallMensajesPresenter() {
    // Replaces any installed factory and discards the one it returns.
    SetNormalizeProgressFactory([](const QString& text) -> std::unique_ptr<NormalizeProgress> {
        return std::make_unique<MensajesPresenter>(text);
    });
}
