// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QGridLayout;

// A group box of radio buttons made from a list of texts, laid out in columns of equal width,
// where at most one item is chosen and "no item chosen" (index -1) is a state of its own.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(QStringList Items READ Items WRITE setItems)
    Q_PROPERTY(int Columns READ Columns WRITE setColumns)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE setItemIndex)

public:
    explicit TRadioGroup(QWidget* parent = nullptr);

    QStringList Items() const { return m_items; }
    // Replaces the buttons; no item is chosen afterwards.
    void setItems(const QStringList& items);

    int Columns() const { return m_columns; }
    void setColumns(int columns);

    // The position of the chosen item, -1 when none is.
    int ItemIndex() const;
    // Chooses an item: below -1 counts as -1 (none), beyond the last item as the last one.
    void setItemIndex(int index);

private:
    void Arrange();

    QStringList m_items;
    int m_columns = 1;
    QButtonGroup* m_buttons;
    QGridLayout* m_layout;
};
