#pragma once
// The bytes of a history file: "VLKRHIST", a version, the level file's
// resolved path, the count of done entries, the entries, and a checksum of
// everything before it. An entry keeps its change (its splices) in place, or
// names the file beside the history that holds it ("VLKRSPL2", the splices, a
// checksum; a long splice whose inserted words are its removed ones plus one
// number, as a name table's are when names move, keeps that number instead of
// its inserted run; "VLKRSPLC" files of every splice's two runs still read), with that file's checksum, length and a
// summary, so that listing and adding edits never read or write the changes of the others; a cube insertion keeps its
// record (its inputs and a few fields of the file before it) in place. Numbers are little-endian; texts and byte runs
// carry a 32-bit length in front.
#include <cstdint>
#include <span>
#include <vector>

#include "session/HistoryEntry.h"
#include "session/HistoryReader.h"

namespace velkar {

// The version that EncodeHistory writes and DecodeHistory reads.
inline constexpr std::uint32_t kHistoryVersion = 3;

// The history file for `history`.
std::vector<std::uint8_t> EncodeHistory(const EditHistory& history);

// The history that `bytes` hold, of this version or an earlier one. Throws
// HistoryDamaged when they are not a whole history file: cut short, with a wrong checksum, a
// count or length beyond the bytes, or splices that do not fit together.
EditHistory DecodeHistory(std::span<const std::uint8_t> bytes);

// The checksum that an entry keeps of its change file's bytes.
std::uint64_t ChangeChecksum(std::span<const std::uint8_t> bytes);

// The change file for `splices`.
std::vector<std::uint8_t> EncodeSplices(const SpliceList& splices);

// The splices of `entry` from `bytes`, its change file. Throws HistoryDamaged
// when they are not the file that `entry` names (length, checksum, count) or
// do not fit the file sizes it records.
SpliceList DecodeSplices(std::span<const std::uint8_t> bytes, const HistoryEntry& entry);

} // namespace velkar
