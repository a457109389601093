#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "insert/CubeInsertion.h"
#include "model/CollisionFile.h"
#include "search/BlankedRecordJournal.h"
#include "search/CollisionSearch.h"
#include "search/RecordRestore.h"
#include "session/AppliedBatch.h"
#include "session/CubeRecordEdit.h"
#include "session/EditNote.h"
#include "session/FileHistory.h"
#include "session/HistoryChange.h"
#include "session/InsertedCube.h"
#include "session/OpenOptions.h"
#include "session/OpenedFile.h"
#include "session/RecordEdit.h"
#include "session/SizeLimitEdit.h"
#include "session/WriteRecord.h"
#include "storage/FileSystem.h"
#include "text/CodePageChoice.h"

namespace velkar {

// Where the last search looked.
struct SearchPoint {
    float x = 0, z = 0;
};

// Where "restore" on an entry of the last search takes the record's bytes from.
enum class RestoreSource {
    Journal,    // the bytes kept when this session blanked it
    SearchCopy, // the copy that the search read
    Nothing,    // the copy was blank already and the journal holds none
};

// What one open collision file means to a view: the loaded state and its
// stamp, the code page its names are read and written in, the last search,
// the journal of the records blanked in it, and every command that reads or
// writes it. A command's result is a value; a refusal or a failure is thrown
// (FormatError, FileError, TextError), and leaves the session and the file as
// they were, unless its comment says otherwise.
class EditSession {
public:
    // Every file operation goes through `fs`, which must outlive the session.
    explicit EditSession(FileSystem& fs = SystemFileSystem());
    ~EditSession();

    // Reads the file at `path` as `options` say and makes it the open file,
    // choosing its code page; the last search is reset and the journal
    // follows (kept for the same path, started over for another). Throws
    // FileError or FormatError (TextError for a name the page cannot read)
    // and then changes nothing.
    OpenedFile open(const std::string& path, const OpenOptions& options = {});
    // Opens the open file's path again with the options of its open. Throws
    // as open, and std::logic_error when no file is open.
    OpenedFile reload();

    bool isOpen() const { return file_ != nullptr; }
    // The open file's state; null before the first successful open.
    const CollisionFile* file() const { return file_.get(); }
    // The path given to open; empty before the first.
    const std::string& path() const { return path_; }
    FileSystem& fileSystem() const { return fs_; }
    // True when the file on disk is still the one the state describes (the
    // session's own writes keep it so); false when it changed or cannot be read.
    bool unchangedOnDisk() const;

    // The page that the open file's names are shown and written in, and where
    // it came from; meaningless before the first open.
    const CodePageChoice& codePage() const { return codePage_; }
    // Chooses the page for the open file again from `request` ("auto" or a
    // page's name), which later opens use too; returns the choice.
    const CodePageChoice& chooseCodePage(std::string_view request);

    // Searches the open file at (x, z) and keeps the result as the last
    // search. Throws FileError, with the last search reset, when the file
    // changed on disk or cannot be read; std::logic_error when none is open.
    const SearchResult& find(float x, float z);
    // Forgets the last search: every path that empties a view of it calls this.
    void resetSearch();
    // True after a search ran, until the next reset.
    bool searched() const { return point_.has_value(); }
    // Where the last search looked; nothing when none ran since the last reset.
    const std::optional<SearchPoint>& searchPoint() const { return point_; }
    // The last search's result; empty lists when none ran since the last reset.
    const SearchResult& searchResult() const { return search_; }
    // The cell of the last search; nothing before one, after a reset, or when
    // the point lay in no cell.
    std::optional<std::int32_t> lastSearchCell() const;

    // The records blanked in the open file during this session, with their old bytes.
    const BlankedRecordJournal& journal() const { return journal_; }
    // True when entry `index` of the last search's `kind` list names a record
    // that the search read blank and that the journal can bring back.
    bool journalCanRestore(layout::CollisionKind kind, std::size_t index) const;
    // Where restoreEntry would take entry `index`'s bytes from.
    RestoreSource restoreSource(layout::CollisionKind kind, std::size_t index) const;

