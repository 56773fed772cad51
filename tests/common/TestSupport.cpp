// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

// Points the program folder at a fresh temporary folder for this object's lifetime; the destructor
// sets it back to an empty string.
TempProgramFolder::TempProgramFolder() {
    EXPECT_TRUE(m_dir.isValid());
    SetProgramFolder(m_dir.path());
}

TempProgramFolder::~TempProgramFolder() {
    SetProgramFolder(QString());
}

// The trailing slash lets callers append file names directly.
QString TempProgramFolder::Path() const {
    return m_dir.path() + u'/';
}

// Records whether the variable was set, not only its value, so the destructor can tell unset apart
// from set-to-empty and restore either.
ScopedEnvironment::ScopedEnvironment(const char* name, const QByteArray& value)
    : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_previous(qgetenv(name)) {
    qputenv(name, value);
}

ScopedEnvironment::~ScopedEnvironment() {
    if (m_wasSet)
        qputenv(m_name, m_previous);
    else
        qunsetenv(m_name);
}

// m_dir must be declared before m_path, since PATH is set to m_dir's path during construction; no
// program can then be found by name.
EmptyPath::EmptyPath() : m_path("PATH", QFile::encodeName(m_dir.path())) {
    EXPECT_TRUE(m_dir.isValid());
}

// Gives the permission bits together with setuid, setgid and sticky (mask 07777), or -1 when stat
// fails. A file with mode 0755 gives 493.
int FileMode(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return static_cast<int>(status.st_mode & 07777);
}

// Redirects HOME, XDG_CONFIG_HOME and XDG_STATE_HOME and creates bin and share/tolvane/lang under
// Prefix(). Each shipped language is written there under its name before the install prefix is
// set.
TempInstall::TempInstall(const std::vector<std::pair<QString, QByteArray>>& shippedLanguages)
    : m_home("HOME", QFile::encodeName(Home())), m_configHome("XDG_CONFIG_HOME", QFile::encodeName(ConfigHome())),
      m_stateHome("XDG_STATE_HOME", QFile::encodeName(StateHome())) {
    EXPECT_TRUE(m_dir.isValid());
    EXPECT_TRUE(QDir().mkpath(Prefix() + QStringLiteral("bin")));
    EXPECT_TRUE(QDir().mkpath(Prefix() + QStringLiteral("share/tolvane/lang")));
    EXPECT_TRUE(QDir().mkpath(Home()));
    for (const auto& [name, bytes] : shippedLanguages)
        WriteAll(Prefix() + QStringLiteral("share/tolvane/lang/") + name, bytes);
    SetInstallPrefix(Prefix());
}

TempInstall::~TempInstall() {
    SetInstallPrefix(QString());
}

// On an open failure the failure is recorded and empty bytes are returned.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// ASSERT only returns from this function; the caller goes on after a failed open or a short write.
void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Builds Mp3FixtureFrames frames of 384 bytes, each a 4-byte header followed by zeros, then writes
// text at Mp3FixtureTextOffset. The static_assert keeps the text past the header and 32 bytes of
// side information.
QByteArray Mp3Fixture(const QByteArray& text) {
    constexpr char Header[] = "\xFF\xFB\x94\x00";
    constexpr qsizetype FrameLength = 384;
    constexpr qsizetype SideInformation = 32;
    QByteArray bytes;
    for (int frame = 0; frame < Mp3FixtureFrames; ++frame)
        bytes += QByteArray(Header, 4) + QByteArray(FrameLength - 4, '\0');
    bytes.replace(Mp3FixtureTextOffset, text.size(), text);
    static_assert(Mp3FixtureTextOffset >= 4 + SideInformation);
    return bytes;
}

QByteArray StandInGain::Levelled(QByteArray bytes) {
    return bytes.replace(MarkOffset, qsizetype(std::strlen(Mark)), Mark);
}

