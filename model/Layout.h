#pragma once
// The one description of the collision file's layout: every offset, size and
// code that the rest of the program uses comes from here.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace velkar::layout {

// The largest file: every offset in it is a signed 32-bit integer.
inline constexpr std::int64_t kMaxFileSize = INT32_MAX;

// File header.
inline constexpr std::int32_t kDataOffsetField = 8;
inline constexpr std::int32_t kObjectCountField = 12;
inline constexpr std::int32_t kNameOffsetTable = 24;
inline constexpr std::int32_t kNameOffsetEntrySize = 4;

// Name record: an integer, the name, a NUL.
inline constexpr std::int32_t kNameRecordPrefix = 4;
inline constexpr std::int32_t kNameWindow = 30;
inline constexpr std::int32_t kNewNameRecordTag = 2;

// Grid descriptor, relative to DataOffset.
inline constexpr std::int32_t kClipAreaMinX = 0;
inline constexpr std::int32_t kClipAreaMinZ = 4;
inline constexpr std::int32_t kClipAreaMaxX = 8;
inline constexpr std::int32_t kClipAreaMaxZ = 12;
inline constexpr std::int32_t kCellStepX = 16;
inline constexpr std::int32_t kCellStepZ = 20;
inline constexpr std::int32_t kCellCountX = 24;
inline constexpr std::int32_t kCellCountZ = 28;
inline constexpr std::int32_t kSizeLimit = 32;
inline constexpr std::int32_t kDescriptorFixedSize = 108; // before the 4 x (W + H + 2) bytes
inline constexpr std::int32_t kBoundaryExtra = 2;         // the "+ 2" of W + H + 2
inline constexpr std::int32_t kBoundaryEntrySize = 4;
inline constexpr std::int32_t kGapBeforeGrid = 4; // after the Sphere section

// Cell record.
inline constexpr std::int32_t kCellHeaderSize = 16; // count + 12 bytes
inline constexpr std::int32_t kCellReferenceSize = 4;
inline constexpr std::int32_t kCellBytePerReference = 1;
inline constexpr std::uint8_t kCellFiller = 0x6C;
inline constexpr std::int32_t kMaxCellReferences = 5000;    // extent of the size table
inline constexpr std::uint32_t kMaxRecordOffset = 0xFFFFFF; // 24 bits

enum class CollisionKind { Mesh4ds, RotationalCube, Cube, Sphere, Plane, Cylinder };
inline constexpr int kKindCount = 6;

// One stretch of a record that "Delete collision" sets to zero; both ends included.
struct ByteStretch {
    std::int32_t first;
    std::int32_t last;
};

struct KindInfo {
    CollisionKind kind;
    std::string_view name; // Mesh4ds, RotationalCube, ...
    std::uint8_t code;     // KindCode
    std::int32_t recordSize;
    std::int32_t countField; // relative to DataOffset
    int fileOrder;           // 0 = first section after the descriptor
    std::array<ByteStretch, 2> cleared;
    int clearedCount;
    int listCapacity; // entries a find list can hold
};

// Indexed by CollisionKind, in the order of the counts in the descriptor.
inline constexpr std::array<KindInfo, kKindCount> kKinds{{
    {CollisionKind::Mesh4ds, "Mesh4ds", 0x00, 32, 48, 0, {{{8, 31}, {0, -1}}}, 1, 9000},
    {CollisionKind::RotationalCube, "RotationalCube", 0x80, 184, 56, 2, {{{56, 103}, {120, 167}}}, 2, 1000},
    {CollisionKind::Cube, "Cube", 0x81, 32, 64, 1, {{{8, 31}, {0, -1}}}, 1, 1000},
    {CollisionKind::Sphere, "Sphere", 0x82, 24, 72, 5, {{{8, 23}, {0, -1}}}, 1, 1000},
    {CollisionKind::Plane, "Plane", 0x83, 160, 80, 4, {{{8, 159}, {0, -1}}}, 1, 1000},
    {CollisionKind::Cylinder, "Cylinder", 0x84, 20, 88, 3, {{{8, 19}, {0, -1}}}, 1, 1000},
}};

// Section order in the file.
inline constexpr std::array<CollisionKind, kKindCount> kSectionOrder{
    CollisionKind::Mesh4ds,  CollisionKind::Cube,  CollisionKind::RotationalCube,
    CollisionKind::Cylinder, CollisionKind::Plane, CollisionKind::Sphere};

constexpr const KindInfo& Info(CollisionKind kind) { return kKinds[static_cast<int>(kind)]; }
constexpr int Index(CollisionKind kind) { return static_cast<int>(kind); }

// The kind that a KindCode names, or nothing for a code outside the table.
constexpr std::optional<CollisionKind> KindFromCode(std::uint8_t code) {
    for (const auto& k : kKinds)
        if (k.code == code) return k.kind;
    return std::nullopt;
}

// The kind with this name (Mesh4ds, RotationalCube, ...), or nothing.
constexpr std::optional<CollisionKind> KindFromName(std::string_view name) {
    for (const auto& k : kKinds)
        if (k.name == name) return k.kind;
    return std::nullopt;
}

// Cube record.
inline constexpr std::int32_t kCubeRecordSize = Info(CollisionKind::Cube).recordSize;
inline constexpr std::int32_t kCubeMaterial = 3;
inline constexpr std::int32_t kCubeObjectIndex = 4;
inline constexpr std::int32_t kCubeMinX = 8; // then MinY, MinZ, MaxX, MaxY, MaxZ
inline constexpr std::uint8_t kCubeCode = Info(CollisionKind::Cube).code;
inline constexpr int kMaterialCount = 46;

// A CellReference: 24-bit RecordOffset, 8-bit KindCode in the top byte.
struct CellReference {
    std::uint32_t recordOffset;
    std::uint8_t kindCode;
};
constexpr CellReference DecodeReference(std::uint32_t word) {
    return {word & 0xFFFFFFu, static_cast<std::uint8_t>(word >> 24)};
}
constexpr std::uint32_t EncodeReference(std::uint32_t recordOffset, std::uint8_t kindCode) {
    return (recordOffset & 0xFFFFFFu) | (static_cast<std::uint32_t>(kindCode) << 24);
}

// CellRecordSize(n): 16 + 5 n rounded up to a multiple of 4, for 0 <= n
// <= (INT32_MAX - 19) / 5; larger counts do not fit a 32-bit size.
inline constexpr std::int32_t kMaxSizedReferenceCount = (INT32_MAX - 19) / 5;
constexpr std::int32_t CellRecordSize(std::int32_t n) {
    return (kCellHeaderSize + (kCellReferenceSize + kCellBytePerReference) * n + 3) & ~3;
}

} // namespace velkar::layout
