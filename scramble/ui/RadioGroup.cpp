// SPDX-License-Identifier: GPL-3.0-or-later
#include "RadioGroup.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>
#include <algorithm>

TRadioGroup::TRadioGroup(QWidget* parent)
    : QGroupBox(parent), m_buttons(new QButtonGroup(this)), m_layout(new QGridLayout(this)) {
    m_layout->setContentsMargins(8, 2, 8, 2);
    m_layout->setSpacing(0);
}

// Buttons that stay keep their place in the focus chain; only missing ones are made.
void TRadioGroup::setItems(const QStringList& items) {
    setItemIndex(-1);
    m_items = items;
    while (m_buttons->buttons().size() > m_items.size())
        delete m_buttons->button(int(m_buttons->buttons().size()) - 1);
    for (int index = 0; index < m_items.size(); ++index) {
        if (QAbstractButton* button = m_buttons->button(index))
            button->setText(m_items[index]);
        else
            m_buttons->addButton(new QRadioButton(m_items[index], this), index);
    }
    Arrange();
}

void TRadioGroup::setColumns(int columns) {
    m_columns = std::max(columns, 1);
    Arrange();
}

// Items run down the columns in order, each column as wide as the others.
void TRadioGroup::Arrange() {
    const QList<QAbstractButton*> buttons = m_buttons->buttons();
    const int count = int(buttons.size());
    const int rows = std::max((count + m_columns - 1) / m_columns, 1);
    for (QAbstractButton* button : buttons) {
        const int index = m_buttons->id(button);
        m_layout->removeWidget(button);
        m_layout->addWidget(button, index % rows, index / rows);
    }
    for (int column = 0; column < m_columns; ++column)
        m_layout->setColumnStretch(column, 1);
}

int TRadioGroup::ItemIndex() const {
    return m_buttons->checkedId();
}

void TRadioGroup::setItemIndex(int index) {
    index = std::clamp(index, -1, int(m_items.size()) - 1);
    if (index < 0) {
        // An exclusive group keeps one button checked; unchecking the last one needs a pause.
        m_buttons->setExclusive(false);
        for (QAbstractButton* button : m_buttons->buttons())
            button->setChecked(false);
        m_buttons->setExclusive(true);
    } else {
        m_buttons->button(index)->setChecked(true);
    }
}
