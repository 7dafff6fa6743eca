// Pictures from outside decoded within their bound: a poster of 600 x 900 as it is, a PNG of
// 100 KB standing for 5,700 x 5,700 pixels (124 MiB unbounded) scaled down while it decodes, and
// one of 10,000 x 10,000 refused before decoding. `peak_growth_MiB` is how far the process's
// peak resident size grew while the benchmark ran (the bytes are made before, row by row, so no
// picture of their size is ever held); `decoded_MiB` is what the picture kept takes.
#include "platform/net/BoundedImage.h"
#include "../tests/support/PictureBomb.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include <sys/resource.h>

#include <string>

namespace {

double peakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void decodeAll(benchmark::State& state, const QByteArray& bytes, bool shown) {
    const double before = peakMiB();
    double decoded = 0;
    for (auto _ : state) {
        QImage image = net::decodeBoundedImage(bytes);
        if (image.isNull() == shown) state.SkipWithError(shown ? "refused" : "decoded");
        decoded = static_cast<double>(image.sizeInBytes()) / (1024.0 * 1024.0);
        benchmark::DoNotOptimize(image);
    }
    state.counters["peak_growth_MiB"] = peakMiB() - before;
    state.counters["decoded_MiB"] = decoded;
}

QByteArray poster() {
    QImage image(600, 900, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 90));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void Poster600x900(benchmark::State& state) {
    decodeAll(state, poster(), true);
}
BENCHMARK(Poster600x900)->Unit(benchmark::kMillisecond);

void Png5700x5700Scaled(benchmark::State& state) {
    const std::string bytes = testkit::blackPng(5700, 5700);
    decodeAll(state, QByteArray::fromStdString(bytes), true);
}
BENCHMARK(Png5700x5700Scaled)->Unit(benchmark::kMillisecond)->Iterations(3);

void Png10000x10000Refused(benchmark::State& state) {
    const std::string bytes = testkit::blackPng(10000, 10000);
    decodeAll(state, QByteArray::fromStdString(bytes), false);
}
BENCHMARK(Png10000x10000Refused)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
