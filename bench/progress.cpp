// SPDX-License-Identifier: GPL-3.0-or-later
// One progress step on a bar whose shown percentage does not change, with the progress window as
// the presenter (offscreen), against a step with no window open.
#include "MzkProgressFrm.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <climits>

namespace {

// A bar so long that the benchmark's steps never reach the next whole percentage.
void StepWithoutRepaint(benchmark::State& state) {
    SetProgressWindowFactory(MakeProgressWindow);
    const int level = BeginProgress(INT_MAX, QStringLiteral("Convirtiendo archivo ..."), 3,
                                    QStringLiteral("Por favor espere ..."), false);
    for (auto _ : state)
        StepProgress(level, 1, {});
    EndProgress(level);
    SetProgressWindowFactory({});
}
BENCHMARK(StepWithoutRepaint);

void StepWithoutWindow(benchmark::State& state) {
    for (auto _ : state)
        StepProgress(0, 1, {});
}
BENCHMARK(StepWithoutWindow);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
