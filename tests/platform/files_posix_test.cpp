#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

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
        EXPECT_EQ(openLogFile(path), nullptr) << path;
        EXPECT_EQ(openRomFile(path), nullptr) << path;
    }
    EXPECT_TRUE(std::filesystem::is_fifo("pipe"));
}

// A log.txt that is a symbolic link is not followed: the file it names is
// neither emptied nor written, whoever owns it.
TEST_F(FilesTest, ALogFileThatIsALinkIsLeftAlone) {
    std::ofstream("notes") << "my notes\n";
    std::filesystem::create_symlink("notes", "link.txt");
    std::filesystem::create_symlink("missing", "dangling.txt");
    EXPECT_EQ(openLogFile("link.txt"), nullptr);
    EXPECT_EQ(openLogFile("dangling.txt"), nullptr);
    EXPECT_EQ(contents("notes"), "my notes\n");
    EXPECT_FALSE(std::filesystem::exists("missing")) << "a dangling link makes no file";
}

TEST_F(FilesTest, ALoggerWithAFifoForLogTxtServesTheOtherSinks) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the page's file system has no FIFOs";
#endif
    delete logger_;
    std::filesystem::remove("log.txt");
    ASSERT_EQ(mkfifo("log.txt", 0600), 0);
    g_platformRecord.clear();
    logger_ = new Logger();
    g_logger = logger_;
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
        std::FILE* file = openLogFile(name);
        ASSERT_NE(file, nullptr) << name;
        expectBlocking(file, name);
        EXPECT_EQ(contents(name), "") << name;
        std::fputs("line\n", file);
        std::fclose(file);
        EXPECT_EQ(contents(name), "line\n") << name;
    }
}

TEST_F(FilesTest, ARomFileIsReadAsItIs) {
    std::ofstream("rom", std::ios::binary) << std::string("\x12\r\n\0\xff", 5);
    std::FILE* file = openRomFile("rom");
    ASSERT_NE(file, nullptr);
    expectBlocking(file, "rom");
    char bytes[8];
    EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, file), 5u);
    EXPECT_EQ(std::string(bytes, 5), std::string("\x12\r\n\0\xff", 5));
    std::fclose(file);
    EXPECT_EQ(contents("rom").size(), 5u) << "reading leaves the file alone";
}

}  // namespace