// The script takes its last argument as the file and reads the name at the text offset with NULs
// removed. It logs "start", and exits 1 for names containing "bad". Otherwise it waits for
// seconds, or for the contents of "<stem>.delay" beside the file ("song.mp3" looks for
// "song.delay"). It then writes Mark into a .TMP copy, moves that over the file and logs "end".
void StandInGain::Write(const QString& path, const QString& log, const QByteArray& seconds) {
    const QByteArray logFile = "'" + log.toUtf8() + "'";
    const QByteArray textOffset = QByteArray::number(Mp3FixtureTextOffset);
    WriteScript(path, "eval f=\\${$#}\n"
                      "name=$(dd if=\"$f\" bs=1 skip=" +
                          textOffset + " count=" + QByteArray::number(Mp3FixtureTextSize) +
                          " 2>/dev/null | tr -d '\\000')\n"
                          "echo \"start $name\" >> " +
                          logFile +
                          "\n"
                          "case \"$name\" in *bad*) echo \"end $name\" >> " +
                          logFile +
                          "; exit 1;; esac\n"
                          "delay=" +
                          seconds +
                          "\n"
                          "d=$(dirname \"$f\")\n"
                          "test -f \"$d/${name%.*}.delay\" && delay=$(cat \"$d/${name%.*}.delay\")\n"
                          "t=\"${f%.*}.TMP\"\n"
                          "cat \"$f\" > \"$t\"\n"
                          "sleep \"$delay\"\n"
                          "printf '" +
                          QByteArray(Mark) + "' | dd of=\"$t\" bs=1 seek=" + QByteArray::number(MarkOffset) +
                          " conv=notrunc 2>/dev/null\n"
                          "mv \"$t\" \"$f\"\n"
                          "echo \"end $name\" >> " +
                          logFile + "\n");
}

// Adds one per "start" line and subtracts one per "end" line, keeping the peak. For start a, start
// b, end a, end b the result is 2. A missing log gives 0.
int StandInGain::MostAtOnce(const QString& log) {
    int running = 0;
    int most = 0;
    for (const QByteArray& line : QFile::exists(log) ? ReadAll(log).split('\n') : QByteArrayList()) {
        running += line.startsWith("start ") ? 1 : line.startsWith("end ") ? -1 : 0;
        most = std::max(most, running);
    }
    return most;
}

// Names in the order their runs started; empty when there is no log.
QStringList StandInGain::Started(const QString& log) {
    QStringList names;
    for (const QByteArray& line : QFile::exists(log) ? ReadAll(log).split('\n') : QByteArrayList())
        if (line.startsWith("start "))
            names << QString::fromUtf8(line.mid(6));
    return names;
}

