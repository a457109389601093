/*
 * Turns the EDITS text into BatchEdits. ReadText loads the whole text within the byte limit.
 * ReadEditLines splits it on newlines and feeds each non-blank line to a SAX LineReader, which
 * accepts only a flat object of scalars and arrays of numbers. Inputs then hands those values out
 * by name and type as Edit reads the op's inputs, and finish refuses any key left over. Each
 * refusal becomes a UsageError that begins "EDITS line N".
 */
#include "cli/EditLines.h"

#include <unistd.h>

#include <fstream>
#include <map>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "cli/ArgumentValues.h"
#include "cli/StreamCopy.h"
#include "cli/UsageError.h"
#include "storage/FileError.h"

namespace velkar::cli {
namespace {

// One value of a line: a string, a number (as its text), a boolean, or an array of numbers.
struct Value {
    // `type` says which of the other fields holds the value.
    enum class Type { String, Number, Bool, Numbers } type = Type::String;
    std::string text; // a string, or a number's text
    bool flag = false;
    // Numbers stay as text, so each is read later by the same argument parsers the command line
    // uses.
    std::vector<std::string> numbers;
};

// Reads one line into its keys and values, refusing anything else.
class LineReader : public nlohmann::json_sax<nlohmann::json> {
public:
    std::map<std::string, Value> values;
    std::string problem; // why the line was refused, when it was

    bool null() override { return refuse("null is no value of any input"); }
    // Aggregate order is type, text, flag, numbers.
    bool boolean(bool value) override { return scalar({Value::Type::Bool, {}, value, {}}); }
    bool number_integer(number_integer_t value) override { return number(std::to_string(value)); }
    bool number_unsigned(number_unsigned_t value) override { return number(std::to_string(value)); }
    // A float keeps its text as written, not a reprint of the parsed double, so the argument
    // parser sees the line's own digits.
    bool number_float(number_float_t, const string_t& text) override { return number(text); }
    bool string(string_t& value) override { return scalar({Value::Type::String, value, false, {}}); }
    bool binary(binary_t&) override { return refuse("binary values are not JSON"); }
    bool start_object(std::size_t) override {
        // Going from depth 0 to 1 opens the line's own object; any object below that is a value
        // and is refused.
        if (depth_++ == 0) return true;
        return refuse(shown() + " must not be an object");
    }
    bool key(string_t& key) override {
        // Duplicates are caught at the second key, since the first one's value is already stored;
        // an array key counts too, because start_array stores it.
        if (values.count(key)) return refuse("\"" + key + "\" is given twice");
        key_ = key;
        return true;
    }
    bool end_object() override {
        --depth_;
        return true;
    }
    bool start_array(std::size_t) override {
        // An array at depth 0 is a line that is not an object; an array inside an array (depth
        // already 2) is refused.
        if (depth_ == 0) return refuse("the line is no JSON object");
        if (depth_++ > 1) return refuse(shown() + " must be an array of numbers");
        // The entry is stored when the array opens, so [] becomes an empty Numbers value, which
        // triple then refuses for its size.
        values[key_] = {Value::Type::Numbers, {}, false, {}};
        return true;
    }
    bool end_array() override {
        --depth_;
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
        // An earlier refusal is kept, so the message names the first problem found.
        if (problem.empty()) problem = "no valid JSON at character " + std::to_string(position);
        return false;
    }

private:
    bool refuse(std::string why) {
        if (problem.empty()) problem = std::move(why);
        return false;
    }
    std::string shown() const { return "\"" + key_ + "\""; }
    bool number(std::string text) {
        // Depth 2 means inside a key's array, so the number is appended to that key's list.
        if (depth_ == 2) {
            values[key_].numbers.push_back(std::move(text));
            return true;
        }
        return scalar({Value::Type::Number, std::move(text), false, {}});
    }
    bool scalar(Value value) {
        // A scalar at depth 0 is a bare value rather than an object; above depth 1 it is a
        // non-number inside an array.
        if (depth_ == 0) return refuse("the line is no JSON object");
        if (depth_ > 1) return refuse(shown() + " must be an array of numbers");
        values[key_] = std::move(value);
        return true;
    }

