/*
 * Turns JSON text into one fixed printed style in three steps: a counting pass refuses deep
 * nesting, a second parse builds the value, and a recursive writer prints it into a single string.
 * The counting pass has to come first, because its limit also bounds how deep the writer recurses.
 * A false from the writer at any level passes straight up, and the partial output is dropped.
 */
#include "transforms/JsonPrettyWriter.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <string>

namespace tovra::transforms {
namespace {

using Json = nlohmann::json;

class Writer {
public:
    // Appends one value whose opening text starts at the current position; the level only serves
    // the lines inside a container and its closing bracket. The size is tested after appending, so
    // the string can pass the limit shortly before the write stops.
    bool write(const Json& value, int level) {
        switch (value.type()) {
        case Json::value_t::object: return writeObject(value, level);
        case Json::value_t::array: return writeArray(value, level);
        case Json::value_t::string: writeString(value.get_ref<const std::string&>()); break;
        case Json::value_t::boolean: out_ += value.get<bool>() ? "true" : "false"; break;
        case Json::value_t::number_integer: out_ += std::to_string(value.get<int64_t>()); break;
        // The library stores non-negative integers as unsigned, so 18446744073709551615 keeps all
        // its digits here, where a signed read would not hold it.
        case Json::value_t::number_unsigned: out_ += std::to_string(value.get<uint64_t>()); break;
        case Json::value_t::number_float: writeDouble(value.get<double>()); break;
        case Json::value_t::null: out_ += "null"; break;
        case Json::value_t::binary:
        case Json::value_t::discarded: return false;
        }
        return out_.size() <= maxPrettyJsonBytes;
    }

    // Moves the text out, so it is called once, after a write that returned true.
    std::string take() { return std::move(out_); }

private:
    void indent(int level) { out_.append(static_cast<std::size_t>(level) * 2, ' '); }

    bool writeObject(const Json& value, int level) {
        out_ += "{\n";
        bool first = true;
        // nlohmann keeps object members in a std::map: keys already come in byte order, which for
        // UTF-8 is code-point order.
        for (const auto& [key, member] : value.items()) {
            if (!first) out_ += ",\n";
            first = false;
            // For {"a":[1]} the key gets two spaces; the array is written at level 1, so its
            // element gets four and its closing bracket two.
            indent(level + 1);
            writeString(key);
            out_ += " : ";
            if (!write(member, level + 1)) return false;
        }
        out_ += "\n";
        indent(level);
        out_ += "}";
        return out_.size() <= maxPrettyJsonBytes;
    }

    bool writeArray(const Json& value, int level) {
        out_ += "[\n";
        bool first = true;
        for (const auto& element : value) {
            if (!first) out_ += ",\n";
            first = false;
            indent(level + 1);
            if (!write(element, level + 1)) return false;
        }
        out_ += "\n";
        indent(level);
        out_ += "]";
        return out_.size() <= maxPrettyJsonBytes;
    }

    void writeString(const std::string& s) {
        static constexpr char hex[] = "0123456789abcdef";
        out_ += '"';
        for (char ch : s) {
            // Bytes of multi-byte UTF-8 characters are 0x80 or more. Where char is signed they
            // would be negative and pass the control-character test below.
            const auto c = static_cast<unsigned char>(ch);
            switch (c) {
            case '"': out_ += "\\\""; break;
            case '\\': out_ += "\\\\"; break;
            case '/': out_ += "\\/"; break;
            case '\b': out_ += "\\b"; break;
            case '\f': out_ += "\\f"; break;
            case '\n': out_ += "\\n"; break;
            case '\r': out_ += "\\r"; break;
            case '\t': out_ += "\\t"; break;
            default:
                if (c < 0x20) {
                    out_ += "\\u00";
                    out_ += hex[c >> 4];
                    out_ += hex[c & 0xF];
                } else {
                    out_ += ch;
                }
            }
        }
        out_ += '"';
    }

    // The shortest text that reads back as the same double; integral values print without a
    // fraction ("1.0" comes back as 1).
    void writeDouble(double d) {
        // The shortest form of a double takes at most 24 characters, so the buffer always
        // suffices. to_chars writes no terminating zero, hence the append up to its end pointer.
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
        out_.append(buffer, result.ptr);
    }

    std::string out_;
};

// A first pass that only counts nesting, so a document nested past the limit is refused before
// any of it is built. (The library's filtering parser would do it in one pass but rescans the
// parent container at every closing bracket.)
struct DepthCheck : nlohmann::json_sax<Json> {
    int depth = 0;
    bool tooDeep = false;

    bool open() {
        // Counts the container before testing: level 512 passes, level 513 returns false, which
        // makes the parser stop there.
        tooDeep = ++depth > maxJsonDepth;
        return !tooDeep;
    }
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return open(); }
    bool key(string_t&) override { return true; }
    bool end_object() override { return --depth, true; }
    bool start_array(std::size_t) override { return open(); }
    bool end_array() override { return --depth, true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
};

}  // namespace

std::optional<std::string> prettyPrintJson(std::string_view text) {
    DepthCheck check;
    // False covers both a syntax error and a refusal by the depth count.
    if (!Json::sax_parse(text.begin(), text.end(), &check) || check.tooDeep) return std::nullopt;
    const Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return std::nullopt;
    Writer writer;
    if (!writer.write(value, 0)) return std::nullopt;
    return writer.take();
}

}  // namespace tovra::transforms
