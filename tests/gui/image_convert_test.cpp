// Matrices shown as Qt images and back, frames and backgrounds as images, and
// the compiled-in position marker.
#include "gui/base/image_convert.hpp"

#include <QPainter>
#include <QtTest>
#include <opencv2/imgproc.hpp>

#include "core/vid/frames.hpp"
#include "fixtures/temp_dir.hpp"
#include "fixtures/video_fixture.hpp"
#include "gui/base/document.hpp"
#include "gui/shell/video_selection.hpp"
#include "gui/vid/background.hpp"
#include "gui/vid/pointer.hpp"
#include "main_window_session.hpp"

using namespace velt::gui;

namespace {

// A fixed seed gives the same matrix on every run, so a failure can be repeated. The upper bound
// is exclusive: values go from 0 to 255.
cv::Mat random_mat(int rows, int cols, int type, int seed) {
    cv::Mat m(rows, cols, type);
    cv::RNG(seed).fill(m, cv::RNG::UNIFORM, 0, 256);
    return m;
}

// The type is part of the comparison, so a conversion that returns the wrong number of channels
// fails as a plain false and not as an exception from cv::norm.
bool same_pixels(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0.0;
}

// The bytes of pixel (x, y) of an image in one of the 8-bit formats.
QByteArray pixel_bytes(const QImage& image, int x, int y) {
    // depth() counts bits per pixel: 8 for grey gives one byte, 32 for RGBA gives four. The offset
    // x * size relies on pixels that fill whole bytes.
    const int size = image.depth() / 8;
    return QByteArray(reinterpret_cast<const char*>(image.constScanLine(y)) + x * size, size);
}

// The values are taken as int because 255 does not fit a signed char in a braced list; the cast
// stores it as the byte 0xFF.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values) out.append(static_cast<char>(v));
    return out;
}

// One blob goes from (8, 8) to (56, 40) in nine steps, which is what ten frames have between them.
velt::testing::VideoRecipe small_walk() {
    velt::testing::VideoRecipe recipe;
    recipe.size = {64, 48};
    recipe.frame_count = 10;
    recipe.blobs.push_back({.start = {8, 8}, .legs = {{{56, 40}, 9}}});
    return recipe;
}

cv::Mat grey_of(const cv::Mat& bgr) {
    cv::Mat grey;
    cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
    return grey;
}

}  // namespace

class ImageConvertTest : public QObject {
    Q_OBJECT

private:
    velt::testing::TempDir work;
    velt::testing::MainWindowSession session;

private slots:
    void init() { session.start(QString::fromStdString(work.path().string())); }

    void cleanup() { session.stop(); }

