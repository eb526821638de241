/*
 * Builds one temporary tree with a file, a link, a folder and a FIFO, then reads each path of a
 * table through read_regular_file. Each read runs in a child process with a time limit, so a read
 * that blocks fails its row instead of stopping the run. The child answers with a text of
 * mismatches, and an empty text means that status, bytes and error were all as expected.
 */
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "ChildWithin.h"
#include "FileBytes.h"
#include "TempTree.h"
#include "platform/RegularFile.h"

namespace korimba::platform {
namespace {

using Status = RegularFileRead::Status;

// What stands at the path decides; nothing but a regular file is ever read,
// and nothing there may keep the read from returning.
TEST(RegularFile, ReadsOnlyARegularFile) {
    testing::TempTree tree;
    testing::write_bytes(tree.path("settings"), "0,\"/p.m3u\",0,0,1\r\n");
    tree.link(tree.path("settings"), "link");
    tree.folder("folder");
    ASSERT_EQ(::mkfifo(tree.path("fifo").c_str(), 0600), 0);
    tree.file("plain");
    struct Case {
        const char* name;
        std::size_t limit;
        Status status;
        std::string bytes;
        int error;
    };
    const Case cases[] = {
        {"settings", 1024, Status::Read, "0,\"/p.m3u\",0,0,1\r\n", 0},
        {"settings", 5, Status::Read, "0,\"/p", 0},  // no more than the limit
        {"link", 1024, Status::Read, "0,\"/p.m3u\",0,0,1\r\n", 0},
        {"plain", 1024, Status::Read, "", 0},
        {"missing", 1024, Status::Missing, "", ENOENT},
        {"plain/below", 1024, Status::Failed, "", ENOTDIR},
        {"folder", 1024, Status::NotRegular, "", 0},
        {"fifo", 1024, Status::NotRegular, "", 0},  // a FIFO without a writer
        {"/dev/null", 1024, Status::NotRegular, "", 0},
    };
    for (const auto& c : cases) {
        // A name that starts with a slash, such as /dev/null, is used as it is; the rest are taken
        // inside the tree.
        const std::string path = c.name[0] == '/' ? c.name : tree.path(c.name);
        // Opening a FIFO for reading normally waits for a writer, which never comes here. After
        // ten seconds the result has no value.
        const auto said = testing::run_in_child_within(std::chrono::seconds(10), [&]() -> std::string {
            const RegularFileRead read = read_regular_file(path, c.limit);
            std::string wrong;
            // Mismatches are collected as text because an expectation that fails in the child
            // would not count in this process.
            if (read.status != c.status) wrong += "status " + std::to_string(static_cast<int>(read.status)) + "; ";
            if (read.ok() != (c.status == Status::Read)) wrong += "ok() disagrees; ";
            if (read.bytes != c.bytes) wrong += "bytes '" + read.bytes + "'; ";
            if (read.error != c.error) wrong += "error " + std::to_string(read.error);
            return wrong;
        });
        ASSERT_TRUE(said.has_value()) << c.name << ": the read did not return";
        EXPECT_EQ(*said, "") << c.name;
    }
}

}  // namespace
}  // namespace korimba::platform
