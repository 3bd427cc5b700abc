#include "foundation/MoveFile.h"

#include "support/FileContents.h"
#include "support/MemoryFolder.h"
#include "support/media/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

using vexel::moveFileReplacing;
using vexel::removeAbandonedMoves;
using vexel::testing::TemporaryFolder;

namespace fs = std::filesystem;
using vexel::test::MemoryFolder;
using vexel::test::namesIn;
using vexel::test::readFile;
using vexel::test::writeFile;

TEST(MoveFileTest, AFailedCopyAcrossFileSystemsKeepsTheSourceAndLeavesNothingBehind) {
    const MemoryFolder memoryFolder;
    if (memoryFolder.path.empty()) {
        GTEST_SKIP() << "no memory file system on this machine";
    }
    const fs::path& memory = memoryFolder.path;
    TemporaryFolder disk;
    const fs::path source = memory / "export.mov";
    writeFile(source, "movie");
    fs::create_directory(disk / "Holiday.mov"); // a folder cannot be replaced by a file

    EXPECT_THROW(moveFileReplacing(source, disk / "Holiday.mov"), fs::filesystem_error);
    EXPECT_EQ(readFile(source), "movie");
    EXPECT_EQ(namesIn(disk.path()), std::vector<std::string>{"Holiday.mov"});

    // The same move to a free name works, with the source's mode.
    fs::permissions(source, fs::perms(0640));
    moveFileReplacing(source, disk / "Holiday 2.mov");
    EXPECT_FALSE(fs::exists(source));
    EXPECT_EQ(readFile(disk / "Holiday 2.mov"), "movie");
    EXPECT_EQ(fs::status(disk / "Holiday 2.mov").permissions(), fs::perms(0640));
}

TEST(MoveFileTest, WithinOneFileSystemAMoveReplacesTheFile) {
    TemporaryFolder folder;
    writeFile(folder / "a", "new");
    writeFile(folder / "b", "old");
    moveFileReplacing(folder / "a", folder / "b");
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"b"});
    EXPECT_EQ(readFile(folder / "b"), "new");
    EXPECT_THROW(moveFileReplacing(folder / "a", folder / "c"), fs::filesystem_error);
}

namespace {

// The hidden copies of moves to `name` in `folder`, other than `besides`.
std::vector<fs::path> copiesBeside(const fs::path& folder, const std::string& name,
                                   const fs::path& besides) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string entryName = entry.path().filename().string();
        if (entryName.starts_with("." + name + ".") && entry.path() != besides) {
            found.push_back(entry.path());
        }
    }
    return found;
}

} // namespace

// A move across file systems killed while it copies leaves its hidden copy in
// the user's folder; its record lets a later clean-up remove that copy, and
// nothing else: not the source, not a file of the user's named alike.
TEST(MoveFileTest, WhatAMoveKilledInItsCopyLeavesIsRemovedThroughItsRecord) {
    const MemoryFolder memoryFolder;
    if (memoryFolder.path.empty()) {
        GTEST_SKIP() << "no memory file system on this machine";
    }
    const fs::path& memory = memoryFolder.path;
    TemporaryFolder disk;
    const fs::path source = memory / "export.mov";
    const std::uintmax_t size = std::uintmax_t{48} << 20;
    {
        std::ofstream movie(source, std::ios::binary);
        const std::string block(1 << 20, 'm');
        for (std::uintmax_t written = 0; written < size; written += block.size()) {
            movie << block;
        }
    }
    const fs::path records = disk / "records";
    const fs::path alike = disk / ".Holiday.mov.Ab12Cd";
    writeFile(alike, "the user's own");

    bool killedInCopy = false;
    for (int attempt = 0; attempt < 5 && !killedInCopy; ++attempt) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                moveFileReplacing(source, disk / "Holiday.mov", records);
            } catch (...) {
            }
            ::_exit(0);
        }
        // Killed as soon as its copy has data, long before it is flushed.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until && !killedInCopy) {
            for (const fs::path& copy : copiesBeside(disk.path(), "Holiday.mov", alike)) {
                std::error_code error;
                if (fs::file_size(copy, error) > 0 && !error) {
                    ::kill(child, SIGKILL);
                    killedInCopy = true;
                }
            }
            if (::waitpid(child, nullptr, WNOHANG) == child) {
                break;
            }
        }
        if (killedInCopy) {
            ::waitpid(child, nullptr, 0);
        }
        // A move that ended first gives its file back for the next attempt.
        if (fs::exists(disk / "Holiday.mov")) {
            fs::rename(disk / "Holiday.mov", source);
        }
    }
    ASSERT_TRUE(killedInCopy) << "no kill landed in a copy";
    if (!fs::exists(disk / "Holiday.mov") &&
        copiesBeside(disk.path(), "Holiday.mov", alike).empty()) {
        GTEST_SKIP() << "the kill landed as the copy was renamed";
    }

    EXPECT_EQ(fs::file_size(source), size);
    EXPECT_FALSE(fs::exists(disk / "Holiday.mov"));
    ASSERT_EQ(copiesBeside(disk.path(), "Holiday.mov", alike).size(), 1u);
    EXPECT_EQ(namesIn(records).size(), 1u);

    removeAbandonedMoves(records);
    EXPECT_TRUE(copiesBeside(disk.path(), "Holiday.mov", alike).empty());
    EXPECT_TRUE(namesIn(records).empty());
    EXPECT_EQ(readFile(alike), "the user's own");
    EXPECT_EQ(fs::file_size(source), size);

    // A record that names anything but a hidden copy's file removes nothing.
    writeFile(records / "file.path", (disk / "Holiday.mov").string());
    writeFile(records / "folder.path", (disk / ".Film.mov.Qq11Zz").string());
    writeFile(disk / "Holiday.mov", "kept");
    fs::create_directory(disk / ".Film.mov.Qq11Zz");
    removeAbandonedMoves(records);
    EXPECT_TRUE(namesIn(records).empty());
    EXPECT_EQ(readFile(disk / "Holiday.mov"), "kept");
    EXPECT_TRUE(fs::is_directory(disk / ".Film.mov.Qq11Zz"));
}
