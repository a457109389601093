#pragma once
// klztool's commands. Each reads its arguments as typed, refuses bad input
// before it touches a file, writes its report to `out` (warnings to `err`)
// and returns the exit code. The read-only commands take several files: a
// file that fails is reported on `err` (and in JSON as {"error": ...}) and
// the others go on; their exit code is the worst of the files. For the
// commands with one file, FormatError and FileError pass to the caller,
// which reports them; nothing is written to the file then. A writing
// command returns kExitOk only once its change is written.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace velkar::cli {

// Exit codes.
inline constexpr int kExitOk = 0;       // success, or a clean check
inline constexpr int kExitRefused = 1;  // cannot read, damaged, refused input, failed output
inline constexpr int kExitUsage = 2;    // the command line cannot be run as written
inline constexpr int kExitProblems = 3; // check found problems in a file it could read
// A writing command wrote its change, but its report could not be printed.
inline constexpr int kExitUnreported = 4;

struct InfoOptions {
    std::vector<std::string> files;
    std::optional<std::string> codePage;
    bool json = false;
};
int RunInfo(const InfoOptions& options, std::ostream& out, std::ostream& err);

struct NamesOptions {
    std::vector<std::string> files;
    std::optional<std::string> codePage;
    bool json = false;
    bool nul = false; // -0: names end in NUL, unescaped
};
int RunNames(const NamesOptions& options, std::ostream& out, std::ostream& err);

struct FindOptions {
    std::vector<std::string> arguments; // FILE... X Z
    bool json = false;
};
int RunFind(const FindOptions& options, std::ostream& out, std::ostream& err);

struct CheckOptions {
    std::vector<std::string> files;
    bool json = false;
};
int RunCheck(const CheckOptions& options, std::ostream& out, std::ostream& err);

struct DeleteOptions {
    std::string file;
    std::string x, z;
    std::string kind;
    std::string entry;
    bool json = false;
};
// Sets `undo` to the line that undoes the change ("undo: klztool restore
// ..."), which the text report ends with, once the record is blanked.
int RunDelete(const DeleteOptions& options, std::ostream& out, std::ostream& err, std::string& undo);

struct RestoreOptions {
    std::string file;
    std::string kind;
    std::string index;
    std::string hex;
    bool json = false;
};
int RunRestore(const RestoreOptions& options, std::ostream& out, std::ostream& err);

struct AddCubeOptions {
    std::string file;
    std::string center, size, name, material;
    std::optional<std::string> codePage;
    bool json = false;
    bool cells = false; // list the footprint cells in the text too
    // A footprint that reaches the grid's far edge: refused unless one of these
    // says to enter the cube into no cell or into the cells it does cover.
    bool noCells = false;
    bool clipToGrid = false;
};
int RunAddCube(const AddCubeOptions& options, std::ostream& out, std::ostream& err);

struct SetCubeOptions {
    std::string file;
    std::string record;
    std::string center, size, material;
    bool json = false;
    bool cells = false; // list the footprint cells in the text too
};
int RunSetCube(const SetCubeOptions& options, std::ostream& out);

struct RemoveCubeOptions {
    std::string file;
    std::string record;
    bool json = false;
};
int RunRemoveCube(const RemoveCubeOptions& options, std::ostream& out);

struct ApplyOptions {
    std::string file;
    std::string edits; // the EDITS file, or - for standard input
    std::optional<std::string> codePage;
    bool json = false;
};
int RunApply(const ApplyOptions& options, std::ostream& out, std::ostream& err);

struct SizeLimitOptions {
    std::string file;
    std::string text;
    bool json = false;
};
int RunSetSizeLimit(const SizeLimitOptions& options, std::ostream& out, std::ostream& err);

struct HistoryOptions {
    std::string file;
    bool json = false;
};
int RunHistory(const HistoryOptions& options, std::ostream& out, std::ostream& err);

struct HistoryMoveOptions {
    std::string file;
    std::string steps = "1";
    bool json = false;
};
int RunUndo(const HistoryMoveOptions& options, std::ostream& out, std::ostream& err);
int RunRedo(const HistoryMoveOptions& options, std::ostream& out, std::ostream& err);

struct SampleOptions {
    std::string file;
    std::string cells = "16,16";
    std::string objects = "200";
    std::string seed = "1";
    bool force = false;
    bool json = false;
};
int RunSample(const SampleOptions& options, std::ostream& out);

struct MaterialsOptions {
    bool json = false;
};
int RunMaterials(const MaterialsOptions& options, std::ostream& out);

} // namespace velkar::cli