// The script gets mode 0755.
void WriteScript(const QString& path, const QByteArray& body) {
    WriteAll(path, "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                    QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
}

// InstallDialogs(nullptr) hands back the previous dialogs, which are kept so the destructor can
// restore them. The installed Forward passes each call on to this object.
ScriptedDialogs::ScriptedDialogs() : m_previous(InstallDialogs(nullptr)) {
    // Install this object without giving up ownership: a non-owning deleter.
    struct Forward final : Dialogs {
        explicit Forward(ScriptedDialogs* target) : target(target) {}
        void Message(Icon icon, const QString& title, const QString& text) override {
            target->Message(icon, title, text);
        }
        bool Question(const QString& title, const QString& text) override { return target->Question(title, text); }
        std::optional<QString> OpenFile(const FileRequest& request) override { return target->OpenFile(request); }
        std::optional<QString> SaveFile(const FileRequest& request) override { return target->SaveFile(request); }
        std::optional<QString> ChooseFolder(const QString& title, const QString& initialFolder) override {
            return target->ChooseFolder(title, initialFolder);
        }
        std::optional<qsizetype> ChooseItem(const QString& title, const QString& text, const QStringList& items,
                                            qsizetype proposed) override {
            return target->ChooseItem(title, text, items, proposed);
        }
        ScriptedDialogs* target;
    };
    InstallDialogs(std::make_unique<Forward>(this));
}

ScriptedDialogs::~ScriptedDialogs() {
    InstallDialogs(std::move(m_previous));
}

// Answers queue first in, first out, and each dialog of the matching kind takes the oldest one.
void ScriptedDialogs::AnswerQuestion(bool yes) {
    m_questionAnswers.push_back(yes);
}
void ScriptedDialogs::AnswerFile(std::optional<QString> fileName) {
    m_fileAnswers.push_back(std::move(fileName));
}
void ScriptedDialogs::AnswerFolder(std::optional<QString> folder) {
    m_folderAnswers.push_back(std::move(folder));
}
void ScriptedDialogs::AnswerItem(std::optional<qsizetype> index) {
    m_itemAnswers.push_back(index);
}
// Each dialog shown, of any kind, runs the oldest queued action after it is recorded and before
// its answer is taken, so an action may still queue that answer.
void ScriptedDialogs::OnNextDialog(std::function<void()> action) {
    m_actions.push_back(std::move(action));
}

// Question texts are included along with message texts.
QStringList ScriptedDialogs::Messages() const {
    QStringList texts;
    for (const Shown& shown : m_shown)
        if (shown.kind == Shown::Kind::Message || shown.kind == Shown::Kind::Question)
            texts << shown.text;
    return texts;
}

void ScriptedDialogs::RunPendingAction() {
    if (m_actions.empty())
        return;
    auto action = std::move(m_actions.front());
    m_actions.pop_front();
    action();
}

void ScriptedDialogs::Message(Icon icon, const QString& title, const QString& text) {
    m_shown.push_back({Shown::Kind::Message, icon, title, text, {}});
    RunPendingAction();
}

bool ScriptedDialogs::Question(const QString& title, const QString& text) {
    m_shown.push_back({Shown::Kind::Question, Icon::Warning, title, text, {}});
    RunPendingAction();
    // With no queued answer, a failure is recorded and the question is answered no.
    if (m_questionAnswers.empty()) {
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        return false;
    }
    const bool answer = m_questionAnswers.front();
    m_questionAnswers.pop_front();
    return answer;
}

namespace {
// An empty queue records a failure and gives nullopt; a queued nullopt gives the same result
// without a failure.
template <typename T> std::optional<T> TakeAnswer(std::deque<std::optional<T>>& answers, const char* what) {
    if (answers.empty()) {
        ADD_FAILURE() << "unexpected " << what;
        return std::nullopt;
    }
    std::optional<T> answer = std::move(answers.front());
    answers.pop_front();
    return answer;
}
} // namespace

std::optional<QString> ScriptedDialogs::OpenFile(const FileRequest& request) {
    m_shown.push_back({Shown::Kind::OpenFile, Icon::None, request.title, {}, request});
    RunPendingAction();
    return TakeAnswer(m_fileAnswers, "open-file dialog");
}

std::optional<QString> ScriptedDialogs::SaveFile(const FileRequest& request) {
    m_shown.push_back({Shown::Kind::SaveFile, Icon::None, request.title, {}, request});
    RunPendingAction();
    return TakeAnswer(m_fileAnswers, "save-file dialog");
}

std::optional<QString> ScriptedDialogs::ChooseFolder(const QString& title, const QString& initialFolder) {
    // The folder dialog is recorded as a FileRequest that carries only the title and the initial
    // folder.
    FileRequest request;
    request.title = title;
    request.initialFolder = initialFolder;
    m_shown.push_back({Shown::Kind::ChooseFolder, Icon::None, title, {}, request});
    RunPendingAction();
    return TakeAnswer(m_folderAnswers, "folder dialog");
}

// Only the soft limit changes. SIGXFSZ is ignored meanwhile, so a write past the limit fails with
// an error instead of killing the test process. Both are restored on destruction.
ScopedFileSizeLimit::ScopedFileSizeLimit(long long bytes) {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    m_previous = static_cast<long long>(limit.rlim_cur);
    m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
}

ScopedFileSizeLimit::~ScopedFileSizeLimit() {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(m_previous);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, m_previousHandler);
}

std::optional<qsizetype> ScriptedDialogs::ChooseItem(const QString& title, const QString& text,
                                                     const QStringList& items, qsizetype proposed) {
    // The items and the proposed index are recorded for the test to check.
    m_shown.push_back({Shown::Kind::ChooseItem, Icon::None, title, text, {}, items, proposed});
    RunPendingAction();
    return TakeAnswer(m_itemAnswers, "choice of items");
}
