/*
 * Turns an edit history into bytes and back, and one entry's splices into a change file and back.
 * Writer appends little-endian numbers and length-prefixed runs, and HistoryReader reads them in
 * the same order, so each write and read pair must stay in step field for field. Both kinds of
 * file end in an FNV-1a checksum of everything before it, which is checked before any entry is
 * read. Decoding also requires every count to fit the bytes left, splices to fit the file sizes
 * their entry records, and a change file to match its entry's length, checksum, count and first
 * offset.
 */
#include "session/HistoryFormat.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <string_view>

namespace velkar {
namespace {

// A stamp is five 8-byte numbers (40). An entry needs its time 8, two text lengths 4 each, two
// stamps 80 and its where-tag 4, so 100. A splice needs its offset 8 and two run lengths, so 16.
// HistoryReader::count divides the bytes left by these, so a damaged count fails before a list is
// sized.
constexpr std::string_view kMagic = "VLKRHIST";
// The smallest entry and splice: their fixed fields and empty runs.
constexpr std::size_t kStampSize = 40, kEntryMinimum = 8 + 4 + 4 + 2 * kStampSize + 4, kSpliceMinimum = 8 + 4 + 4;

std::uint64_t Checksum(std::span<const std::uint8_t> bytes) {
    std::uint64_t hash = 0xcbf29ce484222325; // 64-bit FNV-1a
    for (const std::uint8_t b : bytes) hash = (hash ^ b) * 0x100000001b3;
    return hash;
}

// Appends each value in call order with no framing beyond a run's length, so a reader must ask for
// the same fields in the same order.
class Writer {
public:
    void u64(std::uint64_t v) { number(v, 8); }
    void u32(std::uint32_t v) { number(v, 4); }
    void i64(std::int64_t v) { u64(static_cast<std::uint64_t>(v)); }
    void run(std::span<const std::uint8_t> b) {
        u32(static_cast<std::uint32_t>(b.size()));
        bytes.insert(bytes.end(), b.begin(), b.end());
    }
    void text(std::string_view t) { run({reinterpret_cast<const std::uint8_t*>(t.data()), t.size()}); }
    void stamp(const FileStamp& s) {
        i64(s.size);
        i64(s.mtimeNs);
        i64(s.ctimeNs);
        u64(s.inode);
        u64(s.device);
    }
    std::vector<std::uint8_t> bytes;

private:
    // Least significant byte first: u32(0x01020304) appends 04 03 02 01.
    void number(std::uint64_t v, int length) {
        for (int i = 0; i < length; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
};

FileStamp ReadStamp(HistoryReader& in) {
    FileStamp s;
    s.size = in.i64();
    s.mtimeNs = in.i64();
    s.ctimeNs = in.i64();
    s.inode = in.u64();
    s.device = in.u64();
    return s;
}

// How an entry keeps its change: in the history file, in a file of its own
// beside it, or as the record of a cube insertion.
constexpr std::uint32_t kSplicesHere = 0, kSplicesApart = 1, kInsertionHere = 2;
// Version 1 writes no where-tag, so DecodeHistory takes each of its changes as kSplicesHere.
// Version 2 has the tag, but only version 3 may use kInsertionHere.
constexpr std::uint32_t kFirstHistoryVersion = 1;      // every change in the history file
constexpr std::uint32_t kSecondHistoryVersion = 2;     // no insertion records
// Both change magics are eight bytes, so DecodeSplices skips either one with a single take.
constexpr std::string_view kSpliceMagic = "VLKRSPLC";  // every splice as its two runs
constexpr std::string_view kShiftedMagic = "VLKRSPL2"; // a splice may be kept as a shift of its words
// How a change file of kShiftedMagic keeps a splice: its two runs, or its
// removed run and the number added to each of its words to make the start
// of the inserted run, with the rest of that run.
constexpr std::uint32_t kRuns = 0, kShifted = 1;
// Only a run this long is worth looking at as a shift: a name table, every
// entry of which an insertion moves by 4.
constexpr std::size_t kShiftedAtLeast = 4096;

std::uint32_t WordAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16 |
           std::uint32_t{bytes[at + 3]} << 24;
}

// The number added to each word of `s.removed` to make the start of
// `s.inserted`, when there is one and the splice is long enough to keep so.
std::optional<std::uint32_t> ShiftOf(const ByteSplice& s) {
    // A short run, one that is not whole words, or one whose inserted run is shorter than its
    // removed run is kept as two runs.
    const std::size_t n = s.removed.size();
    if (n < kShiftedAtLeast || n % 4 != 0 || s.inserted.size() < n) return std::nullopt;
    // Unsigned subtraction wraps, so shifts that lower words work too. Removed words 100, 200 with
    // inserted 104, 204 give 4. The reverse gives 2^32 - 4, which ReadShiftedSplices adds back
    // with the same wrap.
    const std::uint32_t shift = WordAt(s.inserted, 0) - WordAt(s.removed, 0);
    for (std::size_t at = 4; at < n; at += 4)
        if (WordAt(s.inserted, at) - WordAt(s.removed, at) != shift) return std::nullopt;
    return shift;
}

// This is the layout of splices kept in place and of "VLKRSPLC" change files: a count, then each
// splice's offset, removed run and inserted run.
void WriteSplices(Writer& out, const SpliceList& splices) {
    out.u32(static_cast<std::uint32_t>(splices.size()));
    for (const ByteSplice& s : splices) {
        out.i64(s.offset);
        out.run(s.removed);
        out.run(s.inserted);
    }
}

SpliceList ReadSplices(HistoryReader& in) {
    SpliceList splices(in.count(kSpliceMinimum));
    for (ByteSplice& s : splices) {
        s.offset = in.i64();
        s.removed = in.bytes();
        s.inserted = in.bytes();
    }
    return splices;
}

// Doubles and floats go as their bit patterns so they read back exactly. ReadInsertion reads these
// fields in this order.
void WriteInsertion(Writer& out, const InsertionRecord& r) {
    for (const double v : {r.input.x, r.input.y, r.input.z, r.input.l, r.input.h, r.input.b})
        out.u64(std::bit_cast<std::uint64_t>(v));
    out.text(r.input.name);
    out.u32(static_cast<std::uint32_t>(r.input.material));
    out.u32(r.outsideGrid == OutsideGrid::ClipToGrid ? 1 : 0);
    for (const float v : {r.box.minX, r.box.minY, r.box.minZ, r.box.maxX, r.box.maxY, r.box.maxZ})
        out.u32(std::bit_cast<std::uint32_t>(v));
    out.u32(r.reference);
    for (const std::int32_t v : {r.cells.first(), r.cells.columns(), r.cells.rows(), r.cells.width(), r.dataOffset,
                                 r.objectCount, r.cubeCount, r.cubeEnd})
        out.u32(static_cast<std::uint32_t>(v));
    out.u32(r.byteBeforeData);
    out.u64(r.changeCount);
}

// Reads what WriteInsertion wrote, then refuses the record unless it has a known material, a 0 or
// 1 outside flag, a byte value and non-negative footprint sizes, and the entry's growth in size
// fits its cell count.
InsertionRecord ReadInsertion(HistoryReader& in, const HistoryEntry& e) {
    InsertionRecord r;
    for (double* v : {&r.input.x, &r.input.y, &r.input.z, &r.input.l, &r.input.h, &r.input.b})
        *v = std::bit_cast<double>(in.u64());
    r.input.name = in.text();
    const std::uint32_t material = in.u32();
    const std::uint32_t outside = in.u32();
    for (float* v : {&r.box.minX, &r.box.minY, &r.box.minZ, &r.box.maxX, &r.box.maxY, &r.box.maxZ})
        *v = std::bit_cast<float>(in.u32());
    r.reference = in.u32();
    std::int32_t v[8];
    // The values are read unsigned and cast back, so a negative first cell or offset returns as it
    // was written; only columns, rows and width must be non-negative.
    for (std::int32_t& value : v) value = static_cast<std::int32_t>(in.u32());
    const std::uint32_t byteBefore = in.u32();
    r.changeCount = in.u64();
    if (material >= static_cast<std::uint32_t>(layout::kMaterialCount) || outside > 1 || byteBefore > 0xFF ||
        r.input.name.size() % 2 == 0 || v[1] < 0 || v[2] < 0 || v[3] < 0)
        throw HistoryDamaged("an edit's cube insertion is not one velkar makes");
    r.input.material = static_cast<int>(material);
    r.outsideGrid = outside == 1 ? OutsideGrid::ClipToGrid : OutsideGrid::NoCells;
    r.cells = Footprint(v[0], v[1], v[2], v[3]);
    r.dataOffset = v[4];
    r.objectCount = v[5];
    r.cubeCount = v[6];
    r.cubeEnd = v[7];
    r.byteBeforeData = static_cast<std::uint8_t>(byteBefore);
    // The file grows by the name entry and record, the cube record, and 4 or 8 bytes per cell.
    const std::int64_t fixed = 4 + layout::kNameRecordPrefix + static_cast<std::int64_t>(r.input.name.size()) + 1 +
                               layout::kCubeRecordSize;
    // This is what the cells themselves add. With 10 cells, `grid` must lie between 40 and 80
    // bytes.
    const std::int64_t grid = e.after.size - e.before.size - fixed;
    const auto cells = static_cast<std::int64_t>(r.cells.size());
    if (e.before.size < 0 || grid < 4 * cells || grid > 8 * cells)
        throw HistoryDamaged("an edit's change does not fit the file it names");
    return r;
}

// Each splice here carries a how-tag, so its smallest form is four bytes more than kSpliceMinimum.
SpliceList ReadShiftedSplices(HistoryReader& in) {
    SpliceList splices(in.count(kSpliceMinimum + 4));
    for (ByteSplice& s : splices) {
        s.offset = in.i64();
        const std::uint32_t how = in.u32();
        s.removed = in.bytes();
        if (how == kRuns) {
            s.inserted = in.bytes();
            continue;
        }
        // A shifted splice is rebuilt word by word, so its removed run must be whole words.
        if (how != kShifted || s.removed.size() % 4 != 0)
            throw HistoryDamaged("a change keeps a splice in an unknown way");
        const std::uint32_t shift = in.u32();
        const std::span<const std::uint8_t> rest = in.take(in.count(1));
        s.inserted.resize(s.removed.size() + rest.size());
        for (std::size_t at = 0; at < s.removed.size(); at += 4) {
            // Adding the shift wraps modulo 2^32, which undoes the wrap of ShiftOf's subtraction.
            const std::uint32_t word = WordAt(s.removed, at) + shift;
            for (std::size_t b = 0; b < 4; ++b) s.inserted[at + b] = static_cast<std::uint8_t>(word >> (8 * b));
        }
        std::copy(rest.begin(), rest.end(), s.inserted.begin() + static_cast<std::ptrdiff_t>(s.removed.size()));
    }
    return splices;
}

// The splices must apply to a file of the entry's before size and yield exactly its after size;
// negative sizes are refused first.
void RequireFit(const SpliceList& splices, const HistoryEntry& e) {
    if (e.before.size < 0 || e.after.size < 0 || !SplicesFit(splices, e.before.size) ||
        SplicedSize(splices, e.before.size) != e.after.size)
        throw HistoryDamaged("an edit's change does not fit the file it names");
}

} // namespace

// Each entry is written with a where-tag. An insertion is kept as its record. An entry without a
// change file writes its splices in place. Any other entry writes only the name and summary of its
// change file.
std::vector<std::uint8_t> EncodeHistory(const EditHistory& history) {
    Writer out;
    out.bytes.assign(kMagic.begin(), kMagic.end());
    out.u32(kHistoryVersion);
    out.text(history.path);
    out.u32(static_cast<std::uint32_t>(history.done));
    out.u32(static_cast<std::uint32_t>(history.entries.size()));
    for (const HistoryEntry& e : history.entries) {
        out.i64(e.time);
        out.text(e.what);
        out.text(e.inputs);
        out.stamp(e.before);
        out.stamp(e.after);
        if (e.insertion) {
            out.u32(kInsertionHere);
            WriteInsertion(out, *e.insertion);
        } else if (e.spliceFile.empty()) {
            out.u32(kSplicesHere);
            WriteSplices(out, e.splices);
        } else {
            out.u32(kSplicesApart);
            out.text(e.spliceFile);
            out.u64(e.spliceChecksum);
            out.u64(e.spliceBytes);
            out.u64(e.spliceCount);
            out.i64(e.firstOffset);
        }
    }
    out.u64(Checksum(out.bytes));
    return std::move(out.bytes);
}

// The magic, and room for a trailing checksum, are checked first, then the version, then the
// checksum, and only then the fields.
EditHistory DecodeHistory(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kMagic.size() + 8 || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin()))
        throw HistoryDamaged("it is not a velkar history file");
    // The reader sees only the body, so no field can run into the checksum, and the left() check
    // at the end catches bytes between the last entry and it.
    const std::span<const std::uint8_t> body = bytes.first(bytes.size() - 8);
    HistoryReader in(body);
    in.take(kMagic.size());
    const std::uint32_t version = in.u32();
    if (version != kHistoryVersion && version != kSecondHistoryVersion && version != kFirstHistoryVersion)
        throw HistoryDamaged("it is of version " + std::to_string(version) + ", not " +
                             std::to_string(kHistoryVersion));
    HistoryReader tail(bytes.last(8));
    if (tail.u64() != Checksum(body)) throw HistoryDamaged("it was cut short or damaged (its checksum differs)");
    EditHistory history;
    history.path = in.text();
    history.done = in.u32();
    // done may equal the number of entries, when every edit is in the file, but may not exceed it.
    history.entries.resize(in.count(kEntryMinimum));
    if (history.done > history.entries.size()) throw HistoryDamaged("it counts more done edits than it holds");
    for (HistoryEntry& e : history.entries) {
        e.time = in.i64();
        e.what = in.text();
        e.inputs = in.text();
        e.before = ReadStamp(in);
        e.after = ReadStamp(in);
        const std::uint32_t where = version == kFirstHistoryVersion ? kSplicesHere : in.u32();
        if (where == kSplicesHere) {
            e.splices = ReadSplices(in);
            // Splices kept in place are checked now. Those kept apart are checked by DecodeSplices
            // when a move loads them.
            RequireFit(e.splices, e);
        } else if (where == kSplicesApart) {
            e.spliceFile = in.text();
            e.spliceChecksum = in.u64();
            e.spliceBytes = in.u64();
            e.spliceCount = in.u64();
            e.firstOffset = in.i64();
            // The file is named by the store, never a path: nothing outside its folder is read.
            if (e.spliceFile.empty() || e.spliceFile.find('/') != std::string::npos || e.spliceFile[0] == '.')
                throw HistoryDamaged("an edit names its change in a file outside the history's folder");
            if (e.before.size < 0 || e.after.size < 0)
                throw HistoryDamaged("an edit's change does not fit the file it names");
        } else if (where == kInsertionHere && version >= 3) {
            // An insertion tag in a version 2 file falls through to the error below.
            e.insertion = ReadInsertion(in, e);
        } else {
            throw HistoryDamaged("an edit keeps its change in an unknown way");
        }
    }
    if (in.left() != 0) throw HistoryDamaged("it holds bytes after its last edit");
    return history;
}

