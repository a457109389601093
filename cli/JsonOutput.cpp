#include "cli/JsonOutput.h"

#include <charconv>
#include <cmath>

namespace velkar::cli {

std::string FloatText(float value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

Json JsonFloat(float value) {
    if (!std::isfinite(value)) return FloatText(value);
    return value;
}

std::string PlainText(const Json& value) {
    if (value.is_number_float()) return FloatText(value.get<float>());
    if (value.is_string()) return value.get_ref<const std::string&>();
    return value.dump();
}

Json FileJson(const std::string& file) {
    Json json = Json::object();
    json["format"] = kJsonFormat;
    json["file"] = file;
    return json;
}

std::string DumpJson(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace) + '\n'; }

} // namespace velkar::cli
