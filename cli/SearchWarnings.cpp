/*
 * Turns what a search left unlisted into warning lines on err. It writes one line for each result
 * list whose LeftOut is above zero, then one line when references point past the end of the file.
 * The cell is dereferenced only when a line is written, so a result with nothing left out never
 * reads it.
 */
#include "cli/SearchWarnings.h"

namespace velkar::cli {

void WarnAboutOmissions(const SearchResult& result, std::ostream& err) {
    for (const ResultList& list : result.Lists)
        if (list.LeftOut > 0)
            err << "klztool: warning: cell " << *result.Cell << " holds " << list.LeftOut << " more "
                << layout::Info(list.Kind).name << " reference(s) than the list's "
                << layout::Info(list.Kind).listCapacity << " entries; they are not listed\n";
    if (result.PastEnd > 0)
        err << "klztool: warning: cell " << *result.Cell << " holds " << result.PastEnd
            << " reference(s) to records past the end of the file; they are not listed\n";
}

} // namespace velkar::cli
