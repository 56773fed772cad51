#include "MzkProgressFrm.h"

#include "Gauge.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

namespace {

// The shortest time between two rounds of event processing for steps that repaint nothing.
constexpr qint64 kEventIntervalMs = 5;

// The form's width as designed, and the centre of its cancel button.
constexpr int kFormWidth = 271;
constexpr int kButtonCentre = 97 + 75 / 2;

QRect ScreenRect() {
    return QGuiApplication::primaryScreen()->geometry();
}

} // namespace

TMzkfrmProgress::TMzkfrmProgress(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_btnCancelar(new QPushButton(QStringLiteral("Cancelar"), this)), m_savedWindow(QApplication::activeWindow()),
      m_savedFocus(QApplication::focusWidget()) {
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);
    m_btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    m_btnCancelar->setGeometry(97, 0, 75, 25);
    m_btnCancelar->hide();
    connect(m_btnCancelar, &QPushButton::clicked, this, &TMzkfrmProgress::btnCancelarClick);
    setFixedSize(kFormWidth, 44);
    const QRect screen = ScreenRect();
    move(screen.x() + (screen.width() - width()) / 2, screen.y() + (screen.height() - height()) / 2);
    m_sinceEvents.start();
}

TMzkfrmProgress::~TMzkfrmProgress() {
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

    const QRect screen = ScreenRect();
    auto gauge = std::make_unique<TGauge>(this);
    gauge->setGeometry(16, bars * 40 + 23, width() - 32, 16);
    gauge->SetMaxValue(steps);
    gauge->show();
    auto label = std::make_unique<QLabel>(text, this);
    label->move(16, bars * 40 + 8);
    label->adjustSize();
    label->show();
    const int labelWidth = label->width();
    m_bars.push_back({std::move(label), std::move(gauge)});
    if (width() < labelWidth + 32) {
        setFixedSize(std::min(labelWidth + 32, screen.width()), height());
        move(screen.x() + (screen.width() - width()) / 2, y());
        FitToWidth();
    }

    if (showCancel)
        m_btnCancelar->show();
    int bottom = int(m_bars.size()) * 40 + 24;
    if (!m_btnCancelar->isHidden()) {
        m_btnCancelar->move(m_btnCancelar->x(), std::max(bottom, m_btnCancelar->y()));
        bottom += m_btnCancelar->height() + 16;
    }
    setFixedSize(width(), std::max(bottom, height()));
    move(x(), screen.y() + (screen.height() - height()) / 2);
    show();
    raise();
    if (result == 0)
        ProcessPendingEvents();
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
    QLabel& label = *m_bars[index].label;
    label.setText(text);
    label.adjustSize();
    ProcessPendingEvents();
}

// An index below 0 closes every level, like 0, rather than running past the first bar.
void TMzkfrmProgress::CloseLevels(int index) {
    index = std::max(index, 0);
    while (int(m_bars.size()) > index) {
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

// The window has no close box; it lives until its operation closes the outermost level.
void TMzkfrmProgress::closeEvent(QCloseEvent* event) {
    event->ignore();
}

// The bars stretch with the window, keeping 16 pixels on both sides; the cancel button keeps its
// centre at the same share of the width.
void TMzkfrmProgress::FitToWidth() {
    for (Bar& bar : m_bars)
        bar.gauge->resize(width() - 32, bar.gauge->height());
    m_btnCancelar->move(qRound(double(kButtonCentre) * width() / kFormWidth) - 75 / 2, m_btnCancelar->y());
}

void TMzkfrmProgress::ProcessPendingEvents() {
    QCoreApplication::processEvents();
    m_sinceEvents.restart();
}

std::unique_ptr<ProgressWindow> MakeProgressWindow() {
    return std::make_unique<TMzkfrmProgress>();
}