    int depth_ = 0;
    std::string key_;
};

// The values of one line, taken by name as its op reads them.
class Inputs {
public:
    Inputs(std::map<std::string, Value> values, std::string where)
        : values_(std::move(values)), where_(std::move(where)) {}

    std::string string(const std::string& key) { return take(key, Value::Type::String, "a string").text; }
    std::string number(const std::string& key) { return take(key, Value::Type::Number, "a number").text; }
    bool flag(const std::string& key) {
        if (!values_.count(key)) return false;
        // An absent flag is false, but a present one must be a boolean.
        return take(key, Value::Type::Bool, "true or false").flag;
    }
    // Three numbers, as the command line's "X,Y,Z".
    std::string triple(const std::string& key) {
        const Value value = take(key, Value::Type::Numbers, "an array of three numbers");
        // [1, 2.5, -3] becomes "1,2.5,-3".
        if (value.numbers.size() != 3) fail("\"" + key + "\" must be an array of three numbers");
        return value.numbers[0] + "," + value.numbers[1] + "," + value.numbers[2];
    }
    // Refuses the keys that no input took.
    void finish() {
        // The map is ordered, so the key reported is the alphabetically first leftover.
        if (!values_.empty()) fail("unknown key \"" + values_.begin()->first + "\"");
    }
    [[noreturn]] void fail(const std::string& why) const { throw UsageError(where_ + ": " + why); }

private:
    Value take(const std::string& key, Value::Type type, const char* what) {
        const auto it = values_.find(key);
        if (it == values_.end()) fail("\"" + key + "\" is missing");
        if (it->second.type != type) fail("\"" + key + "\" must be " + std::string(what));
        Value value = std::move(it->second);
        // Erasing marks the key as taken; finish relies on this to find keys that no input read.
        values_.erase(it);
        return value;
    }

