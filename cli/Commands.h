#pragma once
// klztool's commands. Each reads its arguments as typed, refuses bad input
// before it touches the file, writes its report to `out` (warnings to
// `err`) and returns the exit code. FormatError and FileError pass to the
// caller, which reports them; nothing is written to the file then.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace velkar::cli {

struct InfoOptions {
    std::string file;
    bool json = false;
};
int RunInfo(const InfoOptions& options, std::ostream& out);

struct NamesOptions {
    std::string file;
    std::optional<std::string> codePage;
};
int RunNames(const NamesOptions& options, std::ostream& out);

struct FindOptions {
    std::string file;
    std::string x, z;
    bool json = false;
};
int RunFind(const FindOptions& options, std::ostream& out, std::ostream& err);

struct DeleteOptions {
    std::string file;
    std::string x, z;
    std::string kind;
    std::string entry;
};
int RunDelete(const DeleteOptions& options, std::ostream& out, std::ostream& err);

struct AddCubeOptions {
    std::string file;
    std::string center, size, name, material;
    std::optional<std::string> codePage;
};
int RunAddCube(const AddCubeOptions& options, std::ostream& out);

struct SizeLimitOptions {
    std::string file;
    std::string text;
};
int RunSetSizeLimit(const SizeLimitOptions& options, std::ostream& out);

struct CheckOptions {
    std::string file;
    bool json = false;
};
int RunCheck(const CheckOptions& options, std::ostream& out);

struct SampleOptions {
    std::string file;
    std::string cells = "16,16";
    std::string objects = "200";
    std::string seed = "1";
    bool force = false;
};
int RunSample(const SampleOptions& options, std::ostream& out);

} // namespace velkar::cli
