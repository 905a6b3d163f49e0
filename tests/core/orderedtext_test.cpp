// Text made in pieces on worker threads comes out whole and in order, and a failure comes out
// where its piece would have been written.
#include "support/orderedtext.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace kx {
namespace {

// Piece i is i's digits repeated 1 + i % 7 times; every third piece takes a while, so that later
// pieces are made before earlier ones.
void makePiece(std::size_t i, std::string& out) {
    if (i % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    for (std::size_t k = 0; k <= i % 7; ++k)
        out += std::to_string(i) + ';';
}

TEST(OrderedText, WritesEveryPieceInTheOrderAdded) {
    constexpr std::size_t kPieces = 300;
    std::string expected;
    for (std::size_t i = 0; i < kPieces; ++i)
        makePiece(i, expected);
    for (const unsigned workers : {0u, 1u, 3u}) {
        std::string written;
        std::size_t writes = 0;
        OrderedText text(
            [&](std::string_view t) {
                written += t;
                ++writes;
            },
            workers);
        for (std::size_t i = 0; i < kPieces; ++i)
            text.add([i](std::string& out) { makePiece(i, out); });
        text.finish();
        EXPECT_EQ(written, expected) << workers;
        EXPECT_EQ(writes, kPieces) << workers;
    }
}

TEST(OrderedText, AFailureStopsTheTextWhereItsPieceWouldStand) {
    for (const bool inWrite : {false, true}) {
        std::string written;
        const auto run = [&] {
            OrderedText text([&](std::string_view t) {
                if (inWrite && t == "5") throw std::runtime_error("write");
                written += t;
            });
            for (std::size_t i = 0; i < 40; ++i)
                text.add([i, inWrite](std::string& out) {
                    if (!inWrite && i == 5) throw std::runtime_error("make");
                    out += std::to_string(i);
                });
            text.finish();
        };
        EXPECT_THROW(run(), std::runtime_error) << inWrite;
        EXPECT_EQ(written, "01234") << inWrite;
    }
}

} // namespace
} // namespace kx
