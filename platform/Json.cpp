// Json: JSON text through JsonCpp's strict reader and our own writer, and
// the phone's readings of decoded values.
#include "platform/Json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <vector>

#include <json/reader.h>

#include "platform/FileManager.h"
#include "platform/Text.h"

namespace plat::json {
namespace {

// ---- Writing ----
// JsonCpp's own writer prints doubles with 17 significant digits (0.1 comes
// out as 0.10000000000000001), escapes every non-ASCII character and puts
// short arrays on one line; the texts we store and send read better, and
// match what the phone writes, with the shortest digits, raw UTF-8 and one
// element per line.

void writeString(std::string& out, std::string_view raw) {
  const std::string s = text::decodeUtf8Lenient(raw);
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 0x0F]);
        } else {
          out.push_back(ch);
        }
    }
  }
  out.push_back('"');
}

std::string_view stringOf(const Json::Value& v) {
  const char* begin = nullptr;
  const char* end = nullptr;
  if (v.getString(&begin, &end)) return std::string_view(begin, static_cast<size_t>(end - begin));
  return {};
}

void writeReal(std::string& out, double d) {
  if (!std::isfinite(d)) {
    out += "null";
    return;
  }
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, d);
  std::string_view digits(buf, static_cast<size_t>(r.ptr - buf));
  out += digits;
  // Keep the number a real when it is read back.
  if (digits.find_first_of(".e") == std::string_view::npos) out += ".0";
}

void newline(std::string& out, int level) {
  out.push_back('\n');
  out.append(static_cast<size_t>(level) * 2, ' ');
}

void writeValue(std::string& out, const Json::Value& v, Style style, int level) {
  const bool pretty = style == Style::kPretty;
  switch (v.type()) {
    case Json::nullValue: out += "null"; break;
    case Json::intValue: out += text::textFromInteger(v.asInt64()); break;
    case Json::uintValue: out += text::textFromUnsigned(v.asUInt64()); break;
    case Json::realValue: writeReal(out, v.asDouble()); break;
    case Json::stringValue: writeString(out, stringOf(v)); break;
    case Json::booleanValue: out += v.asBool() ? "true" : "false"; break;
    case Json::arrayValue: {
      if (v.empty()) {
        out += "[]";
        break;
      }
      out.push_back('[');
      for (Json::ArrayIndex i = 0; i < v.size(); ++i) {
        if (i > 0) out.push_back(',');
        if (pretty) newline(out, level + 1);
        writeValue(out, v[i], style, level + 1);
      }
      if (pretty) newline(out, level);
      out.push_back(']');
      break;
    }
    case Json::objectValue: {
      if (v.empty()) {
        out += "{}";
        break;
      }
      out.push_back('{');
      bool first = true;
      for (auto it = v.begin(); it != v.end(); ++it) {
        if (!first) out.push_back(',');
        first = false;
        if (pretty) newline(out, level + 1);
        writeString(out, it.name());
        out += pretty ? " : " : ":";
        writeValue(out, *it, style, level + 1);
      }
      if (pretty) newline(out, level);
      out.push_back('}');
      break;
    }
  }
}

bool allFinite(const Json::Value& v) {
  if (v.type() == Json::realValue) return std::isfinite(v.asDouble());
  if (v.isArray() || v.isObject()) {
    for (const Json::Value& child : v) {
      if (!allFinite(child)) return false;
    }
  }
  return true;
}

// ---- Description form ----

bool plainInDescription(std::string_view s) {
  if (s.empty()) return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '_' || c == '$' || c == '+' || c == '.' || c == '/' || c == ':' || c == '-';
  });
}

std::string quotedInDescription(std::string_view s) {
  if (plainInDescription(s)) return std::string(s);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (const char16_t u : text::toUtf16(s)) {
    if (u == '"' || u == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(u));
    } else if (u == '\n') {
      out += "\\n";
    } else if (u < 0x80) {
      out.push_back(static_cast<char>(u));
    } else {
      out += "\\U";
      for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(u >> shift) & 0x0F]);
    }
  }
  out.push_back('"');
  return out;
}

std::string indentOf(int level) { return std::string(static_cast<size_t>(level) * 4, ' '); }

// A collection's description starts with its own indentation, which is why
// a nested one stands four spaces further in on its first line
// ("key =     (") than its elements suggest: the phone prints them so.
std::string describeCollection(const Json::Value& v, int level);

std::string describeElement(const Json::Value& v, int level) {
  if (v.isArray() || v.isObject()) return describeCollection(v, level);
  if (v.isString()) return quotedInDescription(stringOf(v));
  return textForm(v);
}

std::string describeCollection(const Json::Value& v, int level) {
  const std::string indent = indentOf(level);
  const std::string inner = indentOf(level + 1);
  std::string out = indent;
  if (v.isArray()) {
    out += "(\n";
    for (Json::ArrayIndex i = 0; i < v.size(); ++i) {
      out += inner + describeElement(v[i], level + 1);
      if (i + 1 < v.size()) out.push_back(',');
      out.push_back('\n');
    }
    out += indent + ")";
  } else {
    out += "{\n";
    std::vector<std::string> keys = v.getMemberNames();
    std::sort(keys.begin(), keys.end());
    for (const std::string& key : keys) {
      out += inner + quotedInDescription(key) + " = " + describeElement(v[key], level + 1) + ";\n";
    }
    out += indent + "}";
  }
  return out;
}

// ---- Number readings ----

template <typename Int>
Int saturate(double d) {
  if (std::isnan(d)) return 0;
  if (d <= static_cast<double>(std::numeric_limits<Int>::min())) {
    return std::numeric_limits<Int>::min();
  }
  // 2^63 is not representable as int64_t; anything at or above it saturates.
  if (d >= -static_cast<double>(std::numeric_limits<Int>::min())) {
    return std::numeric_limits<Int>::max();
  }
  return static_cast<Int>(d);
}

