// SPDX-License-Identifier: GPL-3.0-or-later
#include "NormalizeProgress.h"

namespace {
// Function-local static, empty until a factory is installed; both installing and making reach it
// here.
NormalizeProgressFactory& Installed() {
    static NormalizeProgressFactory factory;
    return factory;
}

class SilentProgress final : public NormalizeProgress {
public:
    void SetPercent(int) override {}
};
} // namespace

NormalizeProgressFactory SetNormalizeProgressFactory(NormalizeProgressFactory factory) {
    // The swap leaves the replaced factory in the parameter, which is then returned.
    std::swap(Installed(), factory);
    return factory;
}

std::unique_ptr<NormalizeProgress> MakeNormalizeProgress(const QString& text) {
    if (Installed())
        return Installed()(text);
    return std::make_unique<SilentProgress>();
}
