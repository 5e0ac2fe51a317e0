/*
 * Checks the image writers against hand-built frames. The BMP file is checked byte by byte: its
 * header fields, its row padding and the order of its pixels. The JPEG and GIF files are read back
 * through QImage and compared with the frame by mean error per channel, and the GIF also by its
 * number of colours. A failed write must leave the old file alone and add no new one. A table of
 * filter numbers and typed names fixes the name that is written and the format that name implies.
 * Each fixture first makes sure that one offscreen QGuiApplication exists.
 */
#include "image/imagewriters.h"

#include "support/tempdir.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace image;

namespace {

void EnsureApp()
{
    // QGuiApplication keeps references to argc and argv for its whole life, so they are static;
    // later calls find the instance and do nothing.
    static int argc = 1;
    static char name[] = "image_test";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        // Set before construction so the offscreen platform is chosen and no display is needed.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
    }
}

// A frame with smooth gradients, hard edges and an odd width (rows need padding in a BMP).
QImage Frame(int width = 61, int height = 37)
{
    // Three bytes per pixel and no alpha, so a round trip through a 24-bit BMP can compare equal.
    QImage p(width, height, QImage::Format_BGR888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // A checkerboard of 8x8 squares switches blue between 230 and 20, giving hard edges on
            // JPEG block lines.
            const bool block = (x / 8 + y / 8) % 2 == 0;
            // With the default width of 61, x = 60 gives red 60*255/61 = 250, so the ramps stay
            // within 0..255.
            p.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, block ? 230 : 20));
        }
    return p;
}

quint32 Le32(const QByteArray &b, int at)
{
    // The uchar casts keep bytes above 127 from sign-extending into the upper bits.
    return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8 | quint32(uchar(b[at + 2])) << 16 |
           quint32(uchar(b[at + 3])) << 24;
}

class ImageWritersTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureApp(); }
    TestDir m_dir;
};

} // namespace

TEST_F(ImageWritersTest, BmpIs24BitBottomUpWithPaddedRowsAndTheFramesPixels)
{
    const QImage frame = Frame();
    const QString path = m_dir.Path(QStringLiteral("f.bmp"));
    ASSERT_TRUE(WriteBmp(frame, path));
    const QByteArray bytes = TestDir::Read(path);
    // 61*3 = 183 bytes per row, rounded up to a multiple of 4, gives 184: one padding byte per
    // row.
    const int stride = (61 * 3 + 3) / 4 * 4;
    // 54 header bytes plus 184*37 = 6808 pixel bytes gives 6862.
    ASSERT_EQ(bytes.size(), 54 + stride * 37);
    EXPECT_EQ(bytes.left(2), QByteArray("BM"));
    EXPECT_EQ(Le32(bytes, 2), quint32(bytes.size()));
    EXPECT_EQ(Le32(bytes, 10), 54u);
    EXPECT_EQ(Le32(bytes, 22), 37u); // positive height: bottom row first
    EXPECT_EQ(uchar(bytes[28]), 24);
    // The first stored row is the frame's bottom row, blue first.
    const QRgb bottomLeft = frame.pixel(0, 36);
    // Byte 54 is where the pixel data begins, at the offset checked above; the first stored pixel
    // is B, G, R.
    EXPECT_EQ(uchar(bytes[54]), qBlue(bottomLeft));
    EXPECT_EQ(uchar(bytes[55]), qGreen(bottomLeft));
    EXPECT_EQ(uchar(bytes[56]), qRed(bottomLeft));

    QImage read(path);
    ASSERT_FALSE(read.isNull());
    // BMP is lossless, so the frame must come back exactly.
    EXPECT_EQ(read.convertToFormat(QImage::Format_BGR888), frame);
}

TEST_F(ImageWritersTest, JpegMatchesTheFrameWithinATolerance)
{
    const QImage frame = Frame(64, 48);
    const QString path = m_dir.Path(QStringLiteral("f.jpeg"));
    ASSERT_TRUE(WriteJpeg(frame, path));
    QImage read(path);
    ASSERT_EQ(read.size(), frame.size());
    read = read.convertToFormat(QImage::Format_BGR888);
    long long error = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const QRgb a = frame.pixel(x, y), b = read.pixel(x, y);
            error += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        }
    // Hard colour edges every 8 pixels are the worst case for 4:2:0 chroma at quality 80.
    EXPECT_LT(double(error) / (64 * 48 * 3), 15.0);
    // Quality is limited to 1..100: out-of-range values still give a picture.
    EXPECT_FALSE(EncodeJpeg(frame, 0).isEmpty());
    EXPECT_FALSE(EncodeJpeg(frame, 1000).isEmpty());
    // Out-of-range qualities are clamped, -5 to the lowest and 500 to the highest, so the low one
    // must encode smaller.
    EXPECT_LT(EncodeJpeg(frame, -5).size(), EncodeJpeg(frame, 500).size());
}

