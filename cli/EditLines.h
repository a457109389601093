#pragma once
// The EDITS of klztool apply: JSON Lines, one edit a line.
#include <cstdint>
#include <string>
#include <vector>

#include "session/EditBatch.h"

namespace velkar::cli {

// The most EDITS may hold, in bytes.
inline constexpr std::int64_t kMaxEditsBytes = std::int64_t{64} << 20;

// The edits of the EDITS file at `path` ("-": standard input), one JSON
// object a line (blank lines skipped): "op" names the command (add-cube,
// set-cube, remove-cube, delete, restore, set-size-limit) and the other keys
// are its inputs under their option names, numbers as JSON numbers, each
// read as its command reads the typed value. Each edit's `where` is "EDITS
// line N". Throws UsageError ("EDITS line 7: ...") for a line that is not a
// JSON object, an unknown op or key, a key given twice, a missing input or a
// value of the wrong type or out of range; FileError when EDITS cannot be
// read or holds more than kMaxEditsBytes.
std::vector<BatchEdit> ReadEditLines(const std::string& path);

} // namespace velkar::cli
