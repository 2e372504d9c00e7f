// Decoding throughput of the unit's record stream: StreamDecoder fed byte by byte, as the receive
// thread feeds it, over a stream of whole records (512 half-bytes and the end byte each). The line
// itself carries 1920 bytes a second; the figure says how far the decoder is from ever being the
// bottleneck. Also a stream with noise between records (keep-alive bytes outside the stream) and a
// long zero run, the two other paths the decoder takes.
//
// Usage: decode_bench [Google Benchmark options], e.g. --benchmark_min_time=2

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "record/UnitRecord.h"
#include "link/StreamDecoder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void appendRecord(Bytes& out, const gyvar::UnitRecord& r)
{
    for (std::size_t i = 0; i < gyvar::kUnitRecordSize; ++i) {
        out.push_back(static_cast<std::uint8_t>(r[i] & 0x0F));
        out.push_back(static_cast<std::uint8_t>(r[i] >> 4));
    }
    out.push_back(gyvar::StreamDecoder::kEndByte);
}

void run(benchmark::State& state, const Bytes& stream)
{
    gyvar::StreamDecoder decoder;
    std::int64_t records = 0;
    for (auto _ : state) {
        for (const std::uint8_t b : stream) {
            const auto step = decoder.feed(b);
            records += step.record ? 1 : 0;
        }
        benchmark::DoNotOptimize(decoder.record());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(stream.size()));
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
}

void WholeRecords(benchmark::State& state)
{
    Bytes stream{gyvar::StreamDecoder::kEndByte};
    gyvar::UnitRecord r = gyvar::kFactoryRecord;
    for (int i = 0; i < 64; ++i) {
        r[gyvar::kUnitTypeOffset] = static_cast<std::uint8_t>(2 + i % 3);
        appendRecord(stream, r);
    }
    run(state, stream);
}

void RecordsWithNoise(benchmark::State& state)
{
    Bytes stream{gyvar::StreamDecoder::kEndByte};
    for (int i = 0; i < 64; ++i) {
        appendRecord(stream, gyvar::kFactoryRecord);
        stream.insert(stream.end(), 16, 0x55);
    }
    run(state, stream);
}

void ZeroRun(benchmark::State& state)
{
    run(state, Bytes(64 * 513, 0x00));
}

} // namespace

BENCHMARK(WholeRecords);
BENCHMARK(RecordsWithNoise);
BENCHMARK(ZeroRun);
BENCHMARK_MAIN();
