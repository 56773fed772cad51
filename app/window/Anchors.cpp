/*
 * Keeps controls at their recorded distances from their parent's edges. Add stores the control's
 * geometry and the parent's size as they are at that moment, and installs this object as an event
 * filter on the parent when no live entry already shares that parent. On each resize of a watched
 * parent, eventFilter calls Place for every live control of that parent, and Place shifts or
 * stretches the control by how much the parent has grown since Add.
 */
#include "Anchors.h"

#include <QEvent>
#include <algorithm>

namespace {
// One axis: start and length for the parent's new length.
std::pair<int, int> Span(int start, int length, int grown, bool near, bool far) {
    // Anchored on both sides, the control stretches: a width of 100 in a parent grown by 40
    // becomes 140 at the same start; shrinking makes grown negative.
    if (far && near)
        return {start, length + grown};
    // Anchored on the far side only, the control moves: start 10 plus 40 gives 50. Near-only or no
    // anchor keeps the designed span.
    if (far)
        return {start + grown, length};
    return {start, length};
}
} // namespace

void Anchors::Add(QWidget* control, int edges) {
    QWidget* parent = control->parentWidget();
    // Entries whose control was destroyed have a null QPointer and are skipped.
    const bool watched = std::any_of(m_entries.begin(), m_entries.end(), [parent](const Entry& entry) {
        return entry.control && entry.control->parentWidget() == parent;
    });
    if (!watched)
        parent->installEventFilter(this);
    m_entries.push_back({control, edges, control->geometry(), parent->size()});
}

bool Anchors::eventFilter(QObject* watched, QEvent* event) {
    // The event is never consumed; the base result lets it go on.
    if (event->type() == QEvent::Resize) {
        for (const Entry& entry : m_entries)
            if (entry.control && entry.control->parentWidget() == watched)
                Place(entry);
    }
    return QObject::eventFilter(watched, event);
}

void Anchors::Place(const Entry& entry) const {
    // Growth is measured against the size recorded at Add, not the previous resize, so repeated
    // resizes never accumulate drift.
    const QSize size = entry.control->parentWidget()->size();
    const auto [x, width] = Span(entry.designed.x(), entry.designed.width(),
                                 size.width() - entry.parentDesigned.width(), entry.edges & Left, entry.edges & Right);
    const auto [y, height] =
        Span(entry.designed.y(), entry.designed.height(), size.height() - entry.parentDesigned.height(),
             entry.edges & Top, entry.edges & Bottom);
    entry.control->setGeometry(x, y, width, height);
}