    std::map<std::string, Value> values_;
    std::string where_;
};

// Bounding record, entry and index to the int32 range keeps the int32 casts below from
// overflowing.
constexpr std::int64_t kRecordMax = INT32_MAX;

BatchEdit Edit(Inputs& in, const std::string& op) {
    BatchEdit edit;
    if (op == "add-cube" || op == "set-cube") {
        // Inputs are read in order, so a missing-key message names the first missing input in that
        // order.
        edit.op = op == "add-cube" ? BatchOp::AddCube : BatchOp::SetCube;
        if (edit.op == BatchOp::SetCube)
            edit.record = static_cast<std::int32_t>(IntegerArgument("record", in.number("record"), 0, kRecordMax));
        const auto center = TripleArgument("center", in.triple("center"));
        const auto size = TripleArgument("size", in.triple("size"));
        const auto material = IntegerArgument("material", in.number("material"), 0, layout::kMaterialCount - 1);
        edit.shape = CubeShape(center, size, material);
        if (edit.op == BatchOp::AddCube) {
            edit.shape.name = in.string("name");
            if (edit.shape.name.empty()) in.fail("name: the name is empty");
            // A name record ends at its first NUL: the rest would be read as other bytes.
            if (edit.shape.name.find('\0') != std::string::npos) in.fail("name: the name holds a NUL character");
            edit.noCells = in.flag("no-cells");
            const bool clip = in.flag("clip-to-grid");
            if (edit.noCells && clip) in.fail("\"no-cells\" and \"clip-to-grid\" exclude each other");
            // Without clip-to-grid the choice is NoCells, whether or not no-cells was given.
            edit.outsideGrid = clip ? OutsideGrid::ClipToGrid : OutsideGrid::NoCells;
        }
    } else if (op == "remove-cube") {
        edit.op = BatchOp::RemoveCube;
        edit.record = static_cast<std::int32_t>(IntegerArgument("record", in.number("record"), 0, kRecordMax));
    } else if (op == "delete") {
        edit.op = BatchOp::Delete;
        const std::string x = in.number("x"), z = in.number("z");
        edit.x = FloatArgument("x", x);
        edit.z = FloatArgument("z", z);
        // The point is shown with the line's own number text, not the parsed floats.
        edit.point = "(" + x + ", " + z + ")";
        edit.kind = KindArgument(in.string("kind"));
        edit.entry = IntegerArgument("entry", in.number("entry"), 1, kRecordMax);
    } else if (op == "restore") {
        edit.op = BatchOp::Restore;
        edit.kind = KindArgument(in.string("kind"));
        edit.index = IntegerArgument("index", in.number("index"), 0, kRecordMax);
        edit.saved = HexArgument("hex", in.string("hex"));
    } else if (op == "set-size-limit") {
        edit.op = BatchOp::SetSizeLimit;
        edit.text = in.string("text");
    } else {
        in.fail("unknown op \"" + op +
                "\"; an op is add-cube, set-cube, remove-cube, delete, restore or set-size-limit");
    }
    // Runs after the op has taken its inputs, so a misspelled or foreign key is refused.
    in.finish();
    return edit;
}

// The text of EDITS, at most kMaxEditsBytes.
std::string ReadText(const std::string& path) {
    const std::string shown = path == "-" ? "standard input" : path;
    // Standard input is first kept, within the edits limit, under a path that is then opened like
    // a file.
    const std::string source = path == "-" ? KeepStream(STDIN_FILENO, shown, kMaxEditsBytes) : path;
    std::ifstream in(source, std::ios::binary);
    if (!in) throw FileError("cannot open " + shown + " to read the edits");
    std::string text;
    // Reads in 1 MiB chunks and checks the limit after each one, so at most one chunk past the
    // limit is ever held.
    std::vector<char> buffer(std::size_t{1} << 20);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        text.append(buffer.data(), static_cast<std::size_t>(in.gcount()));
        // The test is strictly greater, so exactly kMaxEditsBytes bytes is accepted.
        if (static_cast<std::int64_t>(text.size()) > kMaxEditsBytes)
            throw FileError(ErrorKind::Overflow, shown + " holds more than the " + std::to_string(kMaxEditsBytes) +
                                                     " bytes of edits that apply reads");
    }
    // The loop ends on end of file or failure; bad() tells a read error apart from end of file.
    if (in.bad()) throw FileError("cannot read the edits from " + shown);
    return text;
}

// Spaces, tabs and CR only, so an empty CRLF line is blank, as is an empty one.
bool Blank(const std::string& line) { return line.find_first_not_of(" \t\r") == std::string::npos; }

} // namespace

std::vector<BatchEdit> ReadEditLines(const std::string& path) {
    const std::string text = ReadText(path);
    std::vector<BatchEdit> edits;
    std::size_t number = 0;
    // A last line without a newline is still read; a final newline adds no extra line, because
    // `at` then equals the size.
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        // Blank lines are counted too, so N matches the line number as seen in an editor.
        ++number;
        if (Blank(line)) continue;
        const std::string where = "EDITS line " + std::to_string(number);
        LineReader reader;
        // Fails when the parser rejects the text or when a callback refused it.
        if (!nlohmann::json::sax_parse(line, &reader) || !reader.problem.empty())
            throw UsageError(where + ": " + (reader.problem.empty() ? "no valid JSON" : reader.problem));
        Inputs in(std::move(reader.values), where);
        const std::string op = in.string("op");
        try {
            BatchEdit edit = Edit(in, op);
            edit.where = where;
            edits.push_back(std::move(edit));
        } catch (const UsageError& e) {
            const std::string message = e.what();
            // Messages from Inputs already begin with `where`; those from the argument parsers do
            // not, and get it added here.
            if (message.rfind(where, 0) == 0) throw;
            throw UsageError(where + ": " + message);
        }
    }
    return edits;
}

} // namespace velkar::cli
