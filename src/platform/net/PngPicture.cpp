#include "platform/net/PngPicture.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace net {
namespace {

struct Job {
    explicit Job(std::string_view input, const PictureBudget& limits)
        : bytes(input), budget(limits), clock(limits.maxTime) {}
    std::string_view bytes;
    std::size_t at = 0;
    const PictureBudget& budget;
    DecodeClock clock;
    // Bytes allocated by libpng and by the decode's own buffers, held to budget.maxWorkBytes.
    std::size_t allocated = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;
    QImage image;
    std::vector<uchar> row;
    std::vector<std::uint32_t> sums;
    std::vector<std::uint32_t> columns;
    std::vector<std::uint32_t> spans;
};

// libpng's allocations, each with its size in front so that the free can count it back.
constexpr std::size_t kHeader = alignof(std::max_align_t);

png_voidp allocate(png_structp png, png_alloc_size_t size) {
    auto* job = static_cast<Job*>(png_get_mem_ptr(png));
    if (size > job->budget.maxWorkBytes - job->allocated) return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(kHeader + size));
    if (!block) return nullptr;
    std::memcpy(block, &size, sizeof size);
    job->allocated += size;
    return block + kHeader;
}

void release(png_structp png, png_voidp pointer) {
    if (!pointer) return;
    auto* block = static_cast<unsigned char*>(pointer) - kHeader;
    png_alloc_size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    // libpng frees its read struct last, after the pointer to the job may no longer be read.
    if (png) static_cast<Job*>(png_get_mem_ptr(png))->allocated -= size;
    std::free(block);
}

// libpng's failures jump back to the decode, which gives up; nothing is printed.
[[noreturn]] void giveUp(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void keepQuiet(png_structp, png_const_charp) {}

void readBytes(png_structp png, png_bytep out, size_t length) {
    auto* job = static_cast<Job*>(png_get_io_ptr(png));
    if (length > job->bytes.size() - job->at) png_error(png, "cut short");
    std::memcpy(out, job->bytes.data() + job->at, length);
    job->at += length;
}

// Counts the decode's own buffers against the same bound as libpng's.
bool take(Job& job, std::size_t bytes) {
    if (bytes > job.budget.maxWorkBytes - job.allocated) return false;
    job.allocated += bytes;
    return true;
}

// One row of the made picture: the average of the source pixels summed for it.
void putRow(Job& job, int y, std::uint32_t rows) {
    auto* line = reinterpret_cast<QRgb*>(job.image.scanLine(y));
    for (int x = 0; x < job.image.width(); ++x) {
        const std::uint32_t count = job.spans[static_cast<std::size_t>(x)] * rows;
        const std::uint32_t* sum = &job.sums[4 * static_cast<std::size_t>(x)];
        auto mean = [count](std::uint32_t total) { return static_cast<int>((total + count / 2) / count); };
        line[x] = qRgba(mean(sum[0]), mean(sum[1]), mean(sum[2]), mean(sum[3]));
    }
    std::fill(job.sums.begin(), job.sums.end(), 0u);
}

// Adds a source row (QRgb values) to the sums, alpha premultiplied so that transparent pixels
// give no colour to the mean.
void addRow(Job& job) {
    const auto* pixels = reinterpret_cast<const QRgb*>(job.row.data());
    for (std::size_t x = 0; x < job.columns.size(); ++x) {
        const QRgb p = pixels[x];
        const std::uint32_t a = static_cast<std::uint32_t>(qAlpha(p));
        std::uint32_t* sum = &job.sums[4 * static_cast<std::size_t>(job.columns[x])];
        sum[0] += static_cast<std::uint32_t>(qRed(p)) * a / 255;
        sum[1] += static_cast<std::uint32_t>(qGreen(p)) * a / 255;
        sum[2] += static_cast<std::uint32_t>(qBlue(p)) * a / 255;
        sum[3] += a;
    }
}

bool run(Job& job) {
    png_structp png = job.png;
    png_infop info = job.info;
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, &job, readBytes);
    // Every ancillary chunk but transparency is skipped without being read into memory: text,
    // colour profiles and private chunks are nothing the app shows.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const std::size_t pixels = std::size_t{width} * height;
    if (pixels == 0 || pixels > job.budget.maxSourcePixels) return false;
    const int colour = png_get_color_type(png, info);
    const bool alpha = (colour & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // Every kind of PNG to 8-bit RGBA in QRgb's byte order.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        png_set_bgr(png);
        if (!alpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    } else {
        png_set_swap_alpha(png);
        if (!alpha) png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
    }
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != std::size_t{width} * 4) return false;

    if (pixels <= job.budget.maxPixels) {
        job.image = QImage(static_cast<int>(width), static_cast<int>(height),
                           alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        if (job.image.isNull()) return false;
        for (int pass = 0; pass < passes; ++pass) {
            for (png_uint_32 y = 0; y < height; ++y) {
                if (job.clock.spent()) png_error(png, "out of time");
                png_read_row(png, job.image.scanLine(static_cast<int>(y)), nullptr);
            }
        }
    } else {
        if (passes > 1) return false;
        const double factor = std::sqrt(static_cast<double>(job.budget.maxPixels) / static_cast<double>(pixels));
        auto madeWidth = std::max<png_uint_32>(1, static_cast<png_uint_32>(width * factor));
        auto madeHeight = std::max<png_uint_32>(1, static_cast<png_uint_32>(height * factor));
        // A picture one pixel high keeps that pixel, and its width alone is then held to the bound.
        madeWidth = std::min<png_uint_32>(madeWidth, static_cast<png_uint_32>(job.budget.maxPixels / madeHeight));
        madeHeight = std::min<png_uint_32>(madeHeight, static_cast<png_uint_32>(job.budget.maxPixels / madeWidth));
        if (!take(job, std::size_t{width} * 4 + std::size_t{width} * 4 + std::size_t{madeWidth} * 20)) return false;
        job.row.resize(std::size_t{width} * 4);
        job.columns.resize(width);
        job.spans.assign(madeWidth, 0);
        job.sums.assign(std::size_t{madeWidth} * 4, 0);
        for (png_uint_32 x = 0; x < width; ++x) {
            job.columns[x] = static_cast<std::uint32_t>(std::uint64_t{x} * madeWidth / width);
            ++job.spans[job.columns[x]];
        }
        job.image = QImage(static_cast<int>(madeWidth), static_cast<int>(madeHeight),
                           alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        if (job.image.isNull()) return false;
        std::uint32_t madeRow = 0, rows = 0;
        for (png_uint_32 y = 0; y < height; ++y) {
            if (job.clock.spent()) png_error(png, "out of time");
            png_read_row(png, job.row.data(), nullptr);
            const auto target = static_cast<std::uint32_t>(std::uint64_t{y} * madeHeight / height);
            if (target != madeRow) {
                putRow(job, static_cast<int>(madeRow), rows);
                madeRow = target;
                rows = 0;
            }
            addRow(job);
            ++rows;
        }
        putRow(job, static_cast<int>(madeRow), rows);
    }
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

std::optional<DecodedPicture> decodePng(std::string_view bytes, const PictureBudget& budget) {
    Job job(bytes, budget);
    job.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &job, giveUp, keepQuiet, &job, allocate, release);
    if (!job.png) return std::nullopt;
    job.info = png_create_info_struct(job.png);
    const bool decoded = job.info && run(job);
    png_destroy_read_struct(&job.png, &job.info, nullptr);
    if (!decoded) return std::nullopt;
    return DecodedPicture{std::move(job.image), job.at};
}

}  // namespace net
