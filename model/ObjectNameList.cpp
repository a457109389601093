/*
 * Cuts a name window before its first NUL, the lowest set NUL bit; without one, it keeps the whole
 * window.
 */
#include "model/ObjectNameList.h"

#include <bit>
#include <string_view>

namespace velkar {

std::string_view VisibleName(ObjectName name) {
    const std::uint32_t nuls = ScanNameWindow(name).nuls;
    return {reinterpret_cast<const char*>(name.data()),
            nuls ? static_cast<std::size_t>(std::countr_zero(nuls)) : name.size()};
}

} // namespace velkar