// Uses Checksum's constants, but each step takes eight bytes as one little-endian word and the
// last 0 to 7 bytes one at a time. Its value therefore differs from Checksum's over the same
// bytes, and each file kind must keep to its own.
std::uint64_t ChangeChecksum(std::span<const std::uint8_t> bytes) {
    // FNV-1a taken eight bytes at a time: a change file can run to tens of megabytes.
    std::uint64_t hash = 0xcbf29ce484222325;
    std::size_t i = 0;
    // Written as size minus i, which cannot underflow because i only advances while eight bytes
    // remain.
    for (; bytes.size() - i >= 8; i += 8) {
        std::uint64_t word = 0;
        for (std::size_t k = 8; k-- > 0;) word = (word << 8) | bytes[i + k];
        hash = (hash ^ word) * 0x100000001b3;
    }
    for (; i < bytes.size(); ++i) hash = (hash ^ bytes[i]) * 0x100000001b3;
    return hash;
}

// Always writes the shifted format. Each splice is its offset, a how-tag and its removed run, then
// either its inserted run or its shift plus the inserted bytes past the removed length.
std::vector<std::uint8_t> EncodeSplices(const SpliceList& splices) {
    Writer out;
    // This is an upper bound. It is exact for a splice kept as runs (20 bytes plus both runs) and
    // larger than needed for a shifted one, which takes 24 bytes plus the inserted run.
    std::size_t size = kShiftedMagic.size() + 4 + 8;
    for (const ByteSplice& s : splices) size += kSpliceMinimum + 4 + s.removed.size() + s.inserted.size();
    out.bytes.reserve(size);
    out.bytes.assign(kShiftedMagic.begin(), kShiftedMagic.end());
    out.u32(static_cast<std::uint32_t>(splices.size()));
    for (const ByteSplice& s : splices) {
        out.i64(s.offset);
        const std::optional<std::uint32_t> shift = ShiftOf(s);
        out.u32(shift ? kShifted : kRuns);
        out.run(s.removed);
        if (shift) {
            out.u32(*shift);
            out.run(std::span(s.inserted).subspan(s.removed.size()));
        } else {
            out.run(s.inserted);
        }
    }
    out.u64(ChangeChecksum(out.bytes));
    return std::move(out.bytes);
}

