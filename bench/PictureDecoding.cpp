// Pictures from outside decoded within their bounds: a poster of 600 x 900 as it is, a PNG of
// 100 KB standing for 5,700 x 5,700 pixels (124 MiB unbounded) scaled down while it decodes, and
// one of 10,000 x 10,000 refused before decoding; JPEG posters, a progressive JPEG of 3000 x 3000
// (52 MiB of coefficients) scaled down, and the pictures that cost a decoder far more than their
// size: progressive JPEGs of 8192 x 8192 (384 MiB of coefficients, 512 MiB in CMYK) refused
// by libjpeg's memory manager, one with a scan repeated 5,000 times refused at its 101st scan,
// an ICO that lies about the PNG it holds refused for its format; PNGs of 64 x 64 whose image data
// goes on after the last row with 1 GiB and 8 GiB of zeros (the decode ends at the last row); a
// poster of 2000 x 3000, JPEG and PNG, made for a view of 100 x 150 beside the same made within
// the bound alone. `peak_growth_MiB` is how far
// the process's resident size rose above where it was as the decode began (the bytes are made
// before, so no picture of their size is ever held); `decoded_MiB` is what the picture kept takes; the time
// is the decode's (or the refusal's). `peak_growth_MiB` is the largest of the iterations' peaks,
// each read from the kernel's peak mark brought down before it (testkit::PeakGrowth).
#include "platform/net/pictures/BoundedImage.h"
#include "../tests/support/JpegBomb.h"
#include "../tests/support/PictureBomb.h"
#include "PeakMemory.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <string>

namespace {

void decodeAll(benchmark::State& state, const QByteArray& bytes, bool shown, const net::PictureTarget& target = {}) {
    double peak = 0;
    double decoded = 0;
    for (auto _ : state) {
        testkit::PeakGrowth growth;
        QImage image = net::decodeBoundedPicture(bytes, target).image;
        peak = std::max(peak, growth.mebibytes());
        if (image.isNull() == shown) state.SkipWithError(shown ? "refused" : "decoded");
        decoded = static_cast<double>(image.sizeInBytes()) / (1024.0 * 1024.0);
        benchmark::DoNotOptimize(image);
    }
    state.counters["peak_growth_MiB"] = peak;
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

QImage texture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb((x * 7) ^ y, (x + y * 3) & 0xFF, (x * y) & 0xFF));
    return image;
}

void JpegPoster1000x1000(benchmark::State& state) {
    const std::string bytes = testkit::jpegBytes(texture(1000, 1000), false);
    decodeAll(state, QByteArray::fromStdString(bytes), true);
}
BENCHMARK(JpegPoster1000x1000)->Unit(benchmark::kMillisecond);

void ProgressiveJpegPoster600x900(benchmark::State& state) {
    const std::string bytes = testkit::jpegBytes(texture(600, 900), true);
    decodeAll(state, QByteArray::fromStdString(bytes), true);
}
BENCHMARK(ProgressiveJpegPoster600x900)->Unit(benchmark::kMillisecond);

void ProgressiveJpeg3000x3000Scaled(benchmark::State& state) {
    decodeAll(state, QByteArray::fromStdString(testkit::progressiveJpeg(3000, 3000, 3)), true);
}
BENCHMARK(ProgressiveJpeg3000x3000Scaled)->Unit(benchmark::kMillisecond)->Iterations(3);

void ProgressiveJpeg8192x8192Refused(benchmark::State& state) {
    decodeAll(state, QByteArray::fromStdString(testkit::progressiveJpeg(8192, 8192, 3)), false);
}
BENCHMARK(ProgressiveJpeg8192x8192Refused)->Unit(benchmark::kMillisecond)->Iterations(3);

void CmykProgressiveJpeg8192x8192Refused(benchmark::State& state) {
    decodeAll(state, QByteArray::fromStdString(testkit::progressiveJpeg(8192, 8192, 4)), false);
}
BENCHMARK(CmykProgressiveJpeg8192x8192Refused)->Unit(benchmark::kMillisecond)->Iterations(3);

void JpegScanRepeated5000TimesRefused(benchmark::State& state) {
    decodeAll(state, QByteArray::fromStdString(testkit::progressiveJpeg(4096, 2048, 3, 5000)), false);
}
BENCHMARK(JpegScanRepeated5000TimesRefused)->Unit(benchmark::kMillisecond)->Iterations(3);

void IcoLyingAboutItsPngRefused(benchmark::State& state) {
    decodeAll(state, QByteArray::fromStdString(testkit::icoHolding(testkit::blackPng(2800, 2800), 16)), false);
}
BENCHMARK(IcoLyingAboutItsPngRefused)->Unit(benchmark::kMillisecond);

void PngWith1GiBAfterItsRows(benchmark::State& state) {
    decodeAll(state, QByteArray::fromStdString(testkit::pngWithTail(64, 64, 0x336699, 1024)), true);
}
BENCHMARK(PngWith1GiBAfterItsRows)->Unit(benchmark::kMillisecond);

void PngWith8GiBAfterItsRows(benchmark::State& state) {
    decodeAll(state, QByteArray::fromStdString(testkit::pngWithTail(64, 64, 0x336699, 8192)), true);
}
BENCHMARK(PngWith8GiBAfterItsRows)->Unit(benchmark::kMillisecond);

std::string pngOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

QImage largePoster() {
    QImage image(2000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x / 8, y / 12, (x + y) / 20));
    return image;
}

const net::PictureTarget kCell{QSize(100, 150), true};

void JpegPoster2000x3000WithinTheBound(benchmark::State& state) {
    decodeAll(state, QByteArray::fromStdString(testkit::jpegBytes(largePoster(), false)), true);
}
BENCHMARK(JpegPoster2000x3000WithinTheBound)->Unit(benchmark::kMillisecond);

void JpegPoster2000x3000ForA100x150View(benchmark::State& state) {
    decodeAll(state, QByteArray::fromStdString(testkit::jpegBytes(largePoster(), false)), true, kCell);
}
BENCHMARK(JpegPoster2000x3000ForA100x150View)->Unit(benchmark::kMillisecond);

void PngPoster2000x3000WithinTheBound(benchmark::State& state) {
    decodeAll(state, QByteArray::fromStdString(pngOf(largePoster())), true);
}
BENCHMARK(PngPoster2000x3000WithinTheBound)->Unit(benchmark::kMillisecond);

void PngPoster2000x3000ForA100x150View(benchmark::State& state) {
    decodeAll(state, QByteArray::fromStdString(pngOf(largePoster())), true, kCell);
}
BENCHMARK(PngPoster2000x3000ForA100x150View)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
