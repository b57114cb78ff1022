#pragma once

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "fakes/platform_fake.h"
#include "log/logger.h"

// Runs each test in a fresh working directory with its own Logger in
// g_logger, so log.txt and the recorded debugger lines belong to that test.
class LogFixture : public testing::Test {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        dir_ = std::filesystem::temp_directory_path() /
               ("korvelle-test-" + std::to_string(std::random_device{}()));
        ASSERT_TRUE(std::filesystem::create_directory(dir_)) << dir_;
        std::filesystem::current_path(dir_);
        g_platformRecord.clear();
        startLogger();
    }

    void TearDown() override {
        logger_.reset();
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
    }

    // A new Logger in g_logger, which opens log.txt afresh. A test that
    // replaces the logger resets logger_ first, so that the old one has
    // closed log.txt before the new one opens it.
    void startLogger() {
        logger_ = std::make_unique<Logger>();
        g_logger = logger_.get();
    }

    // log.txt as text: where the system ends lines with CR LF, each comes
    // back as a line feed.
    static std::string logFile() {
        std::ifstream in("log.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The messages handed to the debugger channel, without time and level.
    static bool debugChannelHas(const std::string& levelAndMessage) {
        for (const auto& line : g_platformRecord.debugLines) {
            if (line.size() > 10 && line.substr(10) == levelAndMessage) return true;
        }
        return false;
    }

    std::filesystem::path previous_;
    std::filesystem::path dir_;
    std::unique_ptr<Logger> logger_;
};
