#pragma once
// The code page of a collision file's names, chosen from the names themselves.
#include <string>
#include <string_view>

#include "model/ObjectNameList.h"
#include "text/CodePageChoice.h"

namespace velkar {

// ChooseCodePage over a file's name list: the names are read as they show
// (VisibleName), and a file whose name bytes hold nothing above 0x7F is told
// from those bytes alone. Never fails.
CodePageChoice ChooseCodePage(const ObjectNameList& names, std::string_view requested, const std::string& localePage);

} // namespace velkar
