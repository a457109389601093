#include "session/EditSession.h"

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
#include "storage/SplicedWrite.h"
#include "text/CodePage.h"

namespace velkar {
namespace {

// The record for people, as the journal names it: "Cube record 3".
std::string RecordName(layout::CollisionKind kind, std::uint32_t recordOffset) {
    return BlankedRecord{kind, recordOffset, {}}.Name();
}

} // namespace

EditSession::EditSession(FileSystem& fs) : fs_(fs) {}

EditSession::~EditSession() = default;

OpenedFile EditSession::open(const std::string& path, const OpenOptions& options) {
    // Read whole before anything changes, so that a refused file leaves the open one current.
    std::unique_ptr<CollisionFile> loaded;
    CodePageChoice page;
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
    if (!file_) return false;
    try {
        return CurrentStamp(file_->FilePath, fs_) == file_->Stamp;
    } catch (const FileError&) {
        return false;
    }
}

const CodePageChoice& EditSession::chooseCodePage(std::string_view request) {
    options_.codePage = std::string(request);
    if (file_) codePage_ = ChooseCodePage(file_->ObjectNames, request, DefaultCodePage());
    return codePage_;
}

OpenedFile EditSession::take(std::unique_ptr<CollisionFile> loaded, const CodePageChoice& page) {
    OpenedFile opened;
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
    if (journal_.filePath() != file_->FilePath) {
        journal_.startFile(file_->FilePath);
        follow.startedOver = true;
        return follow;
    }
    try {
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

WriteRecord EditSession::runWrite(std::string description, const std::function<void()>& write) {
    WriteRecord record{std::move(description), openFile().Stamp, {}};
    write();
    record.after = openFile().Stamp;
    return record;
}

const SearchResult& EditSession::find(float x, float z) {
    const CollisionFile& f = openFile();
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
    const ResultList& list = search_.Lists[layout::Index(kind)];
    if (index >= list.Entries.size())
        throw FormatError("the last search lists no " + std::string(layout::Info(kind).name) + " entry " +
                          std::to_string(index + 1) + "; nothing was written");
    return list.Entries[index];
}

std::vector<std::size_t> EditSession::entriesNaming(layout::CollisionKind kind, std::uint32_t recordOffset) const {
    std::vector<std::size_t> entries;
    const std::vector<ResultEntry>& listed = search_.Lists[layout::Index(kind)].Entries;
    for (std::size_t i = 0; i < listed.size(); ++i)
        if (listed[i].RecordOffset == recordOffset) entries.push_back(i);
    return entries;
}

bool EditSession::journalCanRestore(layout::CollisionKind kind, std::size_t index) const {
    const ResultEntry& e = entry(kind, index);
    const BlankedRecord* r = journal_.find(kind, e.RecordOffset);
    return r && !RestoreRefusal(kind, e.Backup, r->Original);
}

RestoreSource EditSession::restoreSource(layout::CollisionKind kind, std::size_t index) const {
    const ResultEntry& e = entry(kind, index);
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
    edit.write = runWrite("blank " + RecordName(kind, e.RecordOffset),
                          [&] { DeleteClip(f, search_.Lists[layout::Index(kind)], index, fs_); });
    journal_.remember(kind, e.RecordOffset, e.Backup);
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
    RecordEdit edit{RecordChange::RestoredFromSearch,    kind, e.RecordOffset, e.FileOffset, {},
                    entriesNaming(kind, e.RecordOffset), {}};
    edit.write = runWrite("restore " + RecordName(kind, e.RecordOffset) + " from the search's copy",
                          [&] { RestoreClip(f, search_.Lists[layout::Index(kind)], index, fs_); });
    return edit;
}

RecordEdit EditSession::restoreFromJournal(layout::CollisionKind kind, std::uint32_t recordOffset) {
    CollisionFile& f = openFile();
    const BlankedRecord* r = journal_.find(kind, recordOffset);
    const std::vector<std::uint8_t> original = r ? r->Original : std::vector<std::uint8_t>{};
    RecordEdit edit{
        RecordChange::RestoredFromJournal, kind, recordOffset, std::int64_t{f.SectionStart(kind)} + recordOffset, {},
        entriesNaming(kind, recordOffset), {}};
    edit.write = runWrite("restore " + RecordName(kind, recordOffset) + " from the journal",
                          [&] { journal_.restore(f, kind, recordOffset, fs_); });
    // Copies that the search took of the blanked record now stand for the bytes that are back.
    for (ResultEntry& listed : search_.Lists[layout::Index(kind)].Entries)
        if (listed.RecordOffset == recordOffset && IsBlanked(kind, listed.Backup)) listed.Backup = original;
    return edit;
}

RecordEdit EditSession::restoreRecord(layout::CollisionKind kind, std::int64_t index,
                                      std::span<const std::uint8_t> saved) {
    CollisionFile& f = openFile();
    const std::int64_t recordOffset = index * layout::Info(kind).recordSize;
    RestoredRecord restored;
    WriteRecord write = runWrite("restore " + std::string(layout::Info(kind).name) + " record " + std::to_string(index),
                                 [&] { restored = RestoreRecord(f, kind, index, saved, fs_); });
    // Brought back by hand: the journal's bytes for it would now overwrite a live record.
    if (recordOffset <= UINT32_MAX) journal_.forget(kind, static_cast<std::uint32_t>(recordOffset));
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
    SizeLimitEdit edit{0, std::int64_t{f.DataOffset} + layout::kSizeLimit, {}};
    edit.write = runWrite("set the size limit", [&] { edit.written = SaveSizeLimit(f, text, fs_); });
    return edit;
}

InsertedCube EditSession::insertCube(const CubeInput& shape, std::string_view name, const InsertOptions& options) {
    const CollisionFile& f = openFile();
    InsertedCube cube;
    cube.object = f.ObjectCount;
    cube.cubeRecord = f.CubeCount;
    cube.namePage = codePage_;
    CubeInput input = shape;
    input.name = EncodeName(name, codePage_);
    // The box is refused before the file is touched.
    ComputeCubeBox(input);
    cube.write = runWrite("insert cube " + std::string(name), [&] {
        InsertOutcome outcome = InsertCube(f, input, fs_, options);
        cube.storedName = std::move(outcome.storedName);
        cube.appendedOne = cube.storedName.size() != input.name.size();
        cube.box = outcome.box;
        cube.cells = std::move(outcome.cells);
        cube.reference = outcome.reference;
        cube.replaced = std::move(outcome.replaced);
        auto inserted = std::make_unique<CollisionFile>(std::move(outcome.file));
        // A state without names keeps the page it was opened in.
        const bool names = options.state == NewState::Whole && options_.names == NameUse::Kept;
        const CodePageChoice page = names ? ChooseCodePage(inserted->ObjectNames, options_.codePage, DefaultCodePage())
                                          : codePage_;
        cube.opened = take(std::move(inserted), page);
    });
    return cube;
}

void EditSession::writeSplicedEdit(const std::string& what, const SplicePlan& plan, CubeRecordEdit& edit) {
    CollisionFile& f = openFile();
    {
        MappedFile mapped(f.FilePath, fs_);
        RequireUnchanged(mapped.stamp(), f.Stamp, f.FilePath);
        // Parsed from the bytes themselves: the open state may hold no cell tables.
        ReadMapped(mapped,
                   [&] { edit.splices = plan(ParseCollisionFile(mapped.bytes(), ParseDepth::Cells), mapped.bytes()); });
    }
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
    edit.write = runWrite("change " + name, [&] {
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
    });
    return edit;
}

CubeRecordEdit EditSession::removeCube(std::int32_t record) {
    CubeRecordEdit edit;
    edit.cubeRecord = record;
    const std::string name = "Cube record " + std::to_string(record);
    edit.write = runWrite("remove " + name, [&] {
        writeSplicedEdit(
            name + " was removed",
            [&](const CollisionFile& cells, std::span<const std::uint8_t> bytes) {
                CubeRemoval removal = PlanCubeRemoval(cells, bytes, record);
                edit.left = std::move(removal.cells);
                return std::move(removal.splices);
            },
            edit);
    });
    return edit;
}

} // namespace velkar
