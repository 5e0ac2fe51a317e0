#pragma once
// Writing a captured frame as a BMP, JPEG or GIF file. Each writer encodes the whole file in
// memory, writes it to a temporary file beside the target and renames it over the target, so a
// failed write leaves an existing file as it was. Each returns false on any failure.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace image {

enum class TImageFormat { Bmp, Gif, Jpeg };

// The quality captured frames are saved with.
inline constexpr int kJpegQuality = 80;

// A 24-bit bottom-up BMP (rows padded to 4 bytes), of our own.
QByteArray EncodeBmp(const QImage &picture);
// Baseline JPEG through libjpeg-turbo; quality limited to 1..100.
QByteArray EncodeJpeg(const QImage &picture, int quality);
// GIF through giflib, the colours reduced to a palette of at most 256 by libimagequant.
QByteArray EncodeGif(const QImage &picture);

bool WriteBmp(const QImage &picture, const QString &fileName);
bool WriteJpeg(const QImage &picture, const QString &fileName, int quality = kJpegQuality);
bool WriteGif(const QImage &picture, const QString &fileName);

// ---- The save command's naming ---------------------------------------------------------
// The save dialog's filter: 1 BMP, 2 GIF, 3 JPEG, 4 all files (written as BMP).
QString ImageSaveFilter();
// The file a save writes for the name typed in the dialog with the chosen filter: the filter's
// extension is appended unless the name has it (".jpg" or ".jpeg" for JPEG, in any case), and a
// JPEG name ending in ".jpg" ends in ".jpeg". The overwrite question is asked about this name.
QString ImageSaveName(const QString &chosenName, int filterIndex);
// The format a name is written in: ".gif" GIF, ".jpg" or ".jpeg" JPEG, anything else BMP.
TImageFormat ImageFormatOfName(const QString &fileName);
// Writes the picture under exactly that name in the format of its extension.
bool WriteImage(const QImage &picture, const QString &fileName);
// "%s\r保存できませんでした"
QString SaveFailedMessage(const QString &fileName);

} // namespace image