// Checks the length and checksum against the entry before parsing, picks the reader by magic, and
// then requires the count and first offset the entry summarised.
SpliceList DecodeSplices(std::span<const std::uint8_t> bytes, const HistoryEntry& entry) {
    if (bytes.size() != entry.spliceBytes || ChangeChecksum(bytes) != entry.spliceChecksum || bytes.size() < 8)
        throw HistoryDamaged("the change of \"" + entry.what + "\" was cut short or damaged");
    const auto starts = [&](std::string_view magic) {
        return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
    };
    const bool shifted = starts(kShiftedMagic);
    if (!shifted && !starts(kSpliceMagic))
        throw HistoryDamaged("the change of \"" + entry.what + "\" is not a velkar change file");
    HistoryReader in(bytes.first(bytes.size() - 8));
    in.take(kSpliceMagic.size());
    SpliceList splices = shifted ? ReadShiftedSplices(in) : ReadSplices(in);
    // Beyond matching bytes, the splices must also match the entry's summary and fit its file
    // sizes.
    if (in.left() != 0 || splices.size() != entry.spliceCount ||
        (!splices.empty() && splices.front().offset != entry.firstOffset))
        throw HistoryDamaged("the change of \"" + entry.what + "\" is not the one its history names");
    RequireFit(splices, entry);
    return splices;
}

} // namespace velkar