TEST_F(ImageWritersTest, GifHasAtMost256ColoursAndLooksLikeTheFrame)
{
    // More than 256 distinct colours.
    const QImage frame = Frame(97, 81);
    const QString path = m_dir.Path(QStringLiteral("f.gif"));
    ASSERT_TRUE(WriteGif(frame, path));
    const QByteArray bytes = TestDir::Read(path);
    // Either GIF signature is accepted.
    EXPECT_TRUE(bytes.startsWith("GIF89a") || bytes.startsWith("GIF87a"));
    QImage read(path);
    ASSERT_EQ(read.size(), frame.size());
    // Converting to RGB32 turns palette indices into colours that can be counted.
    read = read.convertToFormat(QImage::Format_RGB32);
    QSet<QRgb> colours;
    long long error = 0;
    for (int y = 0; y < read.height(); ++y)
        for (int x = 0; x < read.width(); ++x) {
            const QRgb a = frame.pixel(x, y), b = read.pixel(x, y);
            colours.insert(b);
            error += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        }
    EXPECT_LE(colours.size(), 256);
    EXPECT_LT(double(error) / (97 * 81 * 3), 12.0);
}

TEST_F(ImageWritersTest, AFailedWriteLeavesTheOldFileAndNoTemporary)
{
    const QString path = m_dir.Write(QStringLiteral("keep.bmp"), "old");
    // A null image cannot be written; the file that already exists must keep its bytes.
    EXPECT_FALSE(WriteBmp(QImage(), path));
    EXPECT_EQ(TestDir::Read(path), QByteArray("old"));
    EXPECT_FALSE(WriteImage(Frame(), m_dir.Path(QStringLiteral("no/such/folder/x.gif"))));
    // Only the file made beforehand is left, so neither failed write leaves a file behind.
    EXPECT_EQ(QDir(m_dir.Root()).entryList(QDir::Files), QStringList{QStringLiteral("keep.bmp")});
    // The message is the path, a carriage return and a fixed text.
    EXPECT_EQ(SaveFailedMessage(QStringLiteral("/p/x.gif")), QStringLiteral("/p/x.gif\r保存できませんでした"));
}

TEST(ImageSaveNames, TheNameWrittenByFilterAndTypedName)
{
    struct Case {
        int filter;
        const char *typed;
        const char *written;
        TImageFormat format;
    } cases[] = {
        {1, "a", "a.bmp", TImageFormat::Bmp},
        {1, "a.BMP", "a.BMP", TImageFormat::Bmp},
        {1, "a.jpg", "a.jpg.bmp", TImageFormat::Bmp},
        {2, "a", "a.gif", TImageFormat::Gif},
        {2, "a.Gif", "a.Gif", TImageFormat::Gif},
        {3, "a", "a.jpeg", TImageFormat::Jpeg},
        {3, "a.jpeg", "a.jpeg", TImageFormat::Jpeg}, // not "a.jpeg.jpeg"
        {3, "a.JPEG", "a.JPEG", TImageFormat::Jpeg},
        {3, "x.jpg", "x.jpeg", TImageFormat::Jpeg},  // the overwrite question names x.jpeg
        {3, "x.JPG", "x.jpeg", TImageFormat::Jpeg},
        {3, "x.png", "x.png.jpeg", TImageFormat::Jpeg},
        {4, "a", "a.bmp", TImageFormat::Bmp},        // all files: a BMP
        {4, "a.gif", "a.gif.bmp", TImageFormat::Bmp},
        {1, "/d.jpg/a", "/d.jpg/a.bmp", TImageFormat::Bmp}, // a dot in the folder is no extension
    };
    // Filters 1, 2 and 3 write BMP, GIF and JPEG, and filter 4 writes BMP. A typed extension that
    // matches the filter stays as typed in any case. Under filter 3, ".jpg" becomes ".jpeg". Any
    // other extension is kept and the filter's extension is added after it.
    for (const Case &c : cases) {
        const QString written = ImageSaveName(QString::fromUtf8(c.typed), c.filter);
        EXPECT_EQ(written, QString::fromUtf8(c.written)) << c.filter << " " << c.typed;
        // The format follows from the written name alone.
        EXPECT_EQ(ImageFormatOfName(written), c.format) << c.written;
    }
}
