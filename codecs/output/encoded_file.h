#pragma once
// An encoded file as byte ranges in file order. A print-size file is mostly
// strips compressed into one big block; keeping them where they were made
// and writing the ranges with one gathered write spares a copy of the whole
// file and the memory it would take.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace codecs {

class EncodedFile {
public:
    EncodedFile() = default;
    explicit EncodedFile(std::vector<std::uint8_t> bytes) { append(std::move(bytes)); }

    // A range of storage the file keeps alive through `owner`.
    void append(std::span<const std::uint8_t> bytes, std::shared_ptr<const void> owner);
    void append(std::vector<std::uint8_t> bytes);

    const std::vector<std::span<const std::uint8_t>>& pieces() const { return pieces_; }
    std::uint64_t size() const { return size_; }

    // The whole file in one buffer.
    std::vector<std::uint8_t> joined() const;

private:
    std::vector<std::span<const std::uint8_t>> pieces_;
    std::vector<std::shared_ptr<const void>> owners_;
    std::uint64_t size_ = 0;
};

}  // namespace codecs
