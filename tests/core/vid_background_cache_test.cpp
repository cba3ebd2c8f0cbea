/*
 * Checks the cache that holds one background image together with a valid flag and a generation. A
 * slow estimate is meant to call lookup first, compute, and then hand its result to
 * store_if_current with the generation it was given, so that a change made in between wins.
 * Invalidation only drops the flag; the image stays readable through image(). The last test runs
 * readers against a writer to show that flag and image change together.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/vid/background_cache.hpp"

namespace {

cv::Mat uniform(int value) { return cv::Mat(6, 8, CV_8UC1, cv::Scalar(value)); }

// Mat takes rows before columns and Size takes width before height, so 6 by 8 there is 8 by 6
// here. Size and type are tested first because countNonZero accepts a single channel only.
bool is_uniform(const cv::Mat& m, int value) {
    return m.size() == cv::Size(8, 6) && m.type() == CV_8UC1 && cv::countNonZero(m != value) == 0;
}

}  // namespace

TEST(BackgroundCache, StartsEmptyAndInvalid) {
    velt::BackgroundCache cache;
    EXPECT_FALSE(cache.valid());
    EXPECT_FALSE(cache.valid_image().has_value());
    EXPECT_TRUE(cache.image().empty());
}

TEST(BackgroundCache, InvalidationKeepsTheImageForPicturesThatShowIt) {
    velt::BackgroundCache cache;
    cache.store(uniform(40));
    ASSERT_TRUE(cache.valid());
    ASSERT_TRUE(cache.valid_image().has_value());
    EXPECT_TRUE(is_uniform(*cache.valid_image(), 40));

    cache.invalidate();
    EXPECT_FALSE(cache.valid());
    EXPECT_FALSE(cache.valid_image().has_value());
    EXPECT_TRUE(is_uniform(cache.image(), 40));
}

TEST(BackgroundCache, HoldsItsOwnCopy) {
    velt::BackgroundCache cache;
    cv::Mat picture = uniform(10);
    cache.store(picture);
    // setTo writes into the existing pixels, so a cache that merely shared them would now show 99,
    // or 55 after the next write to the answer.
    picture.setTo(99);
    cv::Mat answer = *cache.valid_image();
    answer.setTo(55);
    EXPECT_TRUE(is_uniform(cache.image(), 10));
}

TEST(BackgroundCache, LateEstimateDoesNotReplaceANewerChange) {
    struct Case {
        const char* meanwhile;
        void (*change)(velt::BackgroundCache&);
        bool stored;
        int left;  // the cached value afterwards
        bool valid;
    };
    // Each change runs between lookup and store_if_current. The second invalidates a cache that is
    // already invalid, and this must still count as a change: the estimate 1 is refused and the
    // old 7 stays.
    const Case cases[] = {
        {"nothing", [](velt::BackgroundCache&) {}, true, 1, true},
        {"another video selected", [](velt::BackgroundCache& c) { c.invalidate(); }, false, 7,
         false},
        {"a background saved by hand", [](velt::BackgroundCache& c) { c.store(uniform(2)); }, false,
         2, true},
    };
    for (const Case& c : cases) {
        velt::BackgroundCache cache;
        // Leaves an old image behind a lowered flag, so the 7 shows afterwards whether anything
        // was overwritten.
        cache.store(uniform(7));
        cache.invalidate();
        const auto lookup = cache.lookup();
        ASSERT_FALSE(lookup.image.has_value());
        c.change(cache);
        EXPECT_EQ(cache.store_if_current(uniform(1), lookup.generation), c.stored) << c.meanwhile;
        EXPECT_EQ(cache.valid(), c.valid) << c.meanwhile;
        EXPECT_TRUE(is_uniform(cache.image(), c.left)) << c.meanwhile;
    }
}

TEST(BackgroundCache, LookupReadsImageAndGenerationTogether) {
    velt::BackgroundCache cache;
    const auto empty = cache.lookup();
    cache.store(uniform(3));
    const auto full = cache.lookup();
    ASSERT_TRUE(full.image.has_value());
    EXPECT_TRUE(is_uniform(*full.image, 3));
    EXPECT_NE(full.generation, empty.generation);
    // A lookup of a valid cache may store again only while nothing changed.
    EXPECT_TRUE(cache.store_if_current(uniform(4), full.generation));
    // The store just above moved the generation on, so the same number is not accepted twice.
    EXPECT_FALSE(cache.store_if_current(uniform(5), full.generation));
    EXPECT_TRUE(is_uniform(cache.image(), 4));
}

TEST(BackgroundCache, ReadersOnOtherThreadsNeverSeeTheFlagWithoutItsImage) {
    velt::BackgroundCache cache;
    std::atomic<bool> done{false};
    std::atomic<int> broken{0};
    std::atomic<int> seen{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 2; ++r)
        readers.emplace_back([&] {
            while (!done) {
                auto image = cache.valid_image();
                if (!image) continue;
                ++seen;
                // An empty image counts as broken. Otherwise the first pixel says which value the
                // whole image must have, so a mix of two stores is caught.
                const int value = image->empty() ? -1 : image->at<uchar>(0, 0);
                if (value < 0 || !is_uniform(*image, value)) ++broken;
            }
        });
    for (int round = 0; round < 2000; ++round) {
        // Values run from 1 to 200, so neighbouring rounds always differ and a torn image cannot
        // pass as uniform.
        cache.store(uniform(round % 200 + 1));
        cache.invalidate();
    }
    // Ends on a valid image that is not invalidated again; without it the wait below might never
    // finish.
    cache.store(uniform(9));
    // Let the readers see at least one valid image before stopping them.
    while (seen == 0) std::this_thread::yield();
    done = true;
    for (auto& reader : readers) reader.join();
    EXPECT_EQ(broken, 0);
}
