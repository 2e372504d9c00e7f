// Any byte stream through the record decoder. Besides the sanitizers, a model written from the
// stream format alone runs alongside: a record only from exactly 512 data bytes and then 0xEE,
// its bytes low half first, a keep-alive for every byte outside the stream, a zero-run report
// after every 257 zeros in a row.

#include <array>
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzCheck.h"
#include "link/StreamDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    gyvar::StreamDecoder decoder;
    std::array<std::uint8_t, 512> halves{};
    long dataBytes = -1;  // data bytes since the last end byte; -1 before the first end byte
    int zeros = 0;
    bool haveRecord = false;
    gyvar::UnitRecord last{};

    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t b = data[i];
        const gyvar::StreamDecoder::Step step = decoder.feed(b);
        if (b == 0xEE) {
            const bool expectRecord = dataBytes == 512;
            GYVAR_FUZZ_CHECK(step.record == expectRecord);
            GYVAR_FUZZ_CHECK(!step.keepAlive && !step.zeroRun);
            if (expectRecord) {
                for (std::size_t k = 0; k < 256; ++k)
                    last.bytes[k] = static_cast<std::uint8_t>(halves[2 * k] + 16 * halves[2 * k + 1]);
                haveRecord = true;
            }
            dataBytes = 0;
        } else if (b >= 0x10) {
            GYVAR_FUZZ_CHECK(step.keepAlive && !step.record && !step.zeroRun);
        } else {
            GYVAR_FUZZ_CHECK(!step.record && !step.keepAlive);
            bool expectZeroRun = false;
            if (b == 0) {
                if (++zeros == 257) {
                    zeros = 0;
                    expectZeroRun = true;
                }
            } else {
                zeros = 0;
            }
            GYVAR_FUZZ_CHECK(step.zeroRun == expectZeroRun);
            if (dataBytes >= 0) {
                if (dataBytes < 512) halves[static_cast<std::size_t>(dataBytes)] = b;
                ++dataBytes;
            }
        }
        GYVAR_FUZZ_CHECK(decoder.record() == (haveRecord ? last : gyvar::UnitRecord{}));
        GYVAR_FUZZ_CHECK(decoder.zeroRun() == zeros);
    }
    return 0;
}