    // Qt Test calls this first and then runs matrix_to_image() once for each row. The columns are
    // fetched there by name and type, so both must agree.
    void matrix_to_image_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("format");
        QTest::addColumn<QByteArray>("pixel");  // what pixel (2, 1) must hold
        QTest::newRow("grey") << CV_8UC1 << int(QImage::Format_Grayscale8) << bytes({7});
        // The marked pixel is blue 7, green 8, red 9. As RGBA it reads 9, 8, 7, with 255 added
        // because the matrix has no alpha; the row below keeps its own alpha of 6.
        QTest::newRow("bgr") << CV_8UC3 << int(QImage::Format_RGBA8888) << bytes({9, 8, 7, 255});
        QTest::newRow("bgra") << CV_8UC4 << int(QImage::Format_RGBA8888) << bytes({9, 8, 7, 6});
    }

    void matrix_to_image() {
        QFETCH(int, type);
        QFETCH(int, format);
        QFETCH(QByteArray, pixel);
        // An odd width makes Qt pad its rows; the matrix is a window into a
        // wider one, so its rows are not contiguous either.
        cv::Mat wide = random_mat(9, 13, type, 3);
        cv::Mat matrix = wide(cv::Rect(2, 1, 5, 7));
        const cv::Scalar values(7, 8, 9, 6);
        // setTo() uses as many of the four values as the matrix has channels, so grey takes only
        // the 7. The write goes through the window: (2, 1) here is (4, 2) in `wide`.
        matrix(cv::Rect(2, 1, 1, 1)).setTo(values);

        auto image = mat_to_image(matrix);
        QVERIFY2(image.ok(), image.error().c_str());
        QCOMPARE(image->format(), QImage::Format(format));
        QCOMPARE(image->size(), QSize(5, 7));
        QCOMPARE(pixel_bytes(*image, 2, 1), pixel);
        // Every pixel, channel by channel, against OpenCV's own conversion.
        cv::Mat expected;
        if (type == CV_8UC1)
            expected = matrix.clone();
        else
            cv::cvtColor(matrix, expected,
                         type == CV_8UC3 ? cv::COLOR_BGR2RGBA : cv::COLOR_BGRA2RGBA);
        // Rows are compared one at a time and only over their real pixels, since the padding holds
        // nothing defined: a grey row of 5 pixels uses 5 of its 8 bytes.
        for (int y = 0; y < 7; ++y)
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(image->constScanLine(y)),
                                int(expected.cols * expected.elemSize())),
                     QByteArray(reinterpret_cast<const char*>(expected.ptr(y)),
                                int(expected.cols * expected.elemSize())));
    }

    // An empty matrix counts as valid input: the result is a success that holds a null image, not
    // an error.
    void empty_matrix_is_the_empty_image() {
        auto image = mat_to_image(cv::Mat());
        QVERIFY2(image.ok(), image.error().c_str());
        QVERIFY(image->isNull());
        QCOMPARE(image->size(), QSize(0, 0));
    }

    // The rows cover a wrong depth with one channel, a wrong depth with three, and the right depth
    // with a channel count that has no matching image.
    void unusual_matrices_are_refused_data() {
        QTest::addColumn<int>("type");
        QTest::newRow("16-bit grey") << CV_16UC1;
        QTest::newRow("float colour") << CV_32FC3;
        QTest::newRow("two channels") << CV_8UC2;
    }

    void unusual_matrices_are_refused() {
        QFETCH(int, type);
        // The refusal must come back as a failed result with a message; an exception would end the
        // test here.
        auto image = mat_to_image(cv::Mat(4, 4, type, cv::Scalar::all(1)));
        QVERIFY(!image.ok());
        QVERIFY(!image.error().empty());
    }

    void grey_image_to_matrices() {
        QImage image(5, 3, QImage::Format_Grayscale8);
        // 40 * y + x gives each pixel its own value, up to 84 at (4, 2), so swapped axes or
        // padding read as pixels would show.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) image.scanLine(y)[x] = static_cast<uchar>(40 * y + x);

        auto bgr = image_to_bgr(image);
        auto bgra = image_to_bgra(image);
        auto grey = image_to_grey(image);
        QVERIFY2(bgr.ok() && bgra.ok() && grey.ok(), "a grey image converts to every matrix");
        QCOMPARE(bgr->type(), CV_8UC3);
        QCOMPARE(bgra->type(), CV_8UC4);
        QCOMPARE(grey->type(), CV_8UC1);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                const uchar g = static_cast<uchar>(40 * y + x);
                QCOMPARE(bgr->at<cv::Vec3b>(y, x), cv::Vec3b(g, g, g));
                // Grey is repeated in the three colour channels, and the missing alpha becomes
                // fully opaque.
                QCOMPARE(bgra->at<cv::Vec4b>(y, x), cv::Vec4b(g, g, g, 255));
                QCOMPARE(grey->at<uchar>(y, x), g);
            }
    }

    void colour_image_to_matrices() {
        QImage image(3, 2, QImage::Format_RGBA8888);
        // The format stores straight colours, so the half-transparent fill must come out as 200,
        // 100, 50 in reverse order and not scaled down by its alpha of 128.
        image.fill(QColor(200, 100, 50, 128));
        image.setPixelColor(1, 1, QColor(1, 2, 3, 255));
        auto bgr = image_to_bgr(image);
        auto bgra = image_to_bgra(image);
        QVERIFY(bgr.ok() && bgra.ok());
        QCOMPARE(bgra->at<cv::Vec4b>(0, 0), cv::Vec4b(50, 100, 200, 128));
        QCOMPARE(bgra->at<cv::Vec4b>(1, 1), cv::Vec4b(3, 2, 1, 255));
        QCOMPARE(bgr->at<cv::Vec3b>(1, 1), cv::Vec3b(3, 2, 1));
        // A colour image is refused here, not reduced to grey.
        QVERIFY(!image_to_grey(image).ok());
    }

    void painted_image_converts_to_straight_colours() {
        QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.fillRect(QRect(0, 0, 2, 2), QColor(10, 20, 30));
        // The painter has to finish before the image is read, since it may hold the image until
        // then.
        painter.end();
        auto bgra = image_to_bgra(image);
        QVERIFY(bgra.ok());
        QCOMPARE(bgra->at<cv::Vec4b>(1, 1), cv::Vec4b(30, 20, 10, 255));
        // Only the alpha is checked: the colour of a fully transparent pixel carries no meaning.
        QCOMPARE(bgra->at<cv::Vec4b>(3, 3)[3], uchar(0));
    }

    // Seven columns give grey rows that Qt pads to 8 bytes. The random alpha values matter too: a
    // detour through a premultiplied format would round the colours of the more transparent
    // pixels.
    void round_trips_keep_every_pixel() {
        const cv::Mat grey = random_mat(11, 7, CV_8UC1, 1);
        const cv::Mat bgr = random_mat(11, 7, CV_8UC3, 2);
        const cv::Mat bgra = random_mat(11, 7, CV_8UC4, 3);
        QVERIFY(same_pixels(*image_to_grey(*mat_to_image(grey)), grey));
        QVERIFY(same_pixels(*image_to_bgr(*mat_to_image(bgr)), bgr));
        QVERIFY(same_pixels(*image_to_bgra(*mat_to_image(bgra)), bgra));
    }

    void null_image_gives_empty_matrices() {
        QVERIFY(image_to_bgr(QImage())->empty());
        QVERIFY(image_to_bgra(QImage())->empty());
        QVERIFY(image_to_grey(QImage())->empty());
    }

    void first_frame_shows_as_rgba() {
        velt::testing::TempDir dir;
        const auto video = velt::testing::write_test_video(dir / "walk.mkv", small_walk());
        const std::string path = video.path().string();
        auto image = get_first_frame(path);
        QVERIFY2(image.ok(), image.error().c_str());
        QCOMPARE(image->format(), QImage::Format_RGBA8888);
        QCOMPARE(image->size(), QSize(64, 48));
        // Equality to the last pixel holds only if neither the stored test video nor the
        // conversion loses anything.
        QVERIFY(same_pixels(*image_to_bgr(*image), video.frame(0)));
        // Frame 0 by number holds the same pixels as a BGR matrix.
        QVERIFY(same_pixels(*velt::get_numbered_frame(path, 0), *image_to_bgr(*image)));

        const std::string missing = (dir / "missing.mkv").string();
        auto failed = get_first_frame(missing);
        QVERIFY(!failed.ok());
        QCOMPARE(QString::fromStdString(failed.error()),
                 QString::fromStdString("Error opening file: " + missing + " (no such file)"));
    }

    void backgrounds_of_the_current_video() {
        velt::testing::TempDir dir;
        // 40 frames: the samples 0, 2, 5 and 7 show the blob in four places.
        auto recipe = small_walk();
        recipe.frame_count = 40;
        const auto video = velt::testing::write_test_video(dir / "walk.mkv", recipe);
        session.next_choice = QString::fromStdString(video.path().string());
        on_select();
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        // Selecting estimated the background already: drop it, so the steps below
        // show which of them fills the cache.
        document().invalidate_background();

        // Four times the same frame leaves nothing to choose between, so the background must be
        // frame 2 itself in grey, blob included.
        auto custom = get_bg_custom({2, 2, 2, 2});
        QVERIFY2(custom.ok(), custom.error().c_str());
        QCOMPARE(custom->format(), QImage::Format_Grayscale8);
        QVERIFY(same_pixels(*image_to_grey(*custom), grey_of(video.frame(2))));
        // A custom background is handed to the caller without filling the cache; the get_bg() call
        // that follows does fill it.
        QVERIFY(!bg_cache().valid());

        auto background = get_bg();
        QVERIFY2(background.ok(), background.error().c_str());
        QVERIFY(same_pixels(*background, grey_of(video.background())));
        QVERIFY(bg_cache().valid());
        // The path names no file, yet the call succeeds: with the cache valid, the background
        // comes from there and the file is not needed.
        auto shared = get_bg_mul((dir / "missing.mkv").string());
        QVERIFY2(shared.ok(), shared.error().c_str());
        QVERIFY(same_pixels(*shared, *background));
    }

    void compiled_in_marker_is_a_pair_of_brackets() {
        auto marker = load_pointer_image();
        QVERIFY2(marker.ok(), marker.error().c_str());
        QCOMPARE(marker->type(), CV_8UC4);
        QCOMPARE(marker->cols, 56);
        QCOMPARE(marker->rows, 40);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 56; ++x) {
                // Both brackets are 8 pixels thick. Columns 0 to 7 and 48 to 55 are white over the
                // full height, and rows 0 to 7 and 32 to 39 extend them inwards to columns 15 and
                // 40. So (10, 3) is white, while (10, 20) and (20, 3) are transparent.
                const bool opaque = x < 8 || x >= 48 || ((y < 8 || y > 31) && (x < 16 || x > 39));
                const cv::Vec4b expected =
                    opaque ? cv::Vec4b(255, 255, 255, 255) : cv::Vec4b(0, 0, 0, 0);
                if (marker->at<cv::Vec4b>(y, x) != expected)
                    QFAIL(qPrintable(QString("marker pixel (%1, %2) is wrong").arg(x).arg(y)));
            }
    }
};

QTEST_MAIN(ImageConvertTest)
#include "image_convert_test.moc"
