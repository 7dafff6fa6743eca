#include "platform/net/pictures/JpegPicture.h"

#include "platform/net/pictures/LibJpeg.h"

#include <csetjmp>
#include <cstdio>

#include <jerror.h>

namespace net {
namespace {

// libjpeg reports a failure by calling error_exit, which must not return: it jumps back to
// the decode, which gives up. Nothing with a destructor is made between the jump's start and
// its landing (the picture and the decoder live in the Job, made before).
struct Failure {
    jpeg_error_mgr manager;  // first: libjpeg hands back a pointer to it
    std::jmp_buf jump;
};

struct Progress {
    jpeg_progress_mgr manager;  // first: libjpeg hands back a pointer to it
    const PictureBudget* budget;
    const DecodeClock* clock;
};

[[noreturn]] void giveUp(j_common_ptr info) {
    std::longjmp(reinterpret_cast<Failure*>(info->err)->jump, 1);
}

// Warnings (data cut short, a scan out of order) are not printed; the picture decodes as
// libjpeg makes it, within the bounds.
void keepQuiet(j_common_ptr, int) {}
void printNothing(j_common_ptr) {}

// Called by libjpeg for every row it reads or outputs, also while it takes in the scans of a
// progressive picture before the first row comes out.
void watch(j_common_ptr info) {
    const auto* progress = reinterpret_cast<const Progress*>(info->progress);
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > progress->budget->maxScans || progress->clock->spent()) giveUp(info);
}

// The bytes in memory, as libjpeg's own memory source reads them, but noting when they run out:
// libjpeg then reads an end marker made up here and decodes what came, which is not the whole
// picture.
struct Source {
    jpeg_source_mgr manager;  // first: libjpeg hands back a pointer to it
    bool cutShort;
};

constexpr JOCTET kMadeUpEnd[] = {0xFF, JPEG_EOI};

void startReading(j_decompress_ptr) {}

boolean moreBytes(j_decompress_ptr info) {
    auto* source = reinterpret_cast<Source*>(info->src);
    source->cutShort = true;
    WARNMS(info, JWRN_JPEG_EOF);
    source->manager.next_input_byte = kMadeUpEnd;
    source->manager.bytes_in_buffer = sizeof kMadeUpEnd;
    return TRUE;
}

void skipBytes(j_decompress_ptr info, long count) {
    auto* source = reinterpret_cast<Source*>(info->src);
    if (count <= 0) return;
    while (static_cast<std::size_t>(count) > source->manager.bytes_in_buffer) {
        count -= static_cast<long>(source->manager.bytes_in_buffer);
        moreBytes(info);
    }
    source->manager.next_input_byte += count;
    source->manager.bytes_in_buffer -= static_cast<std::size_t>(count);
}

void stopReading(j_decompress_ptr) {}

struct Job {
    jpeg_decompress_struct info{};
    Failure failure{};
    Progress progress{};
    Source source{};
    QImage image;
    QSize sourceSize;
    std::size_t used = 0;
};

// CMYK as Adobe writes it (inverted: 255 is no ink) to RGB32, in place.
void cmykToRgb(uchar* line, unsigned width) {
    for (unsigned x = 0; x < width; ++x) {
        uchar* p = line + 4 * std::size_t{x};
        const unsigned c = p[0], m = p[1], y = p[2], k = p[3];
        reinterpret_cast<QRgb*>(line)[x] = qRgb(static_cast<int>(c * k / 255), static_cast<int>(m * k / 255),
                                                static_cast<int>(y * k / 255));
    }
}

bool run(const LibJpeg& jpeg, Job& job, std::string_view bytes, const PictureBudget& budget,
         const PictureTarget& target) {
    jpeg_decompress_struct& info = job.info;
    if (setjmp(job.failure.jump)) return false;
    jpeg.jpeg_CreateDecompress(&info, JPEG_LIB_VERSION, sizeof info);
    // libjpeg's memory manager: the whole-picture buffers of a progressive or multi-scan picture
    // (two bytes a coefficient, at full size whatever the scaling) are refused past this.
    info.mem->max_memory_to_use = static_cast<long>(budget.maxWorkBytes);
    info.progress = &job.progress.manager;
    job.source.manager.init_source = startReading;
    job.source.manager.fill_input_buffer = moreBytes;
    job.source.manager.skip_input_data = skipBytes;
    job.source.manager.resync_to_restart = jpeg.jpeg_resync_to_restart;
    job.source.manager.term_source = stopReading;
    job.source.manager.next_input_byte = reinterpret_cast<const JOCTET*>(bytes.data());
    job.source.manager.bytes_in_buffer = bytes.size();
    info.src = &job.source.manager;
    if (jpeg.jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
    const std::size_t pixels = std::size_t{info.image_width} * info.image_height;
    if (pixels == 0 || pixels > budget.maxSourcePixels) return false;
    job.sourceSize = QSize(static_cast<int>(info.image_width), static_cast<int>(info.image_height));
    const QSize made = madeSize(job.sourceSize, target, budget.maxPixels);
    // The smallest of libjpeg's scalings (M/8) that covers the size the picture is made at, else
    // the largest that fits the bound.
    info.scale_denom = 8;
    unsigned chosen = 0;
    for (unsigned m = 1; m <= 8 && chosen == 0; ++m) {
        info.scale_num = m;
        jpeg.jpeg_calc_output_dimensions(&info);
        if (std::size_t{info.output_width} * info.output_height > budget.maxPixels) break;
        if (info.output_width >= static_cast<unsigned>(made.width()) &&
            info.output_height >= static_cast<unsigned>(made.height()))
            chosen = m;
    }
    for (unsigned m = 8; m >= 1 && chosen == 0; --m) {
        info.scale_num = m;
        jpeg.jpeg_calc_output_dimensions(&info);
        if (std::size_t{info.output_width} * info.output_height <= budget.maxPixels) chosen = m;
    }
    if (chosen == 0) return false;
    info.scale_num = chosen;
    jpeg.jpeg_calc_output_dimensions(&info);
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    // Blue, green, red, pad: RGB32's bytes on a little-endian machine.
    info.out_color_space = cmyk ? JCS_CMYK : (Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB);
    jpeg.jpeg_start_decompress(&info);
    if (info.output_components != 4) return false;
    job.image = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height), QImage::Format_RGB32);
    if (job.image.isNull()) return false;
    while (info.output_scanline < info.output_height) {
        uchar* line = job.image.scanLine(static_cast<int>(info.output_scanline));
        JSAMPROW rows[1] = {line};
        if (jpeg.jpeg_read_scanlines(&info, rows, 1) != 1) return false;
        if (cmyk) cmykToRgb(line, info.output_width);
    }
    jpeg.jpeg_finish_decompress(&info);
    if (!job.source.cutShort) job.used = bytes.size() - info.src->bytes_in_buffer;
    // From libjpeg's eighths to the size asked for; a picture the bound made smaller stays so.
    if (job.image.size() != made && job.image.width() >= made.width() && job.image.height() >= made.height())
        job.image = job.image.scaled(made, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return !job.image.isNull();
}

}  // namespace

std::optional<DecodedPicture> decodeJpeg(std::string_view bytes, const PictureBudget& budget,
                                         const PictureTarget& target) {
    const DecodeClock clock(budget.maxTime);
    // libjpeg is opened at the first picture; without it no JPEG is decoded.
    const LibJpeg* jpeg = LibJpeg::get();
    if (!jpeg) return std::nullopt;
    Job job;
    job.info.err = jpeg->jpeg_std_error(&job.failure.manager);
    job.failure.manager.error_exit = giveUp;
    job.failure.manager.emit_message = keepQuiet;
    job.failure.manager.output_message = printNothing;
    job.progress.manager.progress_monitor = watch;
    job.progress.budget = &budget;
    job.progress.clock = &clock;
    const bool decoded = run(*jpeg, job, bytes, budget, target);
    jpeg->jpeg_destroy_decompress(&job.info);
    if (!decoded) return std::nullopt;
    return DecodedPicture{std::move(job.image), job.used, !job.source.cutShort, job.sourceSize};
}

}  // namespace net
