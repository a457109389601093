/*
 * Keeps one level file's edit history in a folder: a history file and one change file per stored
 * edit, all named from a hash of the level's resolved path, with a lock file beside them. A writer
 * takes lock(), loads, changes the history and saves. save writes any new change files before the
 * history that names them, then deletes this level's change files that no entry names. load does
 * not throw for a history it cannot trust; it returns an empty one and sets a warning.
 */
#include "session/HistoryStore.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <set>
#include <string_view>

#include "session/HistoryFormat.h"
#include "storage/DurableFile.h"
#include "storage/FileContents.h"
#include "storage/FileError.h"
#include "storage/Paths.h"

namespace velkar {
namespace {

// FNV-1a of the resolved path as 16 hex digits. It is the prefix of every file this store names,
// so RemoveUnnamedChanges touches no other level's files.
std::string PathHash(const std::string& path) {
    std::uint64_t hash = 0xcbf29ce484222325; // 64-bit FNV-1a
    for (const char c : path) hash = (hash ^ static_cast<std::uint8_t>(c)) * 0x100000001b3;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

constexpr char kSpliceSuffix[] = ".change";

std::string RandomHex() {
    std::random_device random;
    char text[17];
    std::snprintf(text, sizeof text, "%08x%08x", random(), random());
    return text;
}

} // namespace

HistoryStore::HistoryStore(const std::string& path, std::string folder)
    : levelPath_(ResolvedPath(path)), folder_(std::move(folder)) {
    // With no folder, historyPath_ stays empty, and load and save check for that.
    if (!folder_.empty()) historyPath_ = folder_ + "/" + PathHash(levelPath_) + ".history";
}

std::unique_ptr<LockFile> HistoryStore::lock() const {
    if (folder_.empty()) throw FileError("no folder for the edit history: neither XDG_STATE_HOME nor HOME is set");
    MakeFolders(folder_);
    return std::make_unique<LockFile>(historyPath_ + ".lock");
}

EditHistory HistoryStore::load(std::optional<std::string>& warning) const {
    EditHistory empty{levelPath_, {}, 0};
    struct stat st;
    // A missing history file, or no store, gives an empty history with no warning.
    if (historyPath_.empty() || (::stat(historyPath_.c_str(), &st) != 0 && errno == ENOENT)) return empty;
    const std::string ignored = "the edit history of " + levelPath_ + " (" + historyPath_ + ") was ignored: ";
    try {
        const FileContents contents = ReadWholeFile(historyPath_);
        EditHistory history = DecodeHistory(contents.bytes);
        // The path stored inside guards against two level files sharing one hash.
        if (history.path != levelPath_) {
            warning = ignored + "it belongs to " + history.path;
            return empty;
        }
        return history;
    } catch (const HistoryDamaged& e) {
        warning = ignored + e.what();
    } catch (const FileError& e) {
        warning = ignored + e.what();
    }
    return empty;
}

void HistoryStore::save(EditHistory& history) const {
    if (historyPath_.empty()) throw FileError("no folder for the edit history: neither XDG_STATE_HOME nor HOME is set");
    // Bounding first means no change file is written for an entry that is about to be dropped.
    BoundHistory(history);
    // Each change is written once, to a file of its own, so that adding an
    // edit never rewrites the changes of the others.
    for (HistoryEntry& e : history.entries) {
        if (!e.spliceFile.empty() || e.insertion) continue;
        const std::vector<std::uint8_t> bytes = EncodeSplices(e.splices);
        const std::string name = PathHash(levelPath_) + "." + RandomHex() + kSpliceSuffix;
        WriteFileDurably(folder_ + "/" + name, bytes);
        e.spliceFile = name;
        e.spliceChecksum = ChangeChecksum(bytes);
        e.spliceBytes = bytes.size();
        e.spliceCount = e.splices.size();
        e.firstOffset = e.splices.empty() ? 0 : e.splices.front().offset;
    }
    // The history is written after the change files, so it never names one not yet on disk. A
    // crash in between leaves only unnamed files, which the next save removes.
    WriteFileDurably(historyPath_, EncodeHistory(history));
    RemoveUnnamedChanges(history);
}

void HistoryStore::loadSplices(HistoryEntry& entry) const {
    if (entry.splicesLoaded()) return;
    try {
        const FileContents contents = ReadWholeFile(folder_ + "/" + entry.spliceFile);
        entry.splices = DecodeSplices(contents.bytes, entry);
    } catch (const FileError& e) {
        // An unreadable change file is reported as damage, as a corrupt one is.
        throw HistoryDamaged("the change of \"" + entry.what + "\" cannot be read: " + e.what());
    }
}

void HistoryStore::RemoveUnnamedChanges(const EditHistory& history) const {
    // Changes of dropped or replaced entries, and of a save that a crash cut
    // short, are named by no entry; the lock keeps another writer out.
    std::set<std::string> named;
    for (const HistoryEntry& e : history.entries) named.insert(e.spliceFile);
    const std::string prefix = PathHash(levelPath_) + ".";
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(folder_, error)) {
        const std::string name = item.path().filename().string();
        if (!name.starts_with(prefix)) continue;
        // A ".new" is the temporary file of a change write that was killed half-way.
        const bool unnamed = name.ends_with(kSpliceSuffix) && !named.contains(name);
        // Removal with an error code does not throw, so a file that cannot be removed is left in
        // place.
        if (unnamed || name.ends_with(std::string(kSpliceSuffix) + ".new")) std::filesystem::remove(item.path(), error);
    }
}

void BoundHistory(EditHistory& history, std::size_t entries, std::size_t bytes) {
    std::size_t total = 0;
    for (const HistoryEntry& e : history.entries) total += e.storedSize();
    std::size_t drop = 0;
    // Drops from the front until both bounds hold or no entries are left. With 205 entries and
    // done 203, five are dropped and done becomes 198; with done 3, done becomes 0.
    while (drop < history.entries.size() && (history.entries.size() - drop > entries || total > bytes))
        total -= history.entries[drop++].storedSize();
    history.entries.erase(history.entries.begin(), history.entries.begin() + static_cast<std::ptrdiff_t>(drop));
    history.done -= std::min(history.done, drop);
}

} // namespace velkar
