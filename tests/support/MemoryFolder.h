#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace vexel::test {

// A folder of the test's own in a memory file system, another file system than
// the temporary folder's, as the export folder often is; removed with what it
// holds. Its path is empty when the machine has none.
struct MemoryFolder {
    MemoryFolder() {
        for (const char* base : {"/dev/shm", "/run/user"}) {
            std::string pattern = std::string(base) + "/vexel-test-XXXXXX";
            if (std::filesystem::is_directory(base) && ::mkdtemp(pattern.data())) {
                path = pattern;
                return;
            }
        }
    }
    ~MemoryFolder() {
        if (!path.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    }
    MemoryFolder(const MemoryFolder&) = delete;
    MemoryFolder& operator=(const MemoryFolder&) = delete;

    std::filesystem::path path;
};

} // namespace vexel::test
