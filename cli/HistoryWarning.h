#pragma once
#include <optional>
#include <ostream>
#include <string>

namespace velkar::cli {

// Writes "klztool: warning: `warning`" to `err` when there is a warning
// about a file's edit history: an edit that could not be recorded, or a
// stored history that was ignored.
void WarnAboutHistory(const std::optional<std::string>& warning, std::ostream& err);

} // namespace velkar::cli
