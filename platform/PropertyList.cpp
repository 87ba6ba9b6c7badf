#include "platform/PropertyList.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

#include <plist/plist.h>

#include "platform/FileManager.h"

namespace plat {

namespace {

// A list nested deeper than this is refused rather than walked.
constexpr int kPropertyListMaxDepth = 256;

// Owns one node tree.
struct PlistTree {
  plist_t node = nullptr;
  ~PlistTree() {
    if (node) plist_free(node);
  }
};

std::optional<Json::Value> plistToJson(plist_t node, int depth) {
  if (!node || depth > kPropertyListMaxDepth) return std::nullopt;
  switch (plist_get_node_type(node)) {
    case PLIST_DICT: {
      Json::Value out(Json::objectValue);
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(node, &it);
      while (it) {
        char* key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, it, &key, &item);
        if (!key) break;
        std::string name(key);
        std::free(key);
        std::optional<Json::Value> value = plistToJson(item, depth + 1);
        if (!value) {
          std::free(it);
          return std::nullopt;
        }
        out[name] = std::move(*value);
      }
      std::free(it);
      return out;
    }
    case PLIST_ARRAY: {
      Json::Value out(Json::arrayValue);
      const uint32_t count = plist_array_get_size(node);
      for (uint32_t i = 0; i < count; ++i) {
        std::optional<Json::Value> value = plistToJson(plist_array_get_item(node, i), depth + 1);
        if (!value) return std::nullopt;
        out.append(std::move(*value));
      }
      return out;
    }
    case PLIST_STRING: {
      char* text = nullptr;
      plist_get_string_val(node, &text);
      Json::Value out(text ? text : "");
      std::free(text);
      return out;
    }
    case PLIST_BOOLEAN: {
      uint8_t on = 0;
      plist_get_bool_val(node, &on);
      return Json::Value(on != 0);
    }
    case PLIST_UINT: {
      uint64_t value = 0;
      plist_get_uint_val(node, &value);
      // Negative integers travel as their two's complement.
      if (value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        return Json::Value(static_cast<Json::Int64>(static_cast<int64_t>(value)));
      }
      return Json::Value(static_cast<Json::Int64>(value));
    }
    case PLIST_REAL: {
      double value = 0;
      plist_get_real_val(node, &value);
      return Json::Value(value);
    }
    case PLIST_DATE: {
      int32_t sec = 0, usec = 0;
      plist_get_date_val(node, &sec, &usec);
      // Property-list dates count from 2001-01-01.
      constexpr double kReferenceDateUnix = 978307200;
      return Json::Value(kReferenceDateUnix + sec + usec / 1e6);
    }
    case PLIST_DATA: {
      char* bytes = nullptr;
      uint64_t length = 0;
      plist_get_data_val(node, &bytes, &length);
      Json::Value out(std::string(bytes ? bytes : "", bytes ? length : 0));
      std::free(bytes);
      return out;
    }
    default:
      return std::nullopt;
  }
}

// Null for a JSON null (left out by the caller).
plist_t jsonToPlist(const Json::Value& value) {
  switch (value.type()) {
    case Json::nullValue:
      return nullptr;
    case Json::intValue:
      return plist_new_uint(static_cast<uint64_t>(value.asInt64()));
    case Json::uintValue:
      return plist_new_uint(value.asUInt64());
    case Json::realValue:
      return plist_new_real(value.asDouble());
    case Json::stringValue:
      return plist_new_string(value.asCString());
    case Json::booleanValue:
      return plist_new_bool(value.asBool() ? 1 : 0);
    case Json::arrayValue: {
      plist_t array = plist_new_array();
      for (const Json::Value& item : value) {
        if (plist_t node = jsonToPlist(item)) plist_array_append_item(array, node);
      }
      return array;
    }
    case Json::objectValue: {
      plist_t dict = plist_new_dict();
      for (const std::string& key : value.getMemberNames()) {
        if (plist_t node = jsonToPlist(value[key])) plist_dict_set_item(dict, key.c_str(), node);
      }
      return dict;
    }
  }
  return nullptr;
}

// What a list file of the application may weigh: its lists are small.
constexpr size_t kLargestListFile = 16u << 20;

}  // namespace

std::optional<Json::Value> PropertyList::parse(const std::string& bytes) {
  if (bytes.empty() || bytes.size() > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  // XML holds no NUL character; the library would keep one inside a text
  // and then abort when asked for that text.
  if (bytes.find('\0') != std::string::npos) return std::nullopt;
  PlistTree tree;
  // XML only: the library's binary reader can hand out a dictionary key
  // holding a NUL, on which it then aborts.
  plist_from_xml(bytes.data(), static_cast<uint32_t>(bytes.size()), &tree.node);
  return plistToJson(tree.node, 0);
}

std::optional<Json::Value> PropertyList::readFile(const std::string& path) {
  if (!FileManager::fileExists(path)) return std::nullopt;
  std::string why;
  std::optional<std::string> bytes = FileManager::contentsOfDataFile(path, kLargestListFile, &why);
  std::optional<Json::Value> list = bytes ? parse(*bytes) : std::nullopt;
  if (!list) FileManager::setAsideDamaged(path, bytes ? std::string("not a property list") : why);
  return list;
}

std::string PropertyList::xmlText(const Json::Value& value) {
  PlistTree tree;
  tree.node = jsonToPlist(value);
  // A bare null becomes an empty dictionary, the smallest list there is.
  if (!tree.node) tree.node = plist_new_dict();
  char* xml = nullptr;
  uint32_t length = 0;
  plist_to_xml(tree.node, &xml, &length);
  std::string out(xml ? xml : "", xml ? length : 0);
  if (xml) plist_to_xml_free(xml);
  return out;
}

bool PropertyList::writeFile(const std::string& path, const Json::Value& value,
                             std::string* error) {
  return FileManager::writeAtomically(path, xmlText(value), error);
}

}  // namespace plat
