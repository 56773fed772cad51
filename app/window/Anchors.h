#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <vector>

// Keeps controls at fixed distances from the edges of their parent while the parent is resized:
// anchored to the left and right a control stretches, anchored to the right only it moves.
class Anchors final : public QObject {
public:
    enum Edge { Left = 1, Top = 2, Right = 4, Bottom = 8 };

    explicit Anchors(QObject* parent) : QObject(parent) {}

    // The distances are those the control and its parent have now.
    void Add(QWidget* control, int edges);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QPointer<QWidget> control;
        int edges;
        QRect designed;
        QSize parentDesigned;
    };
    void Place(const Entry& entry) const;

    std::vector<Entry> m_entries;
};
