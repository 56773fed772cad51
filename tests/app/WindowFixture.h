// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Bass.h"
#include "Language.h"
#include "TestSupport.h"
#include "TolvaneFrm.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

// A temporary program folder, scripted dialogs, no language loaded and the audio layer free.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { CurrentLanguage() = TLanguage{}; }
    void TearDown() override { BASS_Free(); }

    // Creates the window, which runs its start-up steps.
    std::unique_ptr<TfrmTolvane> Start() { return std::make_unique<TfrmTolvane>(); }

    QString File(const char* name) const { return folder.File(QString::fromUtf8(name)); }
    QByteArray Settings() const { return ReadAll(folder.File(QStringLiteral("tolvane.ini"))); }
    // Settings that record a language and play on the "no sound" device.
    void WriteSettings(const QByteArray& languageFile) {
        WriteAll(File("tolvane.ini"), "[AUDIO]\r\nDEVICE=0\r\n[LANGUAGE]\r\nFILE=" + languageFile + "\r\n");
    }

    // Settings with the Spanish language and a gain program, so that every control shows.
    void WriteWindowFiles() {
        WriteSettings("spa.lan");
        WriteAll(File("mp3gain"), "#!/bin/sh\n");
    }

    static TLanguage Defaults() {
        TLanguage language;
        GetDefaultLanguage(language);
        return language;
    }

    template <typename T> static T* Control(const TfrmTolvane& window, const char* name) {
        T* control = window.findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    static QString Caption(const TfrmTolvane& window, const char* name) {
        if (auto* box = window.findChild<QGroupBox*>(QString::fromUtf8(name)))
            return box->title();
        if (auto* button = window.findChild<QAbstractButton*>(QString::fromUtf8(name)))
            return button->text();
        if (auto* label = window.findChild<QLabel*>(QString::fromUtf8(name)))
            return label->text();
        if (auto* menu = window.findChild<QMenu*>(QString::fromUtf8(name)))
            return menu->title();
        if (auto* action = window.findChild<QAction*>(QString::fromUtf8(name)))
            return action->text();
        ADD_FAILURE() << "no control " << name;
        return {};
    }

    TempProgramFolder folder;
    ScriptedDialogs dialogs;
};
