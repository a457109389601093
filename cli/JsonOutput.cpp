#include "cli/JsonOutput.h"

#include <charconv>
#include <cmath>

namespace velkar::cli {
namespace {

// A finite float travels through nlohmann as a string with this prefix; the
// control characters come out escaped, so no text from a file can look like it.
constexpr std::string_view kFloatMark = "\x01\x02" "float:";
constexpr std::string_view kDumpedMark = "\"\\u0001\\u0002float:";

} // namespace

std::string FloatText(float value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

Json JsonFloat(float value) {
    if (!std::isfinite(value)) return FloatText(value);
    return std::string(kFloatMark) + FloatText(value);
}

std::string PlainText(const Json& value) {
    if (!value.is_string()) return value.dump();
    const auto& s = value.get_ref<const std::string&>();
    if (s.rfind(kFloatMark, 0) == 0) return s.substr(kFloatMark.size());
    return s;
}

std::string DumpJson(const Json& json) {
    const std::string dumped = json.dump(2, ' ', false, Json::error_handler_t::replace);
    std::string out;
    out.reserve(dumped.size() + 1);
    std::size_t at = 0;
    for (;;) {
        const std::size_t mark = dumped.find(kDumpedMark, at);
        if (mark == std::string::npos) break;
        const std::size_t start = mark + kDumpedMark.size();
        const std::size_t end = dumped.find('"', start);
        out.append(dumped, at, mark - at);
        out.append(dumped, start, end - start);
        at = end + 1;
    }
    out.append(dumped, at, std::string::npos);
    out += '\n';
    return out;
}

} // namespace velkar::cli
