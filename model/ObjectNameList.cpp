#include "model/ObjectNameList.h"

#include <algorithm>
#include <string_view>

namespace velkar {

std::string_view VisibleName(ObjectName name) {
    auto end = std::find(name.begin(), name.end(), std::uint8_t{0});
    return {reinterpret_cast<const char*>(name.data()), static_cast<std::size_t>(end - name.begin())};
}

} // namespace velkar
