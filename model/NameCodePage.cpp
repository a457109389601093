/*
 * Adapts the name list to NameSource: its size, each name's VisibleName, and the bytes the list
 * covers.
 */
#include "model/NameCodePage.h"

namespace velkar {

CodePageChoice ChooseCodePage(const ObjectNameList& names, std::string_view requested, const std::string& localePage) {
    // The lambda holds names by reference, so it is used only within this call.
    return ChooseCodePage(NameSource{names.size(), [&names](std::size_t i) { return VisibleName(names[i]); },
                                     names.coveredBytes()},
                          requested, localePage);
}

} // namespace velkar
