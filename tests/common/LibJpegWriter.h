/*
 * Runs one libjpeg compression from start to finish in memory and returns the file's bytes. setUp
 * is called after the defaults and before the start; fill is called once per row and must
 * overwrite the one buffer all rows share.
 */
#pragma once
#include <QByteArray>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <vector>

// A JPEG of libjpeg's own encoder: setUp(info) sets what the defaults leave,
// fill(y, samples) gives each row.
template <typename SetUp, typename Fill>
QByteArray LibJpegWrite(int width, int height, int components, J_COLOR_SPACE space, SetUp setUp, Fill fill)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // Given a null buffer, the library allocates the memory itself; out and size are final only
    // after jpeg_finish_compress, and the free is ours.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = space;
    // The defaults follow from in_color_space, so it has to be set before.
    jpeg_set_defaults(&info);
    setUp(info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(size_t(width) * size_t(components));
    while (info.next_scanline < info.image_height) {
        fill(info.next_scanline, row);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char*>(out), int(size));
    free(out);
    return bytes;
}
