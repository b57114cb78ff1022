#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "fakes/log_fixture.h"

namespace {

using FilesTest = LogFixture;

std::string contents(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Neither open may block on what stands at the path: a FIFO with nobody on
// its other end would hold an ordinary open for good.
TEST_F(FilesTest, NoRegularFileIsOpened) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the page's file system has no FIFOs and no /dev/null";
#endif
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    std::filesystem::create_directory("folder");
    for (const char* path : {"pipe", "folder", "/dev/null", "missing/x"}) {
        const OpenedFile log = openLogFile(path);
        EXPECT_FALSE(log) << path;
        EXPECT_NE(log.error, "") << path;
        const OpenedFile rom = openRomFile(path);
        EXPECT_FALSE(rom) << path;
        EXPECT_NE(rom.error, "") << path;
    }
    EXPECT_TRUE(std::filesystem::is_fifo("pipe"));
    // The reason is the system's where it has one, and says what stood there
    // where the open itself went through.
    EXPECT_EQ(openRomFile("missing/x").error, std::strerror(ENOENT));
    EXPECT_EQ(openRomFile("pipe").error, "not a regular file");
    EXPECT_EQ(openRomFile("folder").error, "not a regular file");
}

// A log.txt that is a symbolic link is not followed: the file it names is
// neither emptied nor written, whoever owns it.
TEST_F(FilesTest, ALogFileThatIsALinkIsLeftAlone) {
    std::ofstream("notes") << "my notes\n";
    std::filesystem::create_symlink("notes", "link.txt");
    std::filesystem::create_symlink("missing", "dangling.txt");
    EXPECT_FALSE(openLogFile("link.txt"));
    EXPECT_FALSE(openLogFile("dangling.txt"));
    EXPECT_EQ(contents("notes"), "my notes\n");
    EXPECT_FALSE(std::filesystem::exists("missing")) << "a dangling link makes no file";
}

TEST_F(FilesTest, ALoggerWithAFifoForLogTxtServesTheOtherSinks) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the page's file system has no FIFOs";
#endif
    logger_.reset();
    std::filesystem::remove("log.txt");
    ASSERT_EQ(mkfifo("log.txt", 0600), 0);
    g_platformRecord.clear();
    startLogger();
    EXPECT_EQ(logger_->file, nullptr);
    EXPECT_TRUE(debugChannelHas("[INFO]\t=== Log opended ===\n"));
}

// Opened without blocking, a file is handed to stdio blocking again: a
// write that could not be taken at once must wait, not fail with EAGAIN.
// The page's file system keeps the flags a file was opened with and holds
// nothing that could block, so the flag is not looked at there.
void expectBlocking(std::FILE* file, const char* name) {
#ifdef __EMSCRIPTEN__
    (void)file;
    (void)name;
#else
    EXPECT_EQ(fcntl(fileno(file), F_GETFL) & O_NONBLOCK, 0) << name << " is still non-blocking";
#endif
}

TEST_F(FilesTest, TheLogFileIsCreatedOrEmptiedAndStaysBlocking) {
    std::ofstream("old.txt") << "an earlier run\n";
    for (const char* name : {"old.txt", "new.txt"}) {
        OpenedFile opened = openLogFile(name);
        ASSERT_TRUE(opened) << name << ": " << opened.error;
        expectBlocking(opened.stream.get(), name);
        EXPECT_EQ(contents(name), "") << name;
        std::fputs("line\n", opened.stream.get());
        opened.stream.reset();
        EXPECT_EQ(contents(name), "line\n") << name;
    }
}

TEST_F(FilesTest, ARomFileIsReadAsItIs) {
    std::ofstream("rom", std::ios::binary) << std::string("\x12\r\n\0\xff", 5);
    const OpenedFile opened = openRomFile("rom");
    ASSERT_TRUE(opened) << opened.error;
    std::FILE* file = opened.stream.get();
    expectBlocking(file, "rom");
    char bytes[8];
    EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, file), 5u);
    EXPECT_EQ(std::string(bytes, 5), std::string("\x12\r\n\0\xff", 5));
    EXPECT_EQ(contents("rom").size(), 5u) << "reading leaves the file alone";
}

}  // namespace
