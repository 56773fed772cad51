// SPDX-License-Identifier: GPL-3.0-or-later
// Running "tolvane-cli mount" in tests, and reading what it shows with ordinary file calls.
#pragma once

#include "../cli/CliFixture.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

// Whether something is mounted at the path, from the mount table (octal escapes decoded).
inline bool IsMountPoint(const QString& path) {
    std::ifstream table("/proc/self/mountinfo");
    std::string line;
    const std::string wanted = QFile::encodeName(path).toStdString();
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string field;
        for (int i = 0; i < 5; ++i)
            fields >> field;
        std::string decoded;
        for (std::size_t i = 0; i < field.size(); ++i) {
            if (field[i] == '\\' && i + 3 < field.size()) {
                decoded += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
                i += 3;
            } else {
                decoded += field[i];
            }
        }
        if (decoded == wanted)
            return true;
    }
    return false;
}

inline QByteArray ReadPath(const QByteArray& path) {
    QByteArray bytes;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0) << path.constData() << ": " << std::strerror(errno);
    if (fd < 0)
        return {};
    char buffer[65536];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, got);
    EXPECT_EQ(got, 0) << std::strerror(errno);
    ::close(fd);
    return bytes;
}

inline void WritePath(const QByteArray& path, const QByteArray& bytes) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path.constData();
    ASSERT_EQ(::write(fd, bytes.constData(), bytes.size()), bytes.size());
    ::close(fd);
}

inline std::vector<QByteArray> Names(const QByteArray& folder) {
    std::vector<QByteArray> names;
    DIR* dir = ::opendir(folder.constData());
    EXPECT_NE(dir, nullptr) << folder.constData() << ": " << std::strerror(errno);
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// A program folder of its own from which the view is mounted.
class MountFixture : public CliFixture {
protected:
    // A running "tolvane-cli mount"; however the test ends, the child is ended and nothing stays
    // mounted.
    class RunningMount {
    public:
        // standardOutput: a descriptor the child writes to instead of the test's pipe, or -1;
        // descriptors: the child's limit of open files, when not the test's.
        RunningMount(const MountFixture& test, const QStringList& arguments, const QString& mountPoint,
                     int standardOutput = -1, std::optional<rlimit> descriptors = {})
            : m_mountPoint(mountPoint) {
            m_process.setChildProcessModifier([standardOutput, descriptors] {
                // Should the test itself die, the child still unmounts the view and ends.
                ::prctl(PR_SET_PDEATHSIG, SIGTERM);
                if (standardOutput >= 0)
                    ::dup2(standardOutput, STDOUT_FILENO);
                if (descriptors)
                    ::setrlimit(RLIMIT_NOFILE, &*descriptors);
            });
            test.Start(m_process, QStringList{S("mount")} + arguments);
            // Ready once the program has said where the view is, or ended.
            QElapsedTimer waited;
            waited.start();
            while (!m_output.contains('\n') && m_process.state() == QProcess::Running && waited.elapsed() < 30000) {
                m_process.waitForReadyRead(100);
                m_output += m_process.readAllStandardOutput();
            }
        }
        ~RunningMount() {
            if (m_process.state() != QProcess::NotRunning) {
                m_process.kill();
                m_process.waitForFinished(10000);
            }
            if (IsMountPoint(m_mountPoint))
                ::umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH);
        }
        RunningMount(const RunningMount&) = delete;
        RunningMount& operator=(const RunningMount&) = delete;

        bool Mounted() const { return m_output.contains('\n') && IsMountPoint(m_mountPoint); }
        QString Line() const { return QString::fromLocal8Bit(m_output).trimmed(); }
        qint64 Pid() const { return m_process.processId(); }
        // Waits until the program has closed the real file (the kernel releases a file of the view
        // after its last close returned); false when the program ended first.
        bool WaitUntilClosed(const struct stat& file) { return WaitUntilClosedBy(m_process, file); }
        // Sends signal to the program; false when it has already ended.
        bool Signal(int signal) const { return SignalProcess(m_process, signal); }

        // Waits for the program to end.
        Result Finish() {
            if (m_process.state() != QProcess::NotRunning) {
                EXPECT_TRUE(m_process.waitForFinished(60000));
            }
            Result result;
            if (m_process.exitStatus() == QProcess::NormalExit)
                result.status = m_process.exitCode();
            result.out = QString::fromLocal8Bit(m_output + m_process.readAllStandardOutput());
            result.err = QString::fromLocal8Bit(m_process.readAllStandardError());
            return result;
        }

    private:
        QString m_mountPoint;
        QProcess m_process;
        QByteArray m_output;
    };
};
