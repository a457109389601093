#include "cli/JsonOutput.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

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

Json CodePageJson(const CodePageChoice& choice) {
    return Json::object({{"name", choice.page}, {"source", CodePageOrigin(choice.source)}});
}

Json BoxJson(const CubeBox& box) {
    return Json::object({{"min_x", box.minX},
                         {"min_y", box.minY},
                         {"min_z", box.minZ},
                         {"max_x", box.maxX},
                         {"max_y", box.maxY},
                         {"max_z", box.maxZ}});
}

std::string JsonNumberText(float value) {
    if (!std::isfinite(value)) return "null";
    char buffer[64];
    const char* end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
    // buffer holds "[-]d[.ddd]e±XX": the shortest digits, then where the point goes.
    const char* at = buffer;
    std::string text = *at == '-' ? "-" : "";
    if (*at == '-') ++at;
    std::string digits;
    for (; *at != 'e'; ++at)
        if (*at != '.') digits += *at;
    const int exponent = std::atoi(std::string(at + 1, end).c_str());
    if (digits == "0") return text + "0.0";
    // Laid out as the JSON library lays out its floats: plain decimals from
    // 1e-4 up to below 1e6 (whole numbers ending in ".0"), else d.ddde±XX.
    const int k = static_cast<int>(digits.size()), n = exponent + 1;
    constexpr int kMinExp = -4, kMaxExp = 6;
    if (k <= n && n <= kMaxExp) return text + digits + std::string(static_cast<std::size_t>(n - k), '0') + ".0";
    if (0 < n && n <= kMaxExp) return text + digits.substr(0, n) + "." + digits.substr(n);
    if (kMinExp < n && n <= 0) return text + "0." + std::string(static_cast<std::size_t>(-n), '0') + digits;
    text += digits.substr(0, 1);
    if (k > 1) text += "." + digits.substr(1);
    const int e = n - 1;
    text += e < 0 ? "e-" : "e+";
    const std::string magnitude = std::to_string(std::abs(e));
    return text + (magnitude.size() < 2 ? "0" : "") + magnitude;
}

namespace {

bool HoldsFloat(const Json& json) {
    if (json.is_number_float()) return true;
    if (!json.is_structured()) return false;
    for (const Json& value : json)
        if (HoldsFloat(value)) return true;
    return false;
}

void AppendJson(std::string& out, const Json& json) {
    // The library writes everything but floats as we would, and a big list
    // of names or cells in one piece.
    if (!HoldsFloat(json)) {
        std::string text = json.dump(-1, ' ', false, Json::error_handler_t::replace);
        // A whole line is taken over rather than copied.
        if (out.empty()) out = std::move(text);
        else out += text;
        return;
    }
    switch (json.type()) {
    case Json::value_t::object: {
        out += '{';
        bool first = true;
        for (auto it = json.begin(); it != json.end(); ++it) {
            if (!first) out += ',';
            first = false;
            AppendJson(out, Json(it.key()));
            out += ':';
            AppendJson(out, it.value());
        }
        out += '}';
        return;
    }
    case Json::value_t::array: {
        out += '[';
        for (std::size_t i = 0; i < json.size(); ++i) {
            if (i > 0) out += ',';
            AppendJson(out, json[i]);
        }
        out += ']';
        return;
    }
    default: out += JsonNumberText(json.get<float>()); return;
    }
}

} // namespace

std::string DumpJson(const Json& json) {
    // Written here rather than by json.dump, whose floats are not always the
    // shortest text (9e9 came out as 8.999999e+09).
    std::string out;
    AppendJson(out, json);
    out += '\n';
    return out;
}

} // namespace velkar::cli
