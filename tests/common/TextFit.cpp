// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextFit.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <gtest/gtest.h>

namespace {
// Picks the controls that ExpectTextsFit measures. qobject_cast also matches subclasses, so push
// buttons, check boxes, spin boxes and the like are included through their base classes.
bool ShowsText(const QWidget& control) {
    // The parts that Qt builds inside its own controls are measured with their owners.
    if (control.objectName().startsWith(QStringLiteral("qt_")))
        return false;
    return qobject_cast<const QLabel*>(&control) || qobject_cast<const QAbstractButton*>(&control) ||
           qobject_cast<const QGroupBox*>(&control) || qobject_cast<const QLineEdit*>(&control) ||
           qobject_cast<const QComboBox*>(&control) || qobject_cast<const QAbstractSpinBox*>(&control);
}

// Names a control in failure messages: its object name, or else its class name (for example
// "QLabel") when no name was set.
std::string Describe(const QWidget& control) {
    return (control.objectName().isEmpty() ? QString::fromUtf8(control.metaObject()->className())
                                           : control.objectName())
        .toStdString();
}

// Formats a size for messages, for example 120x24.
std::string Text(QSize size) {
    return std::to_string(size.width()) + "x" + std::to_string(size.height());
}
} // namespace

void ExpectTextsFit(const QWidget& window) {
    EXPECT_GE(window.width(), window.minimumSizeHint().width()) << Describe(window);
    EXPECT_GE(window.height(), window.minimumSizeHint().height()) << Describe(window);
    int checked = 0;
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        // isVisibleTo is judged against the window, so the check works before the window is shown,
        // and controls hidden inside it are skipped.
        if (!control->isVisibleTo(&window) || !ShowsText(*control))
            continue;
        ++checked;
        // The larger of the two hints in each direction. For example, a hint of 80x20 and a
        // minimum of 90x18 give 90x20.
        const QSize wanted = control->sizeHint().expandedTo(control->minimumSizeHint());
        EXPECT_GE(control->width(), wanted.width())
            << Describe(*control) << " is " << Text(control->size()) << ", wants " << Text(wanted);
        EXPECT_GE(control->height(), wanted.height())
            << Describe(*control) << " is " << Text(control->size()) << ", wants " << Text(wanted);
        // geometry() is in the parent's coordinates and rect() starts at 0,0, so containment means
        // the control lies wholly inside its parent.
        EXPECT_TRUE(control->parentWidget()->rect().contains(control->geometry()))
            << Describe(*control) << " reaches beyond " << Describe(*control->parentWidget());
    }
    // Without this check, a window with no measurable text controls would pass without checking
    // anything.
    EXPECT_GT(checked, 0) << "no control with text in " << Describe(window);
}

// The font is saved before it is changed, so the destructor can restore it.
ScopedApplicationFont::ScopedApplicationFont(int pixelSize) : m_saved(QApplication::font()) {
    QFont font = m_saved;
    font.setPixelSize(pixelSize);
    QApplication::setFont(font);
}

ScopedApplicationFont::~ScopedApplicationFont() {
    QApplication::setFont(m_saved);
}

void ExpectPassesAtTwiceTheScale(const char* filter) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The child runs this same test program, limited by the filter. The offscreen platform lets it
    // run without a display.
    child.start(QCoreApplication::applicationFilePath(), {u"--gtest_filter=" + QString::fromUtf8(filter)});
    // Waits at most 120000 ms. ASSERT returns from the function here, so the checks below are
    // skipped when the child is still running.
    ASSERT_TRUE(child.waitForFinished(120000)) << "the child did not end";
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // A filter that matches no test still exits with 0 and prints this line, so this check catches
    // a filter that names nothing.
    EXPECT_FALSE(output.contains(QStringLiteral("[  PASSED  ] 0 tests"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ]"))) << output.toStdString();
}

double ExpectedScale() {
    return qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble() : 1.0;
}

void Press(int key, Qt::KeyboardModifiers modifiers) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    // sendEvent delivers the press and the release at once to the focused control, without going
    // through the window system.
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(focus, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(focus, &release);
}
