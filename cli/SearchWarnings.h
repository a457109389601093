#pragma once
#include <ostream>

#include "search/CollisionSearch.h"

namespace velkar::cli {

// Writes a "klztool: warning: ..." line to `err` for references that the
// search left out beyond a list's capacity or whose record lies past the
// end of the file; nothing when it left none out.
void WarnAboutOmissions(const SearchResult& result, std::ostream& err);

} // namespace velkar::cli
