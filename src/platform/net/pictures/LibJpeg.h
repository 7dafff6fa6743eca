#pragma once

#include "platform/foundation/LateLibrary.h"

#include <cstdio>

#include <jpeglib.h>

namespace net {

// The functions of libjpeg that the JPEG decoder calls (jpeg_create_decompress is a macro
// over jpeg_CreateDecompress).
#define TREVANTO_LIBJPEG_FUNCTIONS(F)                                                                         \
    F(jpeg_std_error)                                                                                         \
    F(jpeg_CreateDecompress)                                                                                  \
    F(jpeg_destroy_decompress)                                                                                \
    F(jpeg_resync_to_restart)                                                                                 \
    F(jpeg_read_header)                                                                                       \
    F(jpeg_calc_output_dimensions)                                                                            \
    F(jpeg_start_decompress)                                                                                  \
    F(jpeg_read_scanlines)                                                                                    \
    F(jpeg_finish_decompress)

// libjpeg, loaded when the first JPEG picture is decoded (on the picture queue's threads): the
// app does not link it, so it is neither loaded nor relocated before the first frame. The
// members have the library's own names and types.
struct LibJpeg {
    TREVANTO_LIBJPEG_FUNCTIONS(TREVANTO_LATE_MEMBER)

    // Loads the library on the first call (from any thread); null when it or one of its
    // functions is missing (one console line says which).
    static const LibJpeg* get();
};

}  // namespace net
