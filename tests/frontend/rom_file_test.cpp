#include "frontend/rom_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>

#include "fakes/log_fixture.h"

namespace {

class RomFileTest : public LogFixture {
protected:
    static void writeFile(const std::string& name, std::size_t size) {
        std::ofstream out(name, std::ios::binary);
        for (std::size_t i = 0; i < size; ++i) out.put(static_cast<char>(i * 7 + 1));
    }
    std::uint8_t buffer[kRomFileMax] = {};
    long size = -1;
};

struct SizeCase {
    std::size_t bytes;
    bool read;
};

class RomFileSizes : public RomFileTest, public testing::WithParamInterface<SizeCase> {};

TEST_P(RomFileSizes, ReadsUpTo4096BytesAndRefusesMore) {
    const auto c = GetParam();
    writeFile("game", c.bytes);
    EXPECT_EQ(readRomFile("game", buffer, &size), c.read);
    if (c.read) {
        EXPECT_EQ(size, static_cast<long>(c.bytes));
        EXPECT_TRUE(debugChannelHas("[SUCCESS]\tgame opened (" + std::to_string(c.bytes) + "B)\n"));
        for (std::size_t i = 0; i < c.bytes; ++i) {
            ASSERT_EQ(buffer[i], static_cast<std::uint8_t>(i * 7 + 1)) << i;
        }
        EXPECT_TRUE(g_platformRecord.boxes.empty());
    } else {
        EXPECT_TRUE(debugChannelHas("[FATAL]\tRom size > 4096...\n"));
        EXPECT_EQ(g_platformRecord.boxes.size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, RomFileSizes,
                         testing::Values(SizeCase{0, true}, SizeCase{1, true}, SizeCase{3584, true},
                                         SizeCase{3585, true}, SizeCase{4096, true}, SizeCase{4097, false},
                                         SizeCase{100000, false}),
                         [](const auto& info) { return std::to_string(info.param.bytes) + "Bytes"; });

TEST_F(RomFileTest, WhatIsNotARegularReadableFileCannotBeLoaded) {
    std::filesystem::create_directory("folder");
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    for (const char* path : {"missing", "folder", "pipe", ""}) {
        g_platformRecord.clear();
        EXPECT_FALSE(readRomFile(path, buffer, &size)) << path;
        EXPECT_TRUE(debugChannelHas(std::string("[ERROR]\tCannot load ") + path + "\n")) << path;
        EXPECT_TRUE(g_platformRecord.boxes.empty()) << "ERROR shows no box";
    }
}

// A FIFO with a writer already on it opens at once; it is still refused.
TEST_F(RomFileTest, AFifoWithAWriterIsRefusedToo) {
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    std::FILE* reader = std::fopen("pipe", "r+");  // keeps the FIFO open both ways
    ASSERT_NE(reader, nullptr);
    EXPECT_FALSE(readRomFile("pipe", buffer, &size));
    std::fclose(reader);
}

// The name flips between a regular file and a FIFO while it is read: each
// read either gets the whole file or refuses, and none ever blocks (a check
// by name followed by an open by name would sooner or later open the FIFO
// and wait for a writer).
TEST_F(RomFileTest, ASwapBetweenCheckAndOpenNeverBlocks) {
    writeFile("regular", 10);
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    std::atomic<bool> done{false};
    std::thread swapper([&] {
        for (int i = 0; !done; ++i) {
            std::filesystem::create_symlink(i % 2 == 0 ? "regular" : "fifo", "next");
            std::filesystem::rename("next", "game");
        }
    });
    int read = 0;
    // At least 2000 reads, and on until the regular file has been read too.
    for (int i = 0; i < 2000 || (read == 0 && i < 1000000); ++i) {
        if (readRomFile("game", buffer, &size)) {
            ++read;
            ASSERT_EQ(size, 10);
        }
    }
    done = true;
    swapper.join();
    EXPECT_GT(read, 0) << "the regular file was read at least once";
}

TEST_F(RomFileTest, PathWithPercentSignsIsLoggedAsItIs) {
    writeFile("100%d%s", 2);
    EXPECT_TRUE(readRomFile("100%d%s", buffer, &size));
    EXPECT_TRUE(debugChannelHas("[SUCCESS]\t100%d%s opened (2B)\n"));
}

}  // namespace
