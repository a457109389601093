#pragma once
// An input of the edit fuzzer is this block of parameters followed by the
// bytes of a collision file. The parameters choose the point to search, the
// entry to delete and restore, and the cube to insert, mostly relative to
// the file's grid so that the fuzzer reaches real cells and records.
#include <array>
#include <bit>
#include <cstdint>

namespace velkar::fuzz {

struct EditParameters {
    static constexpr std::size_t kSize = 48;
    static constexpr std::uint8_t kRawPoint = 1; // search at rawPoint, not in searchCell
    static constexpr std::uint8_t kRawCube = 2;  // insert rawCube, not the cube over cubeCell

    std::uint8_t flags = 0;
    std::uint16_t searchCell = 0;                 // 0-based, modulo the number of cells
    std::array<std::uint8_t, 2> searchFraction{}; // where in that cell along X and Z, in 1/256
    std::uint8_t kind = 0;                        // the list to delete from, modulo 6
    std::uint8_t entry = 0;                       // its entry, modulo the list's size
    std::uint16_t cubeCell = 0;                   // the cell of the cube's centre
    std::array<std::int8_t, 2> cubeQuarters{};    // the cube's extents along X and Z in quarter cells
    std::uint8_t material = 0;                    // 46 and above are refused
    std::uint8_t nameLength = 0;                  // modulo 40; an empty name is refused
    std::uint8_t nameFirst = 'a';                 // the name's bytes count up from here
    std::array<std::uint8_t, 2> cubeFraction{};   // where in cubeCell the centre lies
    std::array<float, 2> rawPoint{};              // x, z
    std::array<float, 6> rawCube{};               // x, y, z, l, h, b
};

namespace detail {
inline float FloatAt(const std::uint8_t* p) {
    std::uint32_t v = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                      static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    return std::bit_cast<float>(v);
}
inline void PutFloat(std::uint8_t* p, float f) {
    const auto v = std::bit_cast<std::uint32_t>(f);
    for (int b = 0; b < 4; ++b) p[b] = static_cast<std::uint8_t>(v >> (8 * b));
}
} // namespace detail

// The parameters in the first EditParameters::kSize bytes of `p`.
inline EditParameters ReadEditParameters(const std::uint8_t* p) {
    EditParameters e;
    e.flags = p[0];
    e.searchCell = static_cast<std::uint16_t>(p[1] | p[2] << 8);
    e.searchFraction = {p[3], p[4]};
    e.kind = p[5];
    e.entry = p[6];
    e.cubeCell = static_cast<std::uint16_t>(p[7] | p[8] << 8);
    e.cubeQuarters = {static_cast<std::int8_t>(p[9]), static_cast<std::int8_t>(p[10])};
    e.material = p[11];
    e.nameLength = p[12];
    e.nameFirst = p[13];
    e.cubeFraction = {p[14], p[15]};
    for (int i = 0; i < 2; ++i) e.rawPoint[i] = detail::FloatAt(p + 16 + 4 * i);
    for (int i = 0; i < 6; ++i) e.rawCube[i] = detail::FloatAt(p + 24 + 4 * i);
    return e;
}

// The bytes that ReadEditParameters reads back as `e`.
inline std::array<std::uint8_t, EditParameters::kSize> WriteEditParameters(const EditParameters& e) {
    std::array<std::uint8_t, EditParameters::kSize> p{};
    p[0] = e.flags;
    p[1] = static_cast<std::uint8_t>(e.searchCell), p[2] = static_cast<std::uint8_t>(e.searchCell >> 8);
    p[3] = e.searchFraction[0], p[4] = e.searchFraction[1];
    p[5] = e.kind, p[6] = e.entry;
    p[7] = static_cast<std::uint8_t>(e.cubeCell), p[8] = static_cast<std::uint8_t>(e.cubeCell >> 8);
    p[9] = static_cast<std::uint8_t>(e.cubeQuarters[0]), p[10] = static_cast<std::uint8_t>(e.cubeQuarters[1]);
    p[11] = e.material, p[12] = e.nameLength, p[13] = e.nameFirst;
    p[14] = e.cubeFraction[0], p[15] = e.cubeFraction[1];
    for (int i = 0; i < 2; ++i) detail::PutFloat(p.data() + 16 + 4 * i, e.rawPoint[i]);
    for (int i = 0; i < 6; ++i) detail::PutFloat(p.data() + 24 + 4 * i, e.rawCube[i]);
    return p;
}

} // namespace velkar::fuzz
