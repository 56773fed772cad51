// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliFixture.h"

#include "Dispatch.h"
#include "Interrupt.h"
#include "Language.h"
#include "ProgramFolder.h"
#include "mzkUtilsWalker.h"

#include <QDir>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {
// A stream in memory that a run writes to, read once it is closed.
class CapturedStream {
public:
    CapturedStream() : m_stream(::open_memstream(&m_data, &m_size)) { EXPECT_NE(m_stream, nullptr); }
    ~CapturedStream() {
        if (m_stream)
            std::fclose(m_stream);
        std::free(m_data);
    }
    CapturedStream(const CapturedStream&) = delete;
    CapturedStream& operator=(const CapturedStream&) = delete;

    std::FILE* Stream() const { return m_stream; }
    QString Text() {
        std::fclose(m_stream);
        m_stream = nullptr;
        return QString::fromLocal8Bit(m_data, qsizetype(m_size));
    }

private:
    char* m_data = nullptr;
    std::size_t m_size = 0;
    std::FILE* m_stream;
};

// The shutdown signals' handlers as they were before a command installed its own (Interrupt.h),
// put back at the end of the run.
class KeptSignalHandlers {
public:
    KeptSignalHandlers() {
        for (std::size_t i = 0; i < std::size(Signals); ++i)
            sigaction(Signals[i], nullptr, &m_actions[i]);
    }
    ~KeptSignalHandlers() {
        for (std::size_t i = 0; i < std::size(Signals); ++i)
            sigaction(Signals[i], &m_actions[i], nullptr);
    }
    KeptSignalHandlers(const KeptSignalHandlers&) = delete;
    KeptSignalHandlers& operator=(const KeptSignalHandlers&) = delete;

private:
    static constexpr int Signals[] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction m_actions[std::size(Signals)]{};
};

// The folder as the current folder and the program folder while the object lives.
class RunningFrom {
public:
    explicit RunningFrom(const QString& folder) : m_previous(QDir::currentPath()) {
        EXPECT_TRUE(QDir::setCurrent(folder));
        SetProgramFolder(folder);
    }
    ~RunningFrom() {
        SetProgramFolder(QString());
        QDir::setCurrent(m_previous);
    }
    RunningFrom(const RunningFrom&) = delete;
    RunningFrom& operator=(const RunningFrom&) = delete;

private:
    QString m_previous;
};
} // namespace

CliResult CliFixture::Run(const QStringList& arguments) const {
    CliResult result;
    {
        const KeptSignalHandlers handlers;
        const RunningFrom folder(m_dir.path());
        CapturedStream out;
        CapturedStream err;
        result.status = RunCommandLine(arguments, {out.Stream(), err.Stream()});
        result.out = out.Text();
        result.err = err.Text();
    }
    // The in-process runs get no signal: a command that saw one would leave the process cancelled.
    EXPECT_FALSE(Interrupted() || ApplicationTerminating());
    GetDefaultLanguage(CurrentLanguage());
    return result;
}

QString CliFixture::CopiedProgram() const {
    const QString program = File("tolvane-cli");
    if (!QFile::exists(program)) {
        EXPECT_TRUE(QFile::copy(QString::fromUtf8(TestBinDir) + S("/tolvane-cli"), program));
    }
    return program;
}

QString CliFixture::Spanish(Text entry) {
    TLanguage language;
    GetDefaultLanguage(language);
    return language[entry].replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