template <typename Int>
Int integerOf(const Json::Value& v, Int (*fromText)(std::string_view)) {
  switch (v.type()) {
    case Json::intValue: return static_cast<Int>(v.asInt64());
    case Json::uintValue: return static_cast<Int>(v.asUInt64());
    case Json::realValue: return saturate<Int>(v.asDouble());
    case Json::booleanValue: return v.asBool() ? 1 : 0;
    case Json::stringValue: return fromText(stringOf(v));
    default: return 0;
  }
}

}  // namespace

bool nestsAtMost(std::string_view text, size_t depth) {
  size_t open = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++open > depth) return false;
    } else if ((c == ']' || c == '}') && open > 0) {
      --open;
    }
  }
  return true;
}

std::optional<Json::Value> parse(std::string_view text) {
  if (!plat::text::isValidUtf8(text)) return std::nullopt;
  // Refused before the parser sees it: the parser's own limit is met by
  // throwing from deep inside its recursion.
  if (!nestsAtMost(text)) return std::nullopt;
  Json::CharReaderBuilder builder;
  Json::CharReaderBuilder::strictMode(&builder.settings_);
  // The phone's decoder accepts a repeated key (the later one counts).
  builder.settings_["rejectDupKeys"] = false;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string errors;
  // The reader may still throw for a refusal of its own; every text comes
  // from outside, so each refusal is an answer of none, never an exception.
  try {
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors)) return std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (!root.isObject() && !root.isArray()) return std::nullopt;
  return root;
}

std::optional<std::string> readStoredText(std::string_view text, Json::Value* root) {
  if (!nestsAtMost(text)) return "nested deeper than " + std::to_string(kDeepestNesting) + " levels";
  Json::CharReaderBuilder builder;
  builder["allowComments"] = false;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  bool parsed = false;
  try {
    parsed = reader->parse(text.data(), text.data() + text.size(), root, &errors);
  } catch (const std::exception&) {
    parsed = false;
  }
  if (!parsed) return std::string("not JSON");
  return std::nullopt;
}

std::optional<Json::Value> readDataFile(const std::string& path, size_t largest) {
  if (!FileManager::fileExists(path)) return std::nullopt;
  std::string why;
  const auto text = FileManager::contentsOfDataFile(path, largest, &why);
  if (!text) {
    FileManager::setAsideDamaged(path, why);
    return std::nullopt;
  }
  auto document = parse(*text);
  if (!document) {
    FileManager::setAsideDamaged(path, nestsAtMost(*text) ? "not JSON" : "nested deeper than " +
                                                                          std::to_string(kDeepestNesting) + " levels");
  }
  return document;
}

std::string write(const Json::Value& value, Style style) {
  std::string out;
  writeValue(out, value, style, 0);
  return out;
}

std::optional<std::string> writeDocument(const Json::Value& value, Style style) {
  if (!value.isObject() && !value.isArray()) return std::nullopt;
  if (!allFinite(value)) return std::nullopt;
  return write(value, style);
}

const Json::Value* find(const Json::Value& dict, std::string_view key) {
  if (!dict.isObject()) return nullptr;
  return dict.find(key.data(), key.data() + key.size());
}

bool hasKey(const Json::Value& dict, std::string_view key) { return find(dict, key) != nullptr; }

bool isNullObject(const Json::Value& dict, std::string_view key) {
  const Json::Value* v = find(dict, key);
  return v != nullptr && v->isNull();
}

bool isNumber(const Json::Value& value) {
  switch (value.type()) {
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
    case Json::booleanValue:
      return true;
    default:
      return false;
  }
}

std::string textForm(const Json::Value& value) {
  switch (value.type()) {
    case Json::nullValue: return "<null>";
    case Json::intValue: return text::textFromInteger(value.asInt64());
    case Json::uintValue: return text::textFromUnsigned(value.asUInt64());
    case Json::realValue: return text::textFromDouble(value.asDouble());
    case Json::booleanValue: return text::textFromBool(value.asBool());
    case Json::stringValue: return std::string(stringOf(value));
    case Json::arrayValue:
    case Json::objectValue: return describeCollection(value, 0);
  }
  return {};
}

int32_t intValue(const Json::Value& value) { return integerOf<int32_t>(value, &text::intValue); }

int64_t integerValue(const Json::Value& value) {
  return integerOf<int64_t>(value, &text::integerValue);
}

int64_t longLongValue(const Json::Value& value) {
  return integerOf<int64_t>(value, &text::longLongValue);
}

double doubleValue(const Json::Value& value) {
  switch (value.type()) {
    case Json::intValue: return static_cast<double>(value.asInt64());
    case Json::uintValue: return static_cast<double>(value.asUInt64());
    case Json::realValue: return value.asDouble();
    case Json::booleanValue: return value.asBool() ? 1 : 0;
    case Json::stringValue: return text::doubleValue(stringOf(value));
    default: return 0;
  }
}

float floatValue(const Json::Value& value) {
  if (value.isString()) return text::floatValue(stringOf(value));
  return static_cast<float>(doubleValue(value));
}

bool boolValue(const Json::Value& value) {
  switch (value.type()) {
    case Json::intValue: return value.asInt64() != 0;
    case Json::uintValue: return value.asUInt64() != 0;
    case Json::realValue: return value.asDouble() != 0;
    case Json::booleanValue: return value.asBool();
    case Json::stringValue: return text::boolValue(stringOf(value));
    default: return false;
  }
}

}  // namespace plat::json
