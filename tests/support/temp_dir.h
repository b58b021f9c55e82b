/*
 * Creates a uniquely named directory under the system temp path with mkdtemp and removes it
 * recursively on destruction. Copying is deleted, so one object owns the removal.
 */
#pragma once

// A scratch directory for one test, removed with everything in it.

#include <filesystem>
#include <string>

#include <unistd.h>

namespace fixture {

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmorra-test-XXXXXX").string();
        // On failure path_ stays empty, so file() yields bare names and the destructor removes
        // nothing.
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~TempDir()
    {
        std::error_code ec;
        if (!path_.empty()) {
            std::filesystem::remove_all(path_, ec);
        }
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

} // namespace fixture
