// SPDX-License-Identifier: GPL-3.0-or-later
// Converting one 512 MiB file through the main window's ConvertFile, with the progress window
// (offscreen) showing the converter's level, against `cat` of the same file into a new file, in
// the same run. Both sides write a new file each time: the outputs are removed and the disk
// synced before every timed run, with a warm page cache for the source. Goal: <= 1.5 x cat.
#include "MzkProgressFrm.h"
#include "ProgramFolder.h"
#include "TolvaneFrm.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {
constexpr qint64 FileBytes = qint64(512) << 20;

// Nothing should ask the user anything here; anything that does is printed.
class PrintedDialogs final : public Dialogs {
public:
    void Message(Icon, const QString&, const QString& text) override { Print(text); }
    bool Question(const QString&, const QString& text) override {
        Print(text);
        return false;
    }
    std::optional<QString> OpenFile(const FileRequest& request) override { return Unexpected(request); }
    std::optional<QString> SaveFile(const FileRequest& request) override { return Unexpected(request); }
    std::optional<QString> ChooseFolder(const QString& title, const QString&) override {
        Print(title);
        return std::nullopt;
    }
    std::optional<qsizetype> ChooseItem(const QString& title, const QString&, const QStringList&, qsizetype) override {
        Print(title);
        return std::nullopt;
    }

private:
    static void Print(const QString& text) { std::fprintf(stderr, "dialog: %s\n", qPrintable(text)); }
    static std::optional<QString> Unexpected(const FileRequest& request) {
        Print(request.title);
        return std::nullopt;
    }
};

struct Run {
    QTemporaryDir folder;
    QString source;
    QString copy;
    QString converted;
    std::unique_ptr<TfrmTolvane> window;
    std::vector<double> catSeconds;
    std::vector<double> convertSeconds;
};
Run* TheRun = nullptr;

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::abort();
}

// A program folder of its own (key file, settings on the "no sound" device, Spanish texts), the
// window, and a source of pseudo-random bytes read once so that it sits in the page cache.
void Prepare(Run& run) {
    SetProgramFolder(run.folder.path());
    WriteFile(run.folder.filePath(QStringLiteral("tolvane.ini")),
              "[AUDIO]\r\nDEVICE=0\r\n[LANGUAGE]\r\nFILE=spa.lan\r\n");
    run.window = std::make_unique<TfrmTolvane>();
    run.source = run.folder.filePath(QStringLiteral("big.mp3"));
    run.copy = run.folder.filePath(QStringLiteral("big.cat"));
    run.converted = run.folder.filePath(QStringLiteral("big.smp"));
    QFile file(run.source);
    if (!file.open(QIODevice::WriteOnly))
        std::abort();
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    std::uint32_t state = 2463534242u;
    for (qint64 written = 0; written < FileBytes; written += chunk.size()) {
        for (char& byte : chunk) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            byte = char(state);
        }
        file.write(chunk);
    }
    file.close();
    QProcess::execute(QStringLiteral("cat"), {run.source, QStringLiteral("/dev/null")});
}

template <typename Action> void Timed(benchmark::State& state, std::vector<double>& seconds, Action action) {
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(TheRun->copy);
        QFile::remove(TheRun->converted);
        ::sync();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        action();
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetBytesProcessed(state.iterations() * FileBytes);
}

void Cat(benchmark::State& state) {
    Timed(state, TheRun->catSeconds, [] {
        QProcess cat;
        cat.setStandardOutputFile(TheRun->copy);
        cat.start(QStringLiteral("cat"), {TheRun->source});
        if (!cat.waitForFinished(-1) || cat.exitCode() != 0)
            std::abort();
    });
}

void WindowConvertFile(benchmark::State& state) {
    Timed(state, TheRun->convertSeconds, [] { TheRun->window->ConvertFile(TheRun->source, TheRun->converted, true); });
}

BENCHMARK(Cat)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(7);
BENCHMARK(WindowConvertFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(7);

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
double Fastest(const std::vector<double>& values) {
    return *std::min_element(values.begin(), values.end());
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    InstallDialogs(std::make_unique<PrintedDialogs>());
    SetProgressWindowFactory(MakeProgressWindow);
    Run run;
    TheRun = &run;
    Prepare(run);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!run.catSeconds.empty() && !run.convertSeconds.empty())
        std::printf("ConvertFile / cat, 512 MiB: median %.2f, fastest %.2f (goal <= 1.5)\n",
                    Median(run.convertSeconds) / Median(run.catSeconds),
                    Fastest(run.convertSeconds) / Fastest(run.catSeconds));
    run.window.reset();
    SetProgressWindowFactory({});
    SetProgramFolder(QString());
    return 0;
}
