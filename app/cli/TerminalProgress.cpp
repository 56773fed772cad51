// SPDX-License-Identifier: GPL-3.0-or-later
#include "TerminalProgress.h"

#include "CliOutput.h"
#include "Interrupt.h"
#include "PathBytes.h"

#include <algorithm>
#include <cstdio>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {
constexpr auto RedrawInterval = std::chrono::milliseconds(100);
constexpr int BarWidth = 30;
constexpr int DefaultWidth = 80;

// The width is taken from standard error's terminal. When the query fails or reports 0 columns, 80
// is used.
int TerminalWidth() {
    winsize size{};
    const int terminal = ::fileno(OutputStreams().err);
    return ::ioctl(terminal, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : DefaultWidth;
}

int Percent(qint64 position, int steps) {
    // The position is clamped to [0, steps]: 150 of 400 gives 37, and zero or negative steps give
    // 0.
    return steps > 0 ? int(std::clamp<qint64>(position, 0, steps) * 100 / steps) : 0;
}

void Write(const QString& text) {
    const QByteArray bytes = PathForDisplay(text).toLocal8Bit();
    std::FILE* stream = OutputStreams().err;
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fflush(stream);
}

// Moves the cursor to the start of the first of the lines shown.
QString ToFirstLine(int linesShown) {
    // With 3 lines shown this gives "\r\033[2A", which goes to column 0 and then up 2 lines.
    return linesShown > 1 ? QStringLiteral("\r\033[%1A").arg(linesShown - 1) : QStringLiteral("\r");
}
} // namespace

// The width is measured once, and only when drawing is on.
TerminalProgressWindow::TerminalProgressWindow(bool draw) : m_draw(draw), m_width(draw ? TerminalWidth() : 0) {}

TerminalProgressWindow::~TerminalProgressWindow() {
    Erase();
}

// The other parameters are ignored. The first level forces a draw past the throttle; the returned
// index is the level's position in m_levels.
int TerminalProgressWindow::AddLevel(int steps, const QString& text, int, bool, bool) {
    m_levels.push_back({text, steps});
    Changed(m_levels.size() == 1);
    return int(m_levels.size()) - 1;
}

void TerminalProgressWindow::StepLevel(int index, int amount, const QString& text) {
    // An unknown index is ignored.
    if (index < 0 || std::size_t(index) >= m_levels.size())
        return;
    Level& level = m_levels[std::size_t(index)];
    level.position += amount;
    const int percent = Percent(level.position, level.steps);
    const bool newText = !text.isEmpty() && text != level.text;
    if (newText)
        level.text = text;
    // Only a change that shows is worth looking at the clock for.
    if (newText || percent != level.percent) {
        level.percent = percent;
        Changed();
    }
}

void TerminalProgressWindow::CloseLevels(int index) {
    // Closing drops that level and every one after it; a negative index drops them all, and an
    // index past the end drops none. The redraw is still throttled.
    if (std::size_t(std::max(index, 0)) < m_levels.size())
        m_levels.resize(std::size_t(std::max(index, 0)));
    Changed();
}

bool TerminalProgressWindow::Cancelled() const {
    // Cancelling here means a signal was recorded.
    return Interrupted();
}

QString TerminalProgressWindow::Line(const QString& text, qint64 position, int steps, int width) {
    const int percent = Percent(position, steps);
    // 37% fills 37 * 30 / 100 = 11 characters.
    const int filled = percent * BarWidth / 100;
    const QString bar =
        QStringLiteral(" [%1%2] %3%").arg(QString(filled, u'#'), QString(BarWidth - filled, u'-')).arg(percent, 3);
    // The bar takes 38 characters, so the text is cut to width - 1 - 38: 41 characters at width
    // 80. The last column stays free.
    return text.left(std::max<qsizetype>(0, width - 1 - bar.size())) + bar;
}

void TerminalProgressWindow::Changed(bool force) {
    if (!m_draw)
        return;
    const auto now = std::chrono::steady_clock::now();
    // Redraws come at most every 100 ms unless forced.
    if (!force && now - m_lastDraw < RedrawInterval)
        return;
    m_lastDraw = now;
    Draw();
}

void TerminalProgressWindow::Draw() {
    // "\033[K" clears each line's tail, and the closing "\033[J" removes lines of levels that were
    // closed.
    QString out = m_linesShown > 0 ? ToFirstLine(m_linesShown) : QString();
    for (std::size_t i = 0; i < m_levels.size(); ++i) {
        if (i > 0)
            out += u'\n';
        out += Line(m_levels[i].text, m_levels[i].position, m_levels[i].steps, m_width) + QStringLiteral("\033[K");
    }
    out += QStringLiteral("\033[J");
    m_linesShown = int(m_levels.size());
    Write(out);
}

void TerminalProgressWindow::Erase() {
    if (m_draw && m_linesShown > 0)
        Write(ToFirstLine(m_linesShown) + QStringLiteral("\033[J"));
    m_linesShown = 0;
}

void InstallTerminalProgress(bool quiet) {
    const bool draw = !quiet && ErrorsToTerminal();
    // Whether to draw is decided once here, and every window made later uses that choice.
    SetProgressWindowFactory([draw] { return std::make_unique<TerminalProgressWindow>(draw); });
}
