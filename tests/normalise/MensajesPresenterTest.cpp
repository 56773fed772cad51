// SPDX-License-Identifier: GPL-3.0-or-later
// The message window as a levelling run shows it.
#include "MensajesPresenter.h"
#include "LevelledConversions.h"
#include "MensajesFrm.h"
#include "NormaliseTestSupport.h"
#include "TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
// Collects every top-level widget that is a TfrmMensajes. The tests call it on each timer tick
// during a run and again after the run, where an empty result means every message window was
// destroyed.
std::vector<TfrmMensajes*> MessageWindows() {
    std::vector<TfrmMensajes*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<TfrmMensajes*>(widget))
            windows.push_back(window);
    return windows;
}

// What the message windows showed while a run went on, sampled by a timer.
struct Sight {
    // The largest number of message windows found in any one sample. A value of 1 shows a window
    // existed and was never doubled, and 0 shows no sample ever saw one.
    std::size_t mostWindows = 0;
    // visible, text and bar come from the last window of the last sample that found any window,
    // because the loop below overwrites them for each window.
    bool visible = false;
    QString text;
    int bar = 0;
};

class MensajesPresenterTest : public ::testing::Test {
protected:
    // Keeps the factory that was in place before InstallMensajesPresenter, so the destructor can
    // put it back and later tests get the presenter only if they install it themselves.
    MensajesPresenterTest() : m_previous(SetNormalizeProgressFactory({})) { InstallMensajesPresenter(); }
    ~MensajesPresenterTest() override { SetNormalizeProgressFactory(std::move(m_previous)); }

    // The timer can only fire while NormalizeFile, which runs on this thread, lets Qt process
    // events. Each sample therefore shows the window as it stood at such a moment.
    Sight Watch(const QString& song) {
        Sight sight;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&sight] {
            const std::vector<TfrmMensajes*> windows = MessageWindows();
            sight.mostWindows = std::max(sight.mostWindows, windows.size());
            for (TfrmMensajes* window : windows) {
                sight.visible = window->isVisible();
                sight.text = window->lblMensaje()->text();
                sight.bar = window->prgGraba()->value();
            }
        });
        timer.start(10);
        // Kept in the fixture so the test can check the outcome next to what the samples saw.
        m_levelled = NormalizeFile(song, false);
        return sight;
    }

    // Writes the MP3 fixture again on each call, so a run that changed or failed on the file does
    // not affect the next one.
    QString Song() const {
        const QString path = data.path() + u"/song.mp3"_s;
        WriteAll(path, Mp3Fixture("audio"));
        return path;
    }

    TempProgramFolder folder;
    QTemporaryDir data;
    bool m_levelled = false;

private:
    NormalizeProgressFactory m_previous;
};
} // namespace

TEST_F(MensajesPresenterTest, ShowsTheMessageAndTheProgramsPercentageWhileItRuns) {
    // The script prints one percentage, then sleeps 0.3 s so the window stays up across many 10 ms
    // samples.
    WriteScript(folder.File(u"mp3gain"_s), "echo 'This file: 47%'\nsleep 0.3\n");
    const Sight sight = Watch(Song());
    EXPECT_TRUE(m_levelled);
    EXPECT_EQ(sight.mostWindows, 1u);
    EXPECT_TRUE(sight.visible);
    EXPECT_EQ(sight.text, u"Nivelando volumen ...");
    // 47 is the number in "This file: 47%", passed on to the progress bar unchanged.
    EXPECT_EQ(sight.bar, 47);
    // Checked after NormalizeFile has returned: the window must already be gone, not merely
    // hidden.
    EXPECT_TRUE(MessageWindows().empty());
}

TEST_F(MensajesPresenterTest, TheWindowIsDestroyedHoweverTheRunEnds) {
    // Three ways a run ends unlevelled: the percentage is not a number, the program exits with
    // status 1, or the program cannot be started because it lacks execute permission.
    const struct {
        const char* name;
        QByteArray script;
        bool executable;
    } cases[] = {
        {"percentage not a number", "echo 'This file: q7%'\nsleep 0.1\n", true},
        {"failure", "echo 'This file: 30%'\nsleep 0.1\nexit 1\n", true},
        {"cannot start", "", false},
    };
    for (const auto& [name, script, executable] : cases) {
        SCOPED_TRACE(name);
        WriteScript(folder.File(u"mp3gain"_s), script);
        if (!executable)
            QFile::setPermissions(folder.File(u"mp3gain"_s), QFile::ReadOwner | QFile::WriteOwner);
        const Sight sight = Watch(Song());
        // Every one of the three cases must report that the file was not levelled.
        EXPECT_FALSE(m_levelled);
        // A program that cannot start leaves the window no time to be seen.
        if (executable) {
            EXPECT_EQ(sight.mostWindows, 1u);
        }
        EXPECT_TRUE(MessageWindows().empty());
    }
}
