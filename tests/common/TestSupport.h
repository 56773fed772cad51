// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Dialogs.h"
#include "ProgramFolder.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

// Readable QString and QByteArray values in GoogleTest failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
    *os << '"' << bytes.toStdString() << '"';
}

// A fresh temporary folder that ProgramFolder() points at while the object lives.
class TempProgramFolder {
public:
    TempProgramFolder();
    ~TempProgramFolder();
    TempProgramFolder(const TempProgramFolder&) = delete;
    TempProgramFolder& operator=(const TempProgramFolder&) = delete;

    // The folder with a trailing '/'.
    QString Path() const;
    QString File(const QString& name) const { return Path() + name; }

private:
    QTemporaryDir m_dir;
};

// Files this process writes are limited to a size while the object lives (a write beyond it fails
// with EFBIG instead of raising SIGXFSZ): a write that fails half-way, even for root.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(long long bytes);
    ~ScopedFileSizeLimit();
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    long long m_previous;
    void (*m_previousHandler)(int);
};

// An environment variable set to a value while the object lives (for example PATH naming a folder
// of chosen programs, or none).
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const QByteArray& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* m_name;
    bool m_wasSet;
    QByteArray m_previous;
};

// PATH naming one empty folder while the object lives: no program is found on it.
class EmptyPath {
public:
    EmptyPath();

    // The folder on PATH, with a trailing '/'.
    QString File(const QString& name) const { return m_dir.path() + u'/' + name; }

private:
    QTemporaryDir m_dir;
    ScopedEnvironment m_path;
};

// The permission bits of a file (as 0644), -1 when it cannot be examined.
int FileMode(const QString& path);

// While the object lives the programs run installed under a temporary prefix whose shipped
// language folder holds the given files, with a temporary home and XDG_CONFIG_HOME and
// XDG_STATE_HOME set below it.
class TempInstall {
public:
    explicit TempInstall(const std::vector<std::pair<QString, QByteArray>>& shippedLanguages = {});
    ~TempInstall();
    TempInstall(const TempInstall&) = delete;
    TempInstall& operator=(const TempInstall&) = delete;

    // The folders with a trailing '/'.
    QString Prefix() const { return m_dir.path() + QStringLiteral("/usr/"); }
    QString Home() const { return m_dir.path() + QStringLiteral("/home/"); }
    QString ConfigHome() const { return Home() + QStringLiteral("config/"); }
    QString StateHome() const { return Home() + QStringLiteral("state/"); }

private:
    QTemporaryDir m_dir;
    ScopedEnvironment m_home;
    ScopedEnvironment m_configHome;
    ScopedEnvironment m_stateHome;
};

// Whole-file helpers for fixtures.
QByteArray ReadAll(const QString& path);
void WriteAll(const QString& path, const QByteArray& bytes);
// Writes an executable shell script: "#!/bin/sh" and body.
void WriteScript(const QString& path, const QByteArray& body);

// A small file that is MP3 from its first byte to its last (Mp3FixtureFrames frames of silence,
// MPEG-1 layer III, 128 kbit/s, 48 kHz), holding text (at most Mp3FixtureTextSize bytes) in the
// unused bytes of its first frame at Mp3FixtureTextOffset.
inline constexpr int Mp3FixtureFrames = 4;
inline constexpr qsizetype Mp3FixtureTextOffset = 40;
inline constexpr qsizetype Mp3FixtureTextSize = 60;
QByteArray Mp3Fixture(const QByteArray& text);

// A stand-in gain program at path that levels as mp3gain does, slowly: it copies the file named by
// its last argument to a ".TMP" file beside it, waits, writes StandInGain::Mark over the copy's
// bytes at MarkOffset (an MP3 stays MP3, as after mp3gain) and renames the copy over the file. The
// file's NAME is the text of an Mp3Fixture. It waits the seconds written in a "NAME.delay" file
// (without NAME's extension) beside the file, else seconds. It logs "start NAME" and "end NAME" lines
// to log; a NAME that holds "bad" makes it fail (exit status 1) without touching the file.
struct StandInGain {
    static constexpr const char* Mark = "levelled";
    static constexpr qsizetype MarkOffset = 300;
    // The bytes as the stand-in leaves them.
    static QByteArray Levelled(QByteArray bytes);
    static void Write(const QString& path, const QString& log, const QByteArray& seconds);
    // The most programs the log shows running at once.
    static int MostAtOnce(const QString& log);
    // The names the log shows started, in the order started.
    static QStringList Started(const QString& log);
};

// Dialogs that record what was shown and answer from a queue of scripted answers. Installed
// while the object lives. A dialog without a scripted answer fails the test and answers
// No / Cancel.
class ScriptedDialogs final : public Dialogs {
public:
    struct Shown {
        enum class Kind { Message, Question, OpenFile, SaveFile, ChooseFolder, ChooseItem } kind;
        Icon icon = Icon::None;
        QString title;
        QString text;
        FileRequest request;
        QStringList items{};     // the choice of items offered
        qsizetype proposed = -1; // the item proposed there
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;

    // Answers, used in order by the dialogs that ask something.
    void AnswerQuestion(bool yes);
    void AnswerFile(std::optional<QString> fileName); // open and save dialogs
    void AnswerFolder(std::optional<QString> folder);
    void AnswerItem(std::optional<qsizetype> index);
    // Runs while the next dialog is shown (for example to press a button of another window).
    void OnNextDialog(std::function<void()> action);

    const std::vector<Shown>& History() const { return m_shown; }
    // The texts of the message boxes shown, in order.
    QStringList Messages() const;

    void Message(Icon icon, const QString& title, const QString& text) override;
    bool Question(const QString& title, const QString& text) override;
    std::optional<QString> OpenFile(const FileRequest& request) override;
    std::optional<QString> SaveFile(const FileRequest& request) override;
    std::optional<QString> ChooseFolder(const QString& title, const QString& initialFolder) override;
    std::optional<qsizetype> ChooseItem(const QString& title, const QString& text, const QStringList& items,
                                        qsizetype proposed) override;

private:
    void RunPendingAction();

    std::vector<Shown> m_shown;
    std::deque<bool> m_questionAnswers;
    std::deque<std::optional<QString>> m_fileAnswers;
    std::deque<std::optional<QString>> m_folderAnswers;
    std::deque<std::optional<qsizetype>> m_itemAnswers;
    std::deque<std::function<void()>> m_actions;
    std::unique_ptr<Dialogs> m_previous;
};
