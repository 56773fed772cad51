// SPDX-License-Identifier: GPL-3.0-or-later
#include "MzkProgressFrm.h"

#include "FitToContents.h"
#include "Gauge.h"
#include "Language.h"
#include "ProgressArea.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The shortest time between two rounds of event processing for steps that repaint nothing.
constexpr qint64 kEventIntervalMs = 5;

// The form's client area as designed, before its first level.
constexpr int kFormWidth = 271;
constexpr int kFormHeight = 44;

QRect ScreenRect() {
    return QGuiApplication::primaryScreen()->geometry();
}

} // namespace

TMzkfrmProgress::TMzkfrmProgress(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_btnCancelar(new QPushButton(MessageText(Text::PROGRESS_CANCEL), this)), m_layout(new QVBoxLayout(this)),
      m_savedWindow(QApplication::activeWindow()), m_savedFocus(QApplication::focusWidget()) {
    // The levels one under the other, 16 pixels from the sides; the cancel button centred at the
    // bottom, where it stays when levels close.
    m_layout->setContentsMargins(16, 8, 16, 16);
    m_layout->setSpacing(9);
    m_layout->addStretch();
    m_layout->addWidget(m_btnCancelar, 0, Qt::AlignHCenter);
    m_btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    m_btnCancelar->setMinimumSize(75, 25);
    m_btnCancelar->hide();
    connect(m_btnCancelar, &QPushButton::clicked, this, &TMzkfrmProgress::btnCancelarClick);
    setFixedSize(kFormWidth, kFormHeight);
    const QRect screen = ScreenRect();
    move(screen.x() + (screen.width() - width()) / 2, screen.y() + (screen.height() - height()) / 2);
    m_sinceEvents.start();
}

TMzkfrmProgress::~TMzkfrmProgress() {
    SetProgressArea({});
    hide();
    if (m_savedWindow && m_savedWindow->isVisible())
        m_savedWindow->activateWindow();
    if (m_savedFocus)
        m_savedFocus->setFocus(Qt::OtherFocusReason);
}

void TMzkfrmProgress::SetCaption(const QString& caption) {
    setWindowTitle(caption);
}

int TMzkfrmProgress::AddLevel(int steps, const QString& text, int levels, bool stayOnTop, bool showCancel) {
    SetStayOnTop(stayOnTop);
    CheckLevelArguments(steps, levels);
    const int bars = int(m_bars.size());
    m_maxLevels = std::max({levels, bars, m_maxLevels});
    const int result = m_depth++;
    // Beyond the bars the window may show, a level has no bar: its steps and texts are ignored.
    if (bars >= m_maxLevels)
        return result;

    auto label = std::make_unique<QLabel>(text, this);
    auto gauge = std::make_unique<TGauge>(this);
    gauge->SetMaxValue(steps);
    auto* level = new QVBoxLayout;
    level->setSpacing(2);
    level->addWidget(label.get());
    level->addWidget(gauge.get());
    m_layout->insertLayout(bars, level);
    label->show();
    gauge->show();
    m_bars.push_back({std::move(label), std::move(gauge)});
    if (showCancel)
        m_btnCancelar->show();
    Grow();
    show();
    raise();
    if (result == 0) {
        // Escape reaches the cancel button only when this window has the keyboard.
        activateWindow();
        ProcessPendingEvents();
    }
    return result;
}

void TMzkfrmProgress::StepLevel(int index, int amount, const QString& text) {
    if (!HasBar(index))
        return;
    const bool repainted = m_bars[index].gauge->AddProgress(amount);
    if (!text.isEmpty())
        SetLevelText(index, text);
    else if (repainted || m_sinceEvents.hasExpired(kEventIntervalMs))
        ProcessPendingEvents();
}

void TMzkfrmProgress::SetLevelText(int index, const QString& text) {
    if (!HasBar(index))
        return;
    m_bars[index].label->setText(text);
    Grow();
    ProcessPendingEvents();
}

// An index below 0 closes every level, like 0, rather than running past the first bar.
void TMzkfrmProgress::CloseLevels(int index) {
    index = std::max(index, 0);
    while (int(m_bars.size()) > index) {
        delete m_layout->takeAt(int(m_bars.size()) - 1);
        m_bars.pop_back();
        ProcessPendingEvents();
    }
    m_depth = index;
}

void TMzkfrmProgress::SetStayOnTop(bool value) {
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == value)
        return;
    // Changing the flag hides the window; show it again where it was, without activating it.
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, value);
    if (visible) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        show();
        setAttribute(Qt::WA_ShowWithoutActivating, false);
    }
}

void TMzkfrmProgress::btnCancelarClick() {
    m_btnCancelar->setEnabled(false);
    m_cancelled = true;
}

// Escape works the cancel button while it is shown and not yet pressed.
void TMzkfrmProgress::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && m_btnCancelar->isVisible() && m_btnCancelar->isEnabled()) {
        m_btnCancelar->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The window has no close box; it lives until its operation closes the outermost level.
void TMzkfrmProgress::closeEvent(QCloseEvent* event) {
    event->ignore();
}

// The window only grows: to the room its labels, bars and button need, at most the screen's width.
// A wider window is centred on the screen again; a taller one always is.
void TMzkfrmProgress::Grow() {
    const QRect screen = ScreenRect();
    UpdateLayouts(*this);
    const QSize needed = sizeHint().boundedTo(QSize(screen.width(), QWIDGETSIZE_MAX));
    const QSize grown = size().expandedTo(needed);
    const bool wider = grown.width() > width();
    setFixedSize(grown);
    move(wider ? screen.x() + (screen.width() - width()) / 2 : x(), screen.y() + (screen.height() - height()) / 2);
    // The bars still to come make the window taller about its centre: that room is kept too.
    const int toCome = m_bars.empty() ? 0 : (m_maxLevels - int(m_bars.size())) * BarHeight();
    SetProgressArea(frameGeometry().adjusted(0, -(toCome + 1) / 2, 0, toCome / 2));
}

// The height one more level adds: its label, its bar and the space between levels.
int TMzkfrmProgress::BarHeight() const {
    return m_layout->itemAt(0)->sizeHint().height() + m_layout->spacing();
}

void TMzkfrmProgress::ProcessPendingEvents() {
    QCoreApplication::processEvents();
    m_sinceEvents.restart();
}

std::unique_ptr<ProgressWindow> MakeProgressWindow() {
    return std::make_unique<TMzkfrmProgress>();
}
