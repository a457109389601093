/*
 * Holds the open collision file, its code-page choice, the last point search and a journal of
 * blanked records. Every write goes through runWrite, which notes the stamps before and after and
 * commits a history entry. Record rewrites that keep the file's length (blank, restore, size
 * limit) go through inPlace, which reads the stretch before and after the write to build the
 * splice. Structural edits (insert, change, remove, batch) write splices and then load the file
 * again. Loading goes through take, which clears the last search and checks the journal against
 * the new state. Entry indexes are 0-based positions in the last search's lists.
 */
#include "session/EditSession.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "insert/CubeChange.h"
#include "insert/CubeRemoval.h"
#include "model/CollisionFileLoader.h"
#include "model/FormatError.h"
#include "model/NameCodePage.h"
#include "model/SizeLimitWriter.h"
#include "search/ClipEditor.h"
#include "storage/FileStamp.h"
#include "storage/MappedFile.h"
#include "storage/ReadOnlyFile.h"
#include "storage/SplicedWrite.h"
#include "text/CodePage.h"

namespace velkar {
namespace {

// The record for people, as the journal names it: "Cube record 3".
std::string RecordName(layout::CollisionKind kind, std::uint32_t recordOffset) {
    // A temporary BlankedRecord is built only to use its Name.
    return BlankedRecord{kind, recordOffset, {}, {}}.Name();
}

// The inputs of a rewrite of one record, for its history entry.
std::string RecordInputs(const char* op, layout::CollisionKind kind, std::int64_t recordOffset,
                         const char* source = nullptr) {
    // Example: "blank", Cube, 248 gives {"op":"blank","kind":"Cube","record_offset":248}. A source
    // adds ,"source":"search" before the closing brace.
    std::string inputs = std::string("{\"op\":\"") + op + "\",\"kind\":\"" + std::string(layout::Info(kind).name) +
                         "\",\"record_offset\":" + std::to_string(recordOffset);
    if (source) inputs += std::string(",\"source\":\"") + source + "\"";
    return inputs + "}";
}

// `inputs` (a JSON object) with the search entry the record was listed as:
// its number and the point searched.
std::string WithListing(std::string inputs, const ListedEntry& listed) {
    // The shortest text that reads back as the same float, as the find panel shows the point.
    auto number = [](float v) {
        if (!std::isfinite(v)) return std::string("null");
        char buffer[32];
        // The float overload of to_chars, with no format given, writes the shortest text that
        // reads back as the same float.
        return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
    };
    // Drops the closing brace so that members can be appended, so `inputs` must end with '}'.
    // Example: entry 2 at (-5, 35) appends ,"entry":2,"x":-5,"z":35}.
    inputs.pop_back();
    return inputs + ",\"entry\":" + std::to_string(listed.Number) + ",\"x\":" + number(listed.X) +
           ",\"z\":" + number(listed.Z) + "}";
}

// The bytes [offset, offset + length) of the file at `path` while it is as
// `stamp` says; nothing when they cannot be read. Read past the file system
// seam: the history's reads are no part of the write that a test fails.
std::optional<std::vector<std::uint8_t>> ReadStretch(const std::string& path, const FileStamp& stamp,
                                                     std::int64_t offset, std::int64_t length) {
    try {
        ReadOnlyFile in(path, SystemFileSystem());
        // A stamp that no longer matches, or a stretch outside the size the stamp records, gives
        // nothing rather than bytes of a different file state.
        if (!(StampOf(in.status()) == stamp) || offset < 0 || length < 0 || offset + length > stamp.size)
            return std::nullopt;
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
        in.read(bytes.data(), bytes.size(), offset);
        return bytes;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

EditSession::EditSession(FileSystem& fs) : fs_(fs) {}

EditSession::~EditSession() = default;

OpenedFile EditSession::open(const std::string& path, const OpenOptions& options) {
    // Read whole before anything changes, so that a refused file leaves the open one current.
    std::unique_ptr<CollisionFile> loaded;
    CodePageChoice page;
    // Names are dropped, so the code page is chosen inside the callback while the names can still
    // be read. The name bytes are then let go before the file is moved out.
    if (options.names == NameUse::Dropped) {
        ReadCollisionFile(
            path, options.depth,
            [&](CollisionFile& f) {
                page = ChooseCodePage(f.ObjectNames, options.codePage, DefaultCodePage());
                // The names read the mapping, which ends with this call.
                f.KeepNameBytes(nullptr);
                loaded = std::make_unique<CollisionFile>(std::move(f));
            },
            fs_);
    } else {
        loaded = std::make_unique<CollisionFile>(LoadCollisionFile(path, fs_, options.depth));
        page = ChooseCodePage(loaded->ObjectNames, options.codePage, DefaultCodePage());
    }
    // Path and options change only after a successful load. A throw above leaves the session on
    // its previous file.
    path_ = path;
    options_ = options;
    return take(std::move(loaded), page);
}

OpenedFile EditSession::reload() {
    if (!file_) throw std::logic_error("no collision file is open");
    // A copy: open() replaces the options it reads.
    return open(std::string(path_), OpenOptions(options_));
}

bool EditSession::unchangedOnDisk() const {
    // Reports false when no file is open or its stamp cannot be read.
    if (!file_) return false;
    try {
        return CurrentStamp(file_->FilePath, fs_) == file_->Stamp;
    } catch (const FileError&) {
        return false;
    }
}

const CodePageChoice& EditSession::chooseCodePage(std::string_view request) {
    // Stored in the options so that a later open or reload uses it. With no file open, the
    // previous choice is returned unchanged.
    options_.codePage = std::string(request);
    if (file_) codePage_ = ChooseCodePage(file_->ObjectNames, request, DefaultCodePage());
    return codePage_;
}

OpenedFile EditSession::take(std::unique_ptr<CollisionFile> loaded, const CodePageChoice& page) {
    OpenedFile opened;
    // The replaced file goes to the caller in `opened.previous`, who now owns it.
    opened.previous = std::move(file_);
    file_ = std::move(loaded);
    codePage_ = page;
    // The last search listed records of the file as it was.
    resetSearch();
    opened.journal = followJournal();
    return opened;
}

JournalFollow EditSession::followJournal() {
    JournalFollow follow;
    // The journal is keyed by the file's path. A different path starts it over without checking
    // any entry.
    if (journal_.filePath() != file_->FilePath) {
        journal_.startFile(file_->FilePath);
        follow.startedOver = true;
        return follow;
    }
    try {
        // For the same path, entries whose records are no longer blank are dropped and reported.
        follow.dropped = journal_.keepStillBlank(*file_, fs_);
    } catch (const std::exception& e) {
        // The entries are kept and checked again before a restore.
        follow.checkFailure = e.what();
    }
    return follow;
}

CollisionFile& EditSession::openFile() const {
    if (!file_) throw std::logic_error("no collision file is open");
    return *file_;
}

WriteRecord EditSession::runWrite(std::string description, const EditNote& note, const Change& write) {
    // `before` is the stamp before the write, and `after` is filled in once `write` returns.
    WriteRecord record{std::move(description), openFile().Stamp, {}, {}};
    // Taken before the write, so that another process's edit of the file
    // cannot come between this one and its entry.
    HistoryRecording history(openFile().FilePath);
    std::string whyNot;
    // `write` returns nothing, with `whyNot` set, when the edit was made but cannot be recorded.
    // If it throws, the exception leaves runWrite and no entry is committed.
    std::optional<RecordedChange> change = write(whyNot);
    record.after = openFile().Stamp;
    if (!change) {
        record.historyWarning = "the edit was made, but it cannot be undone: " + whyNot;
        return record;
    }
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    HistoryEntry entry;
    // Seconds since the epoch of the system clock.
    entry.time = std::chrono::duration_cast<std::chrono::seconds>(now).count();
    // Read after `write` has run, so a write may still fill in `note.what`, as insertCube does.
    entry.what = note.what;
    entry.inputs = note.inputs;
    entry.before = record.before;
    entry.after = record.after;
    entry.splices = std::move(change->splices);
    entry.insertion = std::move(change->insertion);
    history.commit(std::move(entry));
    record.historyWarning = history.warning();
    return record;
}

std::optional<SpliceList> EditSession::inPlace(std::int64_t offset, std::int64_t length,
                                               const std::function<void()>& write, std::string& whyNot) {
    const CollisionFile& f = openFile();
    // `f` refers to the session's file, so the second read uses the stamp the write stored and the
    // first uses the stamp from before it.
    std::optional<std::vector<std::uint8_t>> before = ReadStretch(f.FilePath, f.Stamp, offset, length);
    write();
    std::optional<std::vector<std::uint8_t>> after = ReadStretch(f.FilePath, f.Stamp, offset, length);
    // The write has already happened here, so a failed read only costs the undo.
    if (!before || !after) {
        whyNot = "the bytes it replaced could not be read";
        return std::nullopt;
    }
    // One splice holding the bytes before and after. Both have length `length`, so the file's
    // length is unchanged.
    return SpliceList{{offset, std::move(*before), std::move(*after)}};
}

EditHistory EditSession::history(std::optional<std::string>& warning) const {
    return HistoryStore(openFile().FilePath).load(warning);
}

HistoryOffer EditSession::nextMove(const EditHistory& history, bool redo) const {
    FileStamp now;
    try {
        now = CurrentStamp(openFile().FilePath, fs_);
    } catch (const FileError&) {
        // A file that cannot be read is no state an entry names.
    }
    return NextMove(history, redo, now, path_);
}

HistoryChange EditSession::undo(std::size_t steps) {
    // Both undo and redo change the file on disk, so afterMove loads it again.
    return afterMove(UndoEdits(openFile().FilePath, path_, steps, fs_));
}

HistoryChange EditSession::redo(std::size_t steps) {
    return afterMove(RedoEdits(openFile().FilePath, path_, steps, fs_));
}

HistoryChange EditSession::afterMove(HistoryMove move) {
    HistoryChange change{std::move(move), {}};
    change.opened = reload();
    return change;
}

const SearchResult& EditSession::find(float x, float z) {
    const CollisionFile& f = openFile();
    // Cleared first, so that a search which throws leaves neither an old result nor an old point
    // behind.
    resetSearch();
    search_ = FindCollisionsAtPoint(f, x, z, fs_);
    point_ = SearchPoint{x, z};
    return search_;
}

void EditSession::resetSearch() {
    search_ = SearchResult{};
    point_.reset();
}

std::optional<std::int32_t> EditSession::lastSearchCell() const {
    if (!searched()) return std::nullopt;
    return search_.Cell;
}

const ResultEntry& EditSession::entry(layout::CollisionKind kind, std::size_t index) const {
    // `index` is 0-based, while the message counts from 1 as the user saw it.
    const ResultList& list = search_.Lists[layout::Index(kind)];
    if (index >= list.Entries.size())
        throw FormatError("the last search lists no " + std::string(layout::Info(kind).name) + " entry " +
                          std::to_string(index + 1) + "; nothing was written");
    return list.Entries[index];
}

std::vector<std::size_t> EditSession::entriesNaming(layout::CollisionKind kind, std::uint32_t recordOffset) const {
    std::vector<std::size_t> entries;
    const std::vector<ResultEntry>& listed = search_.Lists[layout::Index(kind)].Entries;
    // Collects every position that names the record, because one record can be listed more than
    // once.
    for (std::size_t i = 0; i < listed.size(); ++i)
        if (listed[i].RecordOffset == recordOffset) entries.push_back(i);
    return entries;
}

bool EditSession::journalCanRestore(layout::CollisionKind kind, std::size_t index) const {
    const ResultEntry& e = entry(kind, index);
    const BlankedRecord* r = journal_.find(kind, e.RecordOffset);
    // Restorable only when the journal holds the record and the search's copy of it passes
    // RestoreRefusal against the journal's original bytes.
    return r && !RestoreRefusal(kind, e.Backup, r->Original);
}

RestoreSource EditSession::restoreSource(layout::CollisionKind kind, std::size_t index) const {
    const ResultEntry& e = entry(kind, index);
    // The journal is preferred over the search's copy.
    if (journal_.find(kind, e.RecordOffset)) return RestoreSource::Journal;
    // Writing the copy back would put zeros over zeros and look like an undo.
    if (IsBlanked(kind, e.Backup)) return RestoreSource::Nothing;
    return RestoreSource::SearchCopy;
}

RecordEdit EditSession::blank(layout::CollisionKind kind, std::size_t index) {
    CollisionFile& f = openFile();
    const ResultEntry& e = entry(kind, index);
    RecordEdit edit{
        RecordChange::Blanked, kind, e.RecordOffset, e.FileOffset, e.Backup, entriesNaming(kind, e.RecordOffset), {}};
    const std::int64_t size = layout::Info(kind).recordSize;
    // Without a search point, the listing is recorded at (0, 0).
    const SearchPoint point = point_.value_or(SearchPoint{});
    const ListedEntry listed{point.x, point.z, index + 1};
    edit.write = runWrite(
        "blank " + RecordName(kind, e.RecordOffset),
        {"Blank " + RecordName(kind, e.RecordOffset), WithListing(RecordInputs("blank", kind, e.RecordOffset), listed)},
        [&](std::string& whyNot) {
            return inPlace(
                e.FileOffset, size, [&] { DeleteClip(f, search_.Lists[layout::Index(kind)], index, fs_); }, whyNot);
        });
    // Remembered only after runWrite returns, so a write that throws leaves the journal unchanged.
    journal_.remember(kind, e.RecordOffset, e.Backup, listed);
    return edit;
}

RecordEdit EditSession::restoreEntry(layout::CollisionKind kind, std::size_t index) {
    CollisionFile& f = openFile();
    const ResultEntry& e = entry(kind, index);
    switch (restoreSource(kind, index)) {
    case RestoreSource::Journal: return restoreFromJournal(kind, e.RecordOffset);
    case RestoreSource::Nothing:
        throw FormatError(std::string(layout::Info(kind).name) + " entry " + std::to_string(index + 1) +
                          " was already blank when it was listed, and no earlier copy of it is kept: there is "
                          "nothing to restore; nothing was written");
    case RestoreSource::SearchCopy: break;
    }
    // The search's copy is known here not to be blank, because restoreSource checked it.
    RecordEdit edit{RecordChange::RestoredFromSearch,    kind, e.RecordOffset, e.FileOffset, {},
                    entriesNaming(kind, e.RecordOffset), {}};
    edit.write = runWrite("restore " + RecordName(kind, e.RecordOffset) + " from the search's copy",
                          {"Restore " + RecordName(kind, e.RecordOffset) + " from the search's copy",
                           RecordInputs("restore", kind, e.RecordOffset, "search")},
                          [&](std::string& whyNot) {
                              return inPlace(
                                  e.FileOffset, std::int64_t{layout::Info(kind).recordSize},
                                  [&] { RestoreClip(f, search_.Lists[layout::Index(kind)], index, fs_); }, whyNot);
                          });
    return edit;
}

RecordEdit EditSession::restoreFromJournal(layout::CollisionKind kind, std::uint32_t recordOffset) {
    CollisionFile& f = openFile();
    const BlankedRecord* r = journal_.find(kind, recordOffset);
    // A copy is taken before the restore, so the loop below never reads through `r`. An absent
    // entry gives an empty vector, which no blanked copy is then replaced with.
    const std::vector<std::uint8_t> original = r ? r->Original : std::vector<std::uint8_t>{};
    RecordEdit edit{
        RecordChange::RestoredFromJournal, kind, recordOffset, std::int64_t{f.SectionStart(kind)} + recordOffset, {},
        entriesNaming(kind, recordOffset), {}};
    edit.write = runWrite("restore " + RecordName(kind, recordOffset) + " from the journal",
                          {"Restore " + RecordName(kind, recordOffset) + " from the journal",
                           RecordInputs("restore", kind, recordOffset, "journal")},
                          [&](std::string& whyNot) {
                              return inPlace(
                                  edit.fileOffset, std::int64_t{layout::Info(kind).recordSize},
                                  [&] { journal_.restore(f, kind, recordOffset, fs_); }, whyNot);
                          });
    // Copies that the search took of the blanked record now stand for the bytes that are back.
    for (ResultEntry& listed : search_.Lists[layout::Index(kind)].Entries)
        if (listed.RecordOffset == recordOffset && IsBlanked(kind, listed.Backup)) listed.Backup = original;
    return edit;
}

RecordEdit EditSession::restoreRecord(layout::CollisionKind kind, std::int64_t index,
                                      std::span<const std::uint8_t> saved) {
    CollisionFile& f = openFile();
    // A 64-bit product, so a large index cannot wrap before RestoreRecord's range check refuses
    // it.
    const std::int64_t recordOffset = index * layout::Info(kind).recordSize;
    RestoredRecord restored;
    const std::string name = std::string(layout::Info(kind).name) + " record " + std::to_string(index);
    WriteRecord write =
        runWrite("restore " + name, {"Restore " + name, RecordInputs("restore", kind, recordOffset, "given")},
                 [&](std::string& whyNot) -> std::optional<SpliceList> {
                     // RestoreRecord stores the new stamp in `f`, so the read below passes its
                     // stamp check against the file as written.
                     restored = RestoreRecord(f, kind, index, saved, fs_);
                     // The bytes before come from the restore's own check of the record.
                     const std::optional<std::vector<std::uint8_t>> after =
                         ReadStretch(f.FilePath, f.Stamp, restored.fileOffset, static_cast<std::int64_t>(saved.size()));
                     if (after) return SpliceList{{restored.fileOffset, restored.before, *after}};
                     whyNot = "the bytes it wrote could not be read back";
                     return std::nullopt;
                 });
    // Brought back by hand: the journal's bytes for it would now overwrite a live record.
    if (recordOffset <= UINT32_MAX) journal_.forget(kind, static_cast<std::uint32_t>(recordOffset));
    // Reached only when runWrite returns; a refused restore throws out of runWrite before this.
    return {RecordChange::RestoredGiven,
            kind,
            static_cast<std::uint32_t>(recordOffset),
            restored.fileOffset,
            std::move(restored.before),
            entriesNaming(kind, static_cast<std::uint32_t>(recordOffset)),
            std::move(write)};
}

SizeLimitEdit EditSession::setSizeLimit(std::string_view text) {
    CollisionFile& f = openFile();
    // `written` starts at 0 and is set by SaveSizeLimit inside the write.
    SizeLimitEdit edit{0, std::int64_t{f.DataOffset} + layout::kSizeLimit, {}};
    edit.write = runWrite("set the size limit",
                          {"Set the size limit to \"" + std::string(text) + "\"",
                           "{\"op\":\"set-size-limit\",\"text\":" + JsonString(text) + "}"},
                          [&](std::string& whyNot) {
                              return inPlace(
                                  edit.offset, 4, [&] { edit.written = SaveSizeLimit(f, text, fs_); }, whyNot);
                          });
    return edit;
}

InsertedCube EditSession::insertCube(const CubeInput& shape, std::string_view name, const InsertOptions& options) {
    const CollisionFile& f = openFile();
    InsertedCube cube;
    // The new cube takes the next object and Cube record numbers, the counts before the insert.
    cube.object = f.ObjectCount;
    cube.cubeRecord = f.CubeCount;
    cube.namePage = codePage_;
    CubeInput input = shape;
    // Encoding can throw before anything is written.
    input.name = EncodeName(name, codePage_);
    // The box is refused before the file is touched.
    ComputeCubeBox(input);
    // The inputs record the name as given, not its encoded bytes.
    const std::string inputs = "{\"op\":\"add-cube\",\"center\":[" + JsonNumber(shape.x) + "," + JsonNumber(shape.y) +
                               "," + JsonNumber(shape.z) + "],\"size\":[" + JsonNumber(shape.l) + "," +
                               JsonNumber(shape.h) + "," + JsonNumber(shape.b) + "],\"name\":" + JsonString(name) +
                               ",\"material\":" + std::to_string(shape.material) + "}";
    // Named once the cells are known.
    EditNote note{{}, inputs};
    cube.write = runWrite("insert cube " + std::string(name), note, [&](std::string&) {
        InsertOutcome outcome = InsertCube(f, input, fs_, options);
        cube.storedName = std::move(outcome.storedName);
        // A stored name of a different length means a character was appended, which the note shows
        // as a trailing "1".
        cube.appendedOne = cube.storedName.size() != input.name.size();
        cube.box = outcome.box;
        cube.cells = outcome.cells;
        cube.reference = outcome.reference;
        cube.replaced = std::move(outcome.replaced);
        auto inserted = std::make_unique<CollisionFile>(std::move(outcome.file));
        // A state without names keeps the page it was opened in.
        const bool names = options.state == NewState::Whole && options_.names == NameUse::Kept;
        const CodePageChoice page = names ? ChooseCodePage(inserted->ObjectNames, options_.codePage, DefaultCodePage())
                                          : codePage_;
        // take clears the last search and checks the journal against the inserted file.
        cube.opened = take(std::move(inserted), page);
        const std::size_t cells = cube.cells.size();
        // Example: a name "Crate" with one appended and 1234 cells gives Create cube "Crate1" in
        // 1,234 cells. This works because runWrite reads `note.what` only after this lambda
        // returns.
        note.what = "Create cube " + JsonString(std::string(name) + (cube.appendedOne ? "1" : "")) + " in " +
                    GroupedCount(static_cast<long long>(cells)) + (cells == 1 ? " cell" : " cells");
        return std::optional<RecordedChange>(std::move(outcome.record));
    });
    return cube;
}

void EditSession::writeSplicedEdit(const std::string& what, const SplicePlan& plan, CubeRecordEdit& edit) {
    CollisionFile& f = openFile();
    {
        // The mapping exists only while planning, and the stamp check comes first, so a file
        // changed on disk is refused before any plan is made.
        MappedFile mapped(f.FilePath, fs_);
        RequireUnchanged(mapped.stamp(), f.Stamp, f.FilePath);
        // Parsed from the bytes themselves: the open state may hold no cell tables.
        ReadMapped(mapped, [&] {
            edit.splices = plan(ParseCollisionFile(mapped.bytes(), ParseDepth::Checked), mapped.bytes());
        });
    }
    // Writes the planned splices over the file as it was stamped, and keeps the new stamp.
    f.Stamp = WriteSplices(f.FilePath, f.Stamp, edit.splices, fs_);
    // From here the edit is in the file: a failure must not read as a refusal.
    try {
        edit.opened = open(std::string(path_), OpenOptions(options_));
    } catch (const std::exception& e) {
        throw FileError(what + " in " + f.FilePath + ", but the file could not be read again (" + e.what() +
                        "). Open the file again.");
    }
}

CubeRecordEdit EditSession::changeCube(std::int32_t record, const CubeInput& shape) {
    CubeRecordEdit edit;
    edit.cubeRecord = record;
    edit.material = shape.material;
    const std::string name = "Cube record " + std::to_string(record);
    const std::string inputs = "{\"op\":\"set-cube\",\"record\":" + std::to_string(record) + ",\"center\":[" +
                               JsonNumber(shape.x) + "," + JsonNumber(shape.y) + "," + JsonNumber(shape.z) +
                               "],\"size\":[" + JsonNumber(shape.l) + "," + JsonNumber(shape.h) + "," +
                               JsonNumber(shape.b) + "],\"material\":" + std::to_string(shape.material) + "}";
    // A copy of the splices goes to the history, and `edit` keeps its own for the view.
    edit.write = runWrite("change " + name, {"Change " + name, inputs}, [&](std::string&) {
        writeSplicedEdit(
            name + " was changed",
            [&](const CollisionFile& cells, std::span<const std::uint8_t> bytes) {
                CubeChange change = PlanCubeChange(cells, bytes, record, shape);
                edit.box = change.box;
                edit.footprint = std::move(change.footprint);
                edit.left = std::move(change.left);
                edit.entered = std::move(change.entered);
                return std::move(change.splices);
            },
            edit);
        return std::optional<SpliceList>(edit.splices);
    });
    return edit;
}

CubeRecordEdit EditSession::removeCube(std::int32_t record) {
    CubeRecordEdit edit;
    edit.cubeRecord = record;
    const std::string name = "Cube record " + std::to_string(record);
    const std::string inputs = "{\"op\":\"remove-cube\",\"record\":" + std::to_string(record) + "}";
    edit.write = runWrite("remove " + name, {"Remove " + name, inputs}, [&](std::string&) {
        writeSplicedEdit(
            name + " was removed",
            [&](const CollisionFile& cells, std::span<const std::uint8_t> bytes) {
                CubeRemoval removal = PlanCubeRemoval(cells, bytes, record);
                // A removal has no new box, so only the cells left are reported.
                edit.left = std::move(removal.cells);
                return std::move(removal.splices);
            },
            edit);
        return std::optional<SpliceList>(edit.splices);
    });
    return edit;
}

AppliedBatch EditSession::applyBatch(std::vector<BatchEdit> edits, const EditNote& note) {
    CollisionFile& f = openFile();
    AppliedBatch applied;
    applied.namePage = codePage_;
    // Add-cube names are encoded before any file access. Converter errors pass through unchanged,
    // and other text errors become refusals led by the edit's `where`.
    for (BatchEdit& edit : edits) {
        if (edit.op != BatchOp::AddCube) continue;
        try {
            edit.shape.name = EncodeName(edit.shape.name, codePage_);
        } catch (const ConverterError&) {
            throw;
        } catch (const TextError& e) {
            throw FormatError(e.kind(), edit.where + ": name: " + e.what());
        }
    }
    {
        MappedFile mapped(f.FilePath, fs_);
        RequireUnchanged(mapped.stamp(), f.Stamp, f.FilePath);
        // The plan is made against the mapped bytes after the stamp check, and the mapping's scope
        // ends before the write.
        ReadMapped(mapped, [&] { applied.plan = PlanEditBatch(f, mapped.bytes(), edits); });
    }
    applied.write = runWrite("apply " + std::to_string(edits.size()) + " edits", note, [&](std::string& whyNot) {
        f.Stamp = WriteSplices(f.FilePath, f.Stamp, applied.plan.splices, fs_);
        // From here the edits are in the file: a failure must not read as a refusal.
        try {
            OpenOptions options = options_;
            // Loaded again at Summary depth, whatever depth the file was opened with.
            options.depth = ParseDepth::Summary;
            applied.opened = open(std::string(path_), options);
        } catch (const std::exception& e) {
            throw FileError("the edits were written to " + f.FilePath + ", but the file could not be read again (" +
                            e.what() + "). Open the file again.");
        }
        // Counted before the splices are moved out at the end.
        applied.splices = applied.plan.splices.size();
        std::size_t size = 0;
        // A fixed amount per splice plus both byte runs. This estimates what the history entry
        // would hold.
        for (const ByteSplice& s : applied.plan.splices) size += 16 + s.removed.size() + s.inserted.size();
        // Over the limit, the edits stay written but no entry is kept. The sizes are shown in
        // whole MB, rounded down by the shift of 20.
        if (size > kHistoryBytes) {
            whyNot = "its change (" + GroupedCount(static_cast<long long>(size >> 20)) +
                     " MB) is larger than a file's edit history keeps (" + std::to_string(kHistoryBytes >> 20) + " MB)";
            return std::optional<SpliceList>();
        }
        // Moved, not copied: they can hold the whole name table twice.
        return std::optional<SpliceList>(std::move(applied.plan.splices));
    });
    return applied;
}

} // namespace velkar
