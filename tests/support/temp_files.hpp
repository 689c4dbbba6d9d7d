// Temporary folders and files for tests, and reading a file back.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace morvant::testing {

/// A temporary folder that is removed with everything in it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    /// Writes `content` to `name` in the folder and gives its full path.
    std::string write(std::string_view name, std::string_view content) const;
    /// The full path of `name` in the folder.
    std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

  private:
    std::string path_;
};

/// Reads a whole file as bytes.
std::string read_file(const std::string& path);

/// The bytes 0, 1, 2, ... of a file of `length` bytes, wrapping at 256.
std::string counting_bytes(std::size_t length);

}  // namespace morvant::testing
