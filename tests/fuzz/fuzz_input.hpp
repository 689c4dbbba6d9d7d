// The fuzz input read a byte at a time, for the fuzz targets that build their cases from it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

/// Reads the fuzz input a byte at a time; past its end every byte is 0.
class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool done() const { return pos_ >= size_; }
    std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

}  // namespace fuzz
