/*
 * Encodes a QImage into BMP, JPEG or GIF bytes and writes them to a file, and maps save-dialog
 * choices to file names and formats. Each Encode function returns empty bytes on failure.
 * WriteBytes turns empty bytes into false without writing anything, so every Write function fails
 * without touching the file. BMP is built by hand. JPEG goes through libjpeg with errors routed to
 * longjmp. GIF is first reduced to 256 colours with libimagequant and then written with giflib
 * into memory. WriteImage picks the encoder from the file's suffix.
 */
#include "image/imagewriters.h"

#include "platform/files.h"

#include <QFileInfo>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
#include <libimagequant.h>

namespace image {

namespace {

void PutLe16(QByteArray &out, quint16 v)
{
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

void PutLe32(QByteArray &out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

bool WriteBytes(const QString &fileName, const QByteArray &bytes)
{
    // Empty bytes mean the encoder failed, and nothing is written in that case.
    if (bytes.isEmpty() || fileName.isEmpty())
        return false;
    return platform::WriteFileAtomically(fileName, bytes);
}

} // namespace

// ---- BMP -------------------------------------------------------------------------------

QByteArray EncodeBmp(const QImage &picture)
{
    if (picture.isNull())
        return {};
    // BGR888 already holds the bytes in BMP's blue-green-red order, so rows can be copied as they
    // are.
    const QImage bgr = picture.convertToFormat(QImage::Format_BGR888);
    const int width = bgr.width();
    const int height = bgr.height();
    // Each row is padded to a multiple of 4 bytes. For example, a width of 5 gives 15 bytes,
    // rounded up to 16.
    const qint64 stride = (qint64(width) * 3 + 3) / 4 * 4;
    const qint64 imageSize = stride * height;
    const qint64 fileSize = 14 + 40 + imageSize;
    // The size must fit the 32-bit header field and the int passed to reserve.
    if (fileSize > 0x7FFFFFFF)
        return {};
    QByteArray out;
    out.reserve(int(fileSize));
    // File header.
    out.append("BM", 2);
    PutLe32(out, quint32(fileSize));
    PutLe32(out, 0);
    PutLe32(out, 14 + 40);
    // BITMAPINFOHEADER: positive height, so the rows are stored bottom row first.
    PutLe32(out, 40);
    PutLe32(out, quint32(width));
    PutLe32(out, quint32(height));
    PutLe16(out, 1);
    PutLe16(out, 24);
    PutLe32(out, 0); // BI_RGB
    PutLe32(out, quint32(imageSize));
    // 2835 is in pixels per metre.
    PutLe32(out, 2835); // 72 dpi
    PutLe32(out, 2835);
    PutLe32(out, 0);
    PutLe32(out, 0);
    const QByteArray padding(int(stride - qint64(width) * 3), '\0');
    // Rows are written from the last one up, to match the positive height in the header.
    for (int y = height - 1; y >= 0; --y) {
        out.append(reinterpret_cast<const char *>(bgr.constScanLine(y)), width * 3);
        out.append(padding);
    }
    return out;
}

bool WriteBmp(const QImage &picture, const QString &fileName)
{
    return WriteBytes(fileName, EncodeBmp(picture));
}

// ---- JPEG ------------------------------------------------------------------------------

namespace {

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void JpegFail(j_common_ptr info)
{
    // libjpeg's default error_exit ends the process. Jumping back to CompressJpeg's setjmp turns
    // the error into a false return instead.
    std::longjmp(reinterpret_cast<JpegError *>(info->err)->jump, 1);
}

void JpegSilent(j_common_ptr, int) {}

// The libjpeg part, kept free of C++ objects with destructors, as longjmp leaves it.
bool CompressJpeg(const uchar *rgb, int width, int height, int stride, int quality, unsigned char **data,
                  unsigned long *size)
{
    jpeg_compress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegFail;
    error.manager.emit_message = JpegSilent;
    // Control returns here through longjmp on any libjpeg error.
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    // jpeg_mem_dest allocates the output buffer itself and grows it as needed. The caller frees it
    // with std::free.
    jpeg_mem_dest(&info, data, size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // The rows come from the caller's buffer with its own stride, so any padding at the end of
        // a row is skipped.
        JSAMPROW row = const_cast<JSAMPROW>(rgb + size_t(info.next_scanline) * size_t(stride));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

QByteArray EncodeJpeg(const QImage &picture, int quality)
{
    if (picture.isNull())
        return {};
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    unsigned char *data = nullptr;
    unsigned long size = 0;
    const bool ok = CompressJpeg(rgb.constBits(), rgb.width(), rgb.height(), int(rgb.bytesPerLine()),
                                 std::clamp(quality, 1, 100), &data, &size);
    QByteArray out;
    if (ok && data && size > 0)
        out = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
    // Freed even on failure, because libjpeg may already have allocated a partial buffer.
    std::free(data);
    return out;
}

bool WriteJpeg(const QImage &picture, const QString &fileName, int quality)
{
    return WriteBytes(fileName, EncodeJpeg(picture, quality));
}

// ---- GIF -------------------------------------------------------------------------------

namespace {

int GifToBytes(GifFileType *gif, const GifByteType *data, int length)
{
    // UserData is the QByteArray passed to EGifOpen. Returning the full length tells giflib that
    // every byte was written.
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(data), length);
    return length;
}

struct LiqDeleter {
    void operator()(liq_attr *p) const { liq_attr_destroy(p); }
    void operator()(liq_image *p) const { liq_image_destroy(p); }
    void operator()(liq_result *p) const { liq_result_destroy(p); }
};

} // namespace

QByteArray EncodeGif(const QImage &picture)
{
    // GIF stores width and height in 16 bits.
    if (picture.isNull() || picture.width() > 0xFFFF || picture.height() > 0xFFFF)
        return {};
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    const int width = rgba.width();
    const int height = rgba.height();

    // Colour reduction: a palette of at most 256 colours and one index per pixel.
    std::unique_ptr<liq_attr, LiqDeleter> attr(liq_attr_create());
    if (!attr || liq_set_max_colors(attr.get(), 256) != LIQ_OK)
        return {};
    std::vector<const unsigned char *> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[size_t(y)] = rgba.constScanLine(y);
    std::unique_ptr<liq_image, LiqDeleter> image(liq_image_create_rgba_rows(
        attr.get(), const_cast<void **>(reinterpret_cast<const void *const *>(rows.data())), width, height, 0));
    if (!image)
        return {};
    liq_result *rawResult = nullptr;
    if (liq_image_quantize(image.get(), attr.get(), &rawResult) != LIQ_OK || !rawResult)
        return {};
    std::unique_ptr<liq_result, LiqDeleter> result(rawResult);
    // A dithering level of 1.0 gives full dithering when indices are remapped.
    liq_set_dithering_level(result.get(), 1.0f);
    std::vector<unsigned char> indexes(size_t(width) * size_t(height));
    if (liq_write_remapped_image(result.get(), image.get(), indexes.data(), indexes.size()) != LIQ_OK)
        return {};
    const liq_palette *palette = liq_get_palette(result.get());
    if (!palette || palette->count < 1 || palette->count > 256)
        return {};

    // A GIF colour table has a power of two entries, at least two.
    int bits = 1;
    // Finds the smallest power of two covering the palette. For example, 200 colours give 8 bits
    // and 256 entries, and 1 colour gives 1 bit and 2 entries. Entries past the palette stay
    // black.
    while ((1u << bits) < palette->count)
        ++bits;
    std::vector<GifColorType> colours(size_t(1) << bits);
    for (unsigned i = 0; i < palette->count; ++i)
        colours[i] = GifColorType{palette->entries[i].r, palette->entries[i].g, palette->entries[i].b};

    QByteArray out;
    int error = 0;
    GifFileType *gif = EGifOpen(&out, GifToBytes, &error);
    if (!gif)
        return {};
    ColorMapObject *map = GifMakeMapObject(int(colours.size()), colours.data());
    bool ok = map != nullptr;
    if (ok) {
        // true selects the GIF89 version.
        EGifSetGifVersion(gif, true);
        ok = EGifPutScreenDesc(gif, width, height, bits, 0, map) == GIF_OK &&
             EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
        for (int y = 0; ok && y < height; ++y)
            ok = EGifPutLine(gif, indexes.data() + size_t(y) * size_t(width), width) == GIF_OK;
    }
    // EGifCloseFile flushes and frees gif whether or not the writes succeeded, so it runs in
    // either case.
    if (EGifCloseFile(gif, &error) != GIF_OK)
        ok = false;
    if (map)
        GifFreeMapObject(map);
    return ok ? out : QByteArray();
}

bool WriteGif(const QImage &picture, const QString &fileName)
{
    return WriteBytes(fileName, EncodeGif(picture));
}

// ---- Naming ----------------------------------------------------------------------------

QString ImageSaveFilter()
{
    // Pairs of description and pattern separated by "|", in the order BMP, GIF, JPEG, all files.
    // ImageSaveName's filterIndex counts these pairs from 1.
    return QStringLiteral("BMP (*.bmp)|*.bmp|GIF (*.gif)|*.gif|JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg|すべてのファイル (*.*)|*.*");
}

namespace {

QString LowerSuffix(const QString &fileName)
{
    // Only the file name part is searched for a dot, so a dot in a directory name is not taken as
    // a suffix. For example, "Photo.JPG" gives ".jpg".
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot).toLower();
}

} // namespace

QString ImageSaveName(const QString &chosenName, int filterIndex)
{
    QString name = chosenName;
    const QString suffix = LowerSuffix(name);
    // Index 2 is GIF and 3 is JPEG. Any other index, including the all-files entry, falls back to
    // BMP.
    switch (filterIndex) {
    case 2:
        if (suffix != QLatin1String(".gif"))
            name += QStringLiteral(".gif");
        break;
    case 3:
        // Both extensions the filter lists are JPEG names: neither gets another one.
        if (suffix != QLatin1String(".jpg") && suffix != QLatin1String(".jpeg"))
            name += QStringLiteral(".jpg");
        break;
    default:
        if (suffix != QLatin1String(".bmp"))
            name += QStringLiteral(".bmp");
        break;
    }
    // JPEG files are written with ".jpeg".
    if (LowerSuffix(name) == QLatin1String(".jpg"))
        name = name.left(name.size() - 4) + QStringLiteral(".jpeg");
    return name;
}

TImageFormat ImageFormatOfName(const QString &fileName)
{
    const QString suffix = LowerSuffix(fileName);
    if (suffix == QLatin1String(".gif"))
        return TImageFormat::Gif;
    if (suffix == QLatin1String(".jpg") || suffix == QLatin1String(".jpeg"))
        return TImageFormat::Jpeg;
    // Any unknown or missing suffix is written as BMP.
    return TImageFormat::Bmp;
}

bool WriteImage(const QImage &picture, const QString &fileName)
{
    switch (ImageFormatOfName(fileName)) {
    case TImageFormat::Gif:
        return WriteGif(picture, fileName);
    case TImageFormat::Jpeg:
        return WriteJpeg(picture, fileName, kJpegQuality);
    case TImageFormat::Bmp:
        break;
    }
    return WriteBmp(picture, fileName);
}

QString SaveFailedMessage(const QString &fileName)
{
    // The file name comes first, followed by a carriage return and the message text.
    return fileName + QStringLiteral("\r保存できませんでした");
}

} // namespace image
