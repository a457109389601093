/*
 * Prints a history warning on the error stream, escaped to one line with klztool's prefix.
 */
#include "cli/HistoryWarning.h"

#include "cli/Output.h"

namespace velkar::cli {

void WarnAboutHistory(const std::optional<std::string>& warning, std::ostream& err) {
    if (warning) err << "klztool: warning: " << EscapeControls(*warning) << '\n';
}

} // namespace velkar::cli