    // Blanks the record of entry `index` (0-based) of the last search's `kind`
    // list and notes its old bytes in the journal. Throws as DeleteClip, and
    // FormatError when there is no such entry.
    RecordEdit blank(layout::CollisionKind kind, std::size_t index);
    // Writes entry `index`'s record back from restoreSource(). Throws
    // FormatError, writing nothing, when that is Nothing or there is no such
    // entry; as restoreFromJournal or RestoreClip otherwise.
    RecordEdit restoreEntry(layout::CollisionKind kind, std::size_t index);
    // Writes back the journal's bytes of the record of `kind` at `recordOffset`
    // and forgets them; the last search's copies of the blanked record stand for
    // the bytes that are back. Throws as BlankedRecordJournal::restore.
    RecordEdit restoreFromJournal(layout::CollisionKind kind, std::uint32_t recordOffset);
    // Writes `saved` over record `index` of `kind`'s section (RestoreRecord).
    RecordEdit restoreRecord(layout::CollisionKind kind, std::int64_t index, std::span<const std::uint8_t> saved);
    // Writes the size limit that `text` reads as (SaveSizeLimit).
    SizeLimitEdit setSizeLimit(std::string_view text);
    // Inserts the cube of `shape` (its name is not read) named `name`, typed
    // in UTF-8 and written in the code page in use; the new state becomes the
    // open file, its code page is chosen again when it keeps its names, and
    // the last search is reset. Throws TextError (ConverterError when the
    // page's converter is missing) when the page cannot hold the name,
    // FormatError for a box beyond the float range, and as InsertCube.
    InsertedCube insertCube(const CubeInput& shape, std::string_view name, const InsertOptions& options = {});
    // Gives Cube record `record` the box and material of `shape` (its name is
    // not read) and moves its cell references (PlanCubeChange), then reads the
    // file again as it was opened; the last search is reset. Throws as
    // PlanCubeChange and WriteSplices, writing nothing, and FileError when the
    // file changed on disk since it was read or cannot be read again.
    CubeRecordEdit changeCube(std::int32_t record, const CubeInput& shape);
    // Takes Cube record `record` out of every cell and blanks it
    // (PlanCubeRemoval), then reads the file again as changeCube does. Throws
    // as PlanCubeRemoval and as changeCube.
    CubeRecordEdit removeCube(std::int32_t record);
    // Makes `edits` one after another (PlanEditBatch; an add-cube's name is
    // typed in UTF-8 and written in the code page in use) and writes them in
    // one pass (WriteSplices: in place when the file keeps its length), kept
    // as one edit of the history as `note` says (the plan's splices go to
    // it and are left empty); then reads the file again,
    // to Summary depth, with the other options it was opened with. The open
    // state must hold the name offsets and cell tables. Throws as
    // PlanEditBatch (TextError for a name as a FormatError led by the
    // edit's `where`) and WriteSplices, writing nothing, and FileError when
    // the file changed on disk since it was read or cannot be read again.
    AppliedBatch applyBatch(std::vector<BatchEdit> edits, const EditNote& note);

    // The open file's edit history, as stored; `warning` says why a stored
    // history was ignored. Throws std::logic_error when no file is open.
    EditHistory history(std::optional<std::string>& warning) const;
    // Whether Undo (`redo` false) or Redo can go ahead on the file as it is
    // on disk now: the edit it would take back or make again, or why not.
    // The offer points into `history`.
    HistoryOffer nextMove(const EditHistory& history, bool redo) const;
    // Undoes the last `steps` edits of the open file's history (UndoEdits),
    // then opens the file again. Throws as UndoEdits, having written
    // nothing, or as reload after the undo was written.
    HistoryChange undo(std::size_t steps = 1);
    // Makes the next `steps` undone edits again (RedoEdits), then opens the
    // file again. Throws as undo.
    HistoryChange redo(std::size_t steps = 1);

private:
    // What a write changed, as its history keeps it: splices, or a cube
    // insertion's record. Made implicitly from either, so that each write
    // returns what it has.
    struct RecordedChange {
        RecordedChange(SpliceList s) : splices(std::move(s)) {}
        RecordedChange(InsertionRecord r) : insertion(std::move(r)) {}
        SpliceList splices;
        std::optional<InsertionRecord> insertion;
    };
    // The change a write made, or why it cannot tell.
    using Change = std::function<std::optional<RecordedChange>(std::string& whyNot)>;
    // Every write starts and ends here: `write` changes the file on disk and
    // the state with it, and gives back the change, which goes into the
    // file's history as `note` says. Returns the write's description and the
    // stamps around it.
    WriteRecord runWrite(std::string description, const EditNote& note, const Change& write);
    // Runs `write`, which writes [offset, offset + length) of the open file
    // in place, and gives back that stretch before and after it.
    std::optional<SpliceList> inPlace(std::int64_t offset, std::int64_t length, const std::function<void()>& write,
                                      std::string& whyNot);
    HistoryChange afterMove(HistoryMove move);
    // Makes `loaded` the open file, chosen in `page`; returns the state it replaced.
    OpenedFile take(std::unique_ptr<CollisionFile> loaded, const CodePageChoice& page);
    JournalFollow followJournal();
    // Writes the splices that `plan` makes of the file (parsed with its cell
    // tables from a mapping of the bytes the state was read from) into
    // `edit`, and reads the file again; `what` names the edit in a failure
    // after the write.
    using SplicePlan = std::function<SpliceList(const CollisionFile&, std::span<const std::uint8_t>)>;
    void writeSplicedEdit(const std::string& what, const SplicePlan& plan, CubeRecordEdit& edit);
    CollisionFile& openFile() const;
    const ResultEntry& entry(layout::CollisionKind kind, std::size_t index) const;
    std::vector<std::size_t> entriesNaming(layout::CollisionKind kind, std::uint32_t recordOffset) const;

    FileSystem& fs_;
    std::unique_ptr<CollisionFile> file_;
    std::string path_;
    OpenOptions options_;
    CodePageChoice codePage_;
    SearchResult search_;
    std::optional<SearchPoint> point_;
    BlankedRecordJournal journal_;
};

} // namespace velkar
