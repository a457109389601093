#pragma once
// The bytes of a history file: "VLKRHIST", a version, the level file's
// resolved path, the count of done entries, the entries, and a checksum of
// everything before it. Numbers are little-endian; texts and byte runs carry
// a 32-bit length in front.
#include <cstdint>
#include <span>
#include <vector>

#include "session/HistoryEntry.h"
#include "session/HistoryReader.h"

namespace velkar {

// The version that EncodeHistory writes and DecodeHistory reads.
inline constexpr std::uint32_t kHistoryVersion = 1;

// The history file for `history`.
std::vector<std::uint8_t> EncodeHistory(const EditHistory& history);

// The history that `bytes` hold. Throws HistoryDamaged when they are not a
// whole history file of this version: cut short, with a wrong checksum, a
// count or length beyond the bytes, or splices that do not fit together.
EditHistory DecodeHistory(std::span<const std::uint8_t> bytes);

} // namespace velkar
