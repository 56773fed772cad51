// SPDX-License-Identifier: GPL-3.0-or-later
// The codec: the buffer transform gives byte for byte what TransformByte gives on each byte in
// turn, and the final key position; unscrambling the result from the same position gives the original.
#include "Codec.h"
#include "FuzzSupport.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    TAlgorithm settings;
    settings.Key = input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, 40));
    settings.RotateKind = input.ConsumeIntegral<std::uint8_t>();
    settings.RotateTime = input.ConsumeIntegral<std::uint8_t>();
    settings.RotateCount = input.ConsumeIntegral<std::uint8_t>();
    const bool scramble = input.ConsumeBool();
    const auto start = input.ConsumeIntegral<std::int32_t>();
    const std::vector<std::uint8_t> original = input.ConsumeRemainingBytes<std::uint8_t>();

    std::vector<std::uint8_t> bytewise = original;
    std::int32_t bytewisePosition = start;
    for (std::uint8_t& byte : bytewise)
        byte = TransformByte(settings, byte, bytewisePosition, scramble);

    std::vector<std::uint8_t> buffer = original;
    std::int32_t bufferPosition = start;
    TransformBuffer(settings, buffer.data(), buffer.size(), bufferPosition, scramble);
    FUZZ_CHECK(buffer == bytewise);
    FUZZ_CHECK(bufferPosition == bytewisePosition);

    std::int32_t backPosition = start;
    TransformBuffer(settings, buffer.data(), buffer.size(), backPosition, !scramble);
    FUZZ_CHECK(buffer == original);
    FUZZ_CHECK(backPosition == bufferPosition);
    return 0;
}
