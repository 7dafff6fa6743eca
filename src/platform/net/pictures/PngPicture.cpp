#include "platform/net/pictures/PngPicture.h"

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace net {
namespace {

// libpng is handed the bytes a piece at a time; after the piece that held the last row, at most
// kStreamEndBytes of image data may follow (the end of the compressed stream and its checksum)
// for the bytes to be kept.
constexpr std::size_t kPieceBytes = 16 * 1024;
constexpr std::size_t kStreamEndBytes = 64;

// The most bytes a PNG of `width` x `height` pixels needs: its rows uncompressed at the widest
// pixel (16-bit RGBA, 8 bytes) with each row's filter byte, and room for what a picture carries
// beside them (a colour profile, text, the chunks' own framing).
constexpr std::uint64_t kChunkRoomBytes = 256 * 1024;
std::uint64_t neededBytes(std::uint32_t width, std::uint32_t height) {
    return std::uint64_t{height} * (1 + std::uint64_t{8} * width) + kChunkRoomBytes;
}

// Where the chunks of a PNG lie, read from their lengths alone: nothing is inflated.
struct Layout {
    // The end of the IEND chunk; 0 when the bytes end before it.
    std::size_t end = 0;
    // The image data (IDAT) of each chunk that holds some: [first, last).
    std::vector<std::pair<std::size_t, std::size_t>> imageData;
};

std::uint32_t bigEndian(std::string_view bytes, std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

Layout chunksOf(std::string_view bytes) {
    Layout layout;
    std::size_t at = 8;  // the signature
    while (bytes.size() - at >= 12) {
        const std::uint32_t length = bigEndian(bytes, at);
        if (length > 0x7FFFFFFFu || length > bytes.size() - at - 12) return {};
        const std::string_view type = bytes.substr(at + 4, 4);
        if (type == "IDAT" && length > 0) layout.imageData.emplace_back(at + 8, at + 8 + length);
        at += std::size_t{12} + length;
        if (type == "IEND") {
            layout.end = at;
            return layout;
        }
    }
    return {};
}

struct Job {
    explicit Job(std::string_view input, const PictureBudget& limits, const PictureTarget& wanted)
        : bytes(input), budget(limits), target(wanted), clock(limits.maxTime) {}
    std::string_view bytes;
    const PictureBudget& budget;
    const PictureTarget& target;
    DecodeClock clock;
    // Bytes allocated by libpng and by the decode's own buffers, held to budget.maxWorkBytes.
    std::size_t allocated = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool interlaced = false;
    bool alpha = false;
    // Made smaller as the rows come in (else each row goes into the picture as it is).
    bool averaged = false;
    QSize made;
    QImage image;
    std::uint32_t madeRow = 0;
    std::uint32_t rows = 0;
    bool rowsDone = false;
    // The bytes handed to libpng so far.
    std::size_t fed = 0;
    std::vector<std::uint64_t> sums;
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

// Counts the decode's own buffers against the same bound as libpng's.
bool take(Job& job, std::size_t bytes) {
    if (bytes > job.budget.maxWorkBytes - job.allocated) return false;
    job.allocated += bytes;
    return true;
}

// One row of the made picture: the average of the source pixels summed for it.
void putRow(Job& job) {
    auto* line = reinterpret_cast<QRgb*>(job.image.scanLine(static_cast<int>(job.madeRow)));
    for (int x = 0; x < job.image.width(); ++x) {
        const std::uint64_t count = std::uint64_t{job.spans[static_cast<std::size_t>(x)]} * job.rows;
        const std::uint64_t* sum = &job.sums[4 * static_cast<std::size_t>(x)];
        auto mean = [count](std::uint64_t total) { return static_cast<int>((total + count / 2) / count); };
        line[x] = qRgba(mean(sum[0]), mean(sum[1]), mean(sum[2]), mean(sum[3]));
    }
    std::fill(job.sums.begin(), job.sums.end(), 0u);
    job.rows = 0;
}

// Adds a source row (QRgb values) to the sums, alpha premultiplied so that transparent pixels
// give no colour to the mean.
void addRow(Job& job, const QRgb* pixels) {
    for (std::size_t x = 0; x < job.columns.size(); ++x) {
        const QRgb p = pixels[x];
        const std::uint32_t a = static_cast<std::uint32_t>(qAlpha(p));
        std::uint64_t* sum = &job.sums[4 * static_cast<std::size_t>(job.columns[x])];
        sum[0] += std::uint32_t{static_cast<std::uint32_t>(qRed(p)) * a / 255};
        sum[1] += std::uint32_t{static_cast<std::uint32_t>(qGreen(p)) * a / 255};
        sum[2] += std::uint32_t{static_cast<std::uint32_t>(qBlue(p)) * a / 255};
        sum[3] += a;
    }
    ++job.rows;
}

// The header has come: every kind of PNG to 8-bit RGBA in QRgb's byte order, and the picture
// made at its size.
void headerRead(png_structp png, png_infop info) {
    auto& job = *static_cast<Job*>(png_get_progressive_ptr(png));
    job.width = png_get_image_width(png, info);
    job.height = png_get_image_height(png, info);
    const std::size_t pixels = std::size_t{job.width} * job.height;
    if (pixels == 0 || pixels > job.budget.maxSourcePixels) png_error(png, "too large");
    const int colour = png_get_color_type(png, info);
    job.alpha = (colour & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        png_set_bgr(png);
        if (!job.alpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    } else {
        png_set_swap_alpha(png);
        if (!job.alpha) png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
    }
    job.interlaced = png_set_interlace_handling(png) > 1;
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != std::size_t{job.width} * 4) png_error(png, "unexpected rows");

    const QSize source(static_cast<int>(job.width), static_cast<int>(job.height));
    job.made = madeSize(source, job.target, job.budget.maxPixels);
    // An interlaced picture's passes need the whole picture: one within the bound is decoded
    // whole and made smaller after; a larger one is refused.
    job.averaged = job.made != source && !job.interlaced;
    if (job.made != source && job.interlaced && pixels > job.budget.maxPixels) png_error(png, "too large");
    if (!job.averaged) {
        job.image = QImage(source, job.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        if (job.image.isNull()) png_error(png, "no memory");
        // The passes of an interlaced picture are laid over what the earlier ones left.
        job.image.fill(0);
        return;
    }
    const auto madeWidth = static_cast<std::uint32_t>(job.made.width());
    if (!take(job, std::size_t{job.width} * 4 + std::size_t{madeWidth} * 40)) png_error(png, "too large");
    job.columns.resize(job.width);
    job.spans.assign(madeWidth, 0);
    job.sums.assign(std::size_t{madeWidth} * 4, 0);
    for (png_uint_32 x = 0; x < job.width; ++x) {
        job.columns[x] = static_cast<std::uint32_t>(std::uint64_t{x} * madeWidth / job.width);
        ++job.spans[job.columns[x]];
    }
    job.image = QImage(job.made, job.alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (job.image.isNull()) png_error(png, "no memory");
}

// A row has come (for an interlaced picture: a row of a pass, null where the pass has none).
// After the last one the decode stops at once: what follows the rows, however much the image
// data inflates to, is no part of the picture and is never read.
void rowRead(png_structp png, png_bytep row, png_uint_32 number, int pass) {
    auto& job = *static_cast<Job*>(png_get_progressive_ptr(png));
    if (job.clock.spent()) png_error(png, "out of time");
    if (number >= job.height) png_error(png, "too many rows");
    if (job.averaged) {
        if (!row) png_error(png, "no row");
        const auto target =
            static_cast<std::uint32_t>(std::uint64_t{number} * static_cast<std::uint32_t>(job.made.height()) / job.height);
        if (target != job.madeRow) {
            putRow(job);
            job.madeRow = target;
        }
        addRow(job, reinterpret_cast<const QRgb*>(row));
    } else if (!job.interlaced) {
        std::memcpy(job.image.scanLine(static_cast<int>(number)), row, std::size_t{job.width} * 4);
    } else if (row) {
        png_progressive_combine_row(png, job.image.scanLine(static_cast<int>(number)), row);
    }
    const bool last = number + 1 == job.height && pass == (job.interlaced ? 6 : 0);
    if (!last) return;
    if (job.averaged) putRow(job);
    job.rowsDone = true;
    png_longjmp(png, 1);
}

bool run(Job& job, const Layout& layout) {
    png_structp png = job.png;
    png_infop info = job.info;
    if (setjmp(png_jmpbuf(png))) return job.rowsDone;
    png_set_progressive_read_fn(png, &job, headerRead, rowRead, nullptr);
    // Every ancillary chunk but transparency is skipped without being read into memory: text,
    // colour profiles and private chunks are nothing the app shows.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    auto* data = reinterpret_cast<png_bytep>(const_cast<char*>(job.bytes.data()));
    while (job.fed < layout.end) {
        const std::size_t piece = std::min(kPieceBytes, layout.end - job.fed);
        job.fed += piece;
        png_process_data(png, info, data + job.fed - piece, piece);
    }
    return false;  // the bytes ended before the last row
}

}  // namespace

std::optional<DecodedPicture> decodePng(std::string_view bytes, const PictureBudget& budget, const PictureTarget& target) {
    // A PNG cut anywhere before its end chunk is refused.
    const Layout layout = chunksOf(bytes);
    if (layout.end == 0) return std::nullopt;
    Job job(bytes, budget, target);
    job.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &job, giveUp, keepQuiet, &job, allocate, release);
    if (!job.png) return std::nullopt;
    job.info = png_create_info_struct(job.png);
    const bool decoded = job.info && run(job, layout);
    png_destroy_read_struct(&job.png, &job.info, nullptr);
    if (!decoded) return std::nullopt;
    if (job.interlaced && job.image.size() != job.made)
        job.image = job.image.scaled(job.made, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (job.image.isNull()) return std::nullopt;
    // Image data that goes on after the last row (past the end of its stream) is not kept: the
    // bytes are kept only when the rows end with the data.
    std::size_t after = 0;
    for (const auto& [first, last] : layout.imageData)
        if (last > job.fed) after += last - std::max(first, job.fed);
    // Nor is a file far larger than its pixels need, whatever fills it (ancillary chunks by the
    // million, skipped as they are decoded): kept, it would take the disk cache's room of
    // thousands of pictures of its size.
    const bool fits = layout.end <= neededBytes(job.width, job.height);
    return DecodedPicture{std::move(job.image), after <= kStreamEndBytes && fits ? layout.end : 0, true,
                          QSize(static_cast<int>(job.width), static_cast<int>(job.height))};
}

}  // namespace net
