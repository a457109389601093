#include "session/HistoryFormat.h"

#include <algorithm>
#include <string_view>

namespace velkar {
namespace {

constexpr std::string_view kMagic = "VLKRHIST";
// The smallest entry and splice: their fixed fields and empty runs.
constexpr std::size_t kStampSize = 40, kEntryMinimum = 8 + 4 + 4 + 2 * kStampSize + 4, kSpliceMinimum = 8 + 4 + 4;

std::uint64_t Checksum(std::span<const std::uint8_t> bytes) {
    std::uint64_t hash = 0xcbf29ce484222325; // 64-bit FNV-1a
    for (const std::uint8_t b : bytes) hash = (hash ^ b) * 0x100000001b3;
    return hash;
}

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

} // namespace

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
        out.u32(static_cast<std::uint32_t>(e.splices.size()));
        for (const ByteSplice& s : e.splices) {
            out.i64(s.offset);
            out.run(s.removed);
            out.run(s.inserted);
        }
    }
    out.u64(Checksum(out.bytes));
    return std::move(out.bytes);
}

EditHistory DecodeHistory(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kMagic.size() + 8 || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin()))
        throw HistoryDamaged("it is not a velkar history file");
    const std::span<const std::uint8_t> body = bytes.first(bytes.size() - 8);
    HistoryReader in(body);
    in.take(kMagic.size());
    if (const std::uint32_t version = in.u32(); version != kHistoryVersion)
        throw HistoryDamaged("it is of version " + std::to_string(version) + ", not " +
                             std::to_string(kHistoryVersion));
    HistoryReader tail(bytes.last(8));
    if (tail.u64() != Checksum(body)) throw HistoryDamaged("it was cut short or damaged (its checksum differs)");
    EditHistory history;
    history.path = in.text();
    history.done = in.u32();
    history.entries.resize(in.count(kEntryMinimum));
    if (history.done > history.entries.size()) throw HistoryDamaged("it counts more done edits than it holds");
    for (HistoryEntry& e : history.entries) {
        e.time = in.i64();
        e.what = in.text();
        e.inputs = in.text();
        e.before = ReadStamp(in);
        e.after = ReadStamp(in);
        e.splices.resize(in.count(kSpliceMinimum));
        for (ByteSplice& s : e.splices) {
            s.offset = in.i64();
            s.removed = in.bytes();
            s.inserted = in.bytes();
        }
        if (e.before.size < 0 || e.after.size < 0 || !SplicesFit(e.splices, e.before.size) ||
            SplicedSize(e.splices, e.before.size) != e.after.size)
            throw HistoryDamaged("an edit's change does not fit the file it names");
    }
    if (in.left() != 0) throw HistoryDamaged("it holds bytes after its last edit");
    return history;
}

} // namespace velkar
