/*
 * Records a file as ordered spans, together with shared owners that keep the memory behind those
 * spans alive. The sizes are summed as pieces are added, so joined can reserve once and then
 * concatenate in order.
 */
#include "codecs/output/encoded_file.h"

namespace codecs {

void EncodedFile::append(std::span<const std::uint8_t> bytes, std::shared_ptr<const void> owner) {
    // Empty pieces are dropped and add no span.
    if (bytes.empty()) return;
    pieces_.push_back(bytes);
    size_ += bytes.size();
    // An owner equal to the last one stored is not stored again; a null owner stores nothing.
    if (owner && (owners_.empty() || owners_.back() != owner)) owners_.push_back(std::move(owner));
}

void EncodedFile::append(std::vector<std::uint8_t> bytes) {
    if (bytes.empty()) return;
    // Moving the vector into shared ownership keeps the span valid for as long as the EncodedFile
    // holds it.
    auto owned = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    append(std::span<const std::uint8_t>(*owned), owned);
}

std::vector<std::uint8_t> EncodedFile::joined() const {
    std::vector<std::uint8_t> out;
    out.reserve(size_);
    for (const auto& piece : pieces_) out.insert(out.end(), piece.begin(), piece.end());
    return out;
}

}  // namespace codecs
