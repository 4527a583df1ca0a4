/*
 * Decodes JPEG bytes in memory to an RGB image with libjpeg, row by row. DecodeJpeg sets the error
 * handlers and the jump point before DecodeInto runs; a fatal error jumps back there, where the
 * decoder is destroyed and a null image returned.
 */
#include "ui/main_window/jpeg_image.h"

#include <QFile>

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace orvex::ui {

namespace {

const QString kPhotographPath = QStringLiteral(":/orvex/satellite.jpg");

// libjpeg's own error handler ends the process; this one jumps back to the decoder instead.
struct ErrorManager
{
    // Must stay the first member: libjpeg keeps a pointer to base, which JumpOnError casts back to
    // the whole ErrorManager.
    jpeg_error_mgr base;
    std::jmp_buf escape;
};

[[noreturn]] void JumpOnError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->escape, 1);
}

void IgnoreMessage(j_common_ptr) { }

// Decodes into image, which the caller owns, so that nothing with a destructor lives in the
// frame that longjmp leaves.
bool DecodeInto(const QByteArray& bytes, jpeg_decompress_struct& decoder, QImage& image)
{
    jpeg_mem_src(
        &decoder, reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&decoder, TRUE) != JPEG_HEADER_OK)
        return false;
    // Set between reading the header, which chooses a default, and starting, which fixes the
    // output format.
    decoder.out_color_space = JCS_RGB;
    jpeg_start_decompress(&decoder);
    image = QImage(
        static_cast<int>(decoder.output_width), static_cast<int>(decoder.output_height), QImage::Format_RGB888);
    if (image.isNull())
        return false;
    while (decoder.output_scanline < decoder.output_height) {
        // Each row's start is asked for because QImage pads rows to 4 bytes: 587 pixels need 1761
        // bytes but take 1764.
        JSAMPROW row = image.scanLine(static_cast<int>(decoder.output_scanline));
        jpeg_read_scanlines(&decoder, &row, 1);
    }
    jpeg_finish_decompress(&decoder);
    return true;
}

} // namespace

QImage DecodeJpeg(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    jpeg_decompress_struct decoder{};
    ErrorManager errors{};
    decoder.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = JumpOnError;
    errors.base.output_message = IgnoreMessage;
    QImage image;
    if (setjmp(errors.escape) != 0) {
        jpeg_destroy_decompress(&decoder);
        return {};
    }
    // Creating can already fail, so it comes after setjmp.
    jpeg_create_decompress(&decoder);
    const bool decoded = DecodeInto(bytes, decoder, image);
    jpeg_destroy_decompress(&decoder);
    return decoded ? image : QImage();
}

QImage SatellitePhotograph()
{
    QFile resource(kPhotographPath);
    if (!resource.open(QIODevice::ReadOnly))
        return {};
    return DecodeJpeg(resource.readAll());
}

} // namespace orvex::ui
