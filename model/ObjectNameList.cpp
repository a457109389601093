#include "model/ObjectNameList.h"

#include <cstring>
#include <string_view>

namespace velkar {

std::string_view VisibleName(ObjectName name) {
    const auto* data = reinterpret_cast<const char*>(name.data());
    const void* nul = std::memchr(data, 0, name.size());
    return {data, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - data) : name.size()};
}

} // namespace velkar
