// AppDefinedData: key/value maps of group and member custom fields written
// into, and read back from, lists of app-defined data entries.
//
// The readers work for every entry type of that layout (field 1 key, field
// 2 value, both bytes): group_open.app_defined_data.GroupOpenAppDefinedData
// of the group commands (`bytes_key`, `bytes_value`) and
// corvane.im.cs.GroupOpenAppDefinedData of the member extra information
// (`key`, `value`). Used by the IM core's group code.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <google/protobuf/repeated_ptr_field.h>

namespace imcore {

inline constexpr const char* kGroupOptionVisibility = "Visibility";
inline constexpr const char* kGroupOptionUnSearchability = "UnSearchability";

namespace detail {
template <class Entry>
const std::string& entryKey(const Entry& e) {
  if constexpr (requires { e.bytes_key(); }) {
    return e.bytes_key();
  } else {
    return e.key();
  }
}
template <class Entry>
const std::string& entryValue(const Entry& e) {
  if constexpr (requires { e.bytes_value(); }) {
    return e.bytes_value();
  } else {
    return e.value();
  }
}
}  // namespace detail

// Writes one entry per key, in ascending byte order, with the value present
// also when it is empty. The keys go out as the map holds them.
template <class Entry>
void WriteAppDefinedMap(const std::map<std::string, std::string>& fields,
                        google::protobuf::RepeatedPtrField<Entry>* out) {
  for (const auto& [key, value] : fields) {
    Entry* e = out->Add();
    e->set_bytes_key(key);
    e->set_bytes_value(value);
  }
}

// A fetch that names the wanted keys from a set (stored settings): each key
// once, ascending, with a present, empty value.
template <class Entry>
void WriteFetchKeys(const std::set<std::string>& keys,
                    google::protobuf::RepeatedPtrField<Entry>* out) {
  for (const auto& key : keys) {
    Entry* e = out->Add();
    e->set_bytes_key(key);
    e->set_bytes_value("");
  }
}

// A fetch that names the wanted keys from a caller's list: in list order,
// repeats included, with no value field.
template <class Entry>
void WriteFetchKeyList(const std::vector<std::string>& keys,
                       google::protobuf::RepeatedPtrField<Entry>* out) {
  for (const auto& key : keys) out->Add()->set_bytes_key(key);
}

// The two group options asked for by a fetch, each with the value "0",
// "UnSearchability" first.
template <class Entry>
void WriteGroupOptionsFetch(bool visibility, bool searchability,
                            google::protobuf::RepeatedPtrField<Entry>* out) {
  if (searchability) {
    Entry* e = out->Add();
    e->set_bytes_key(kGroupOptionUnSearchability);
    e->set_bytes_value("0");
  }
  if (visibility) {
    Entry* e = out->Add();
    e->set_bytes_key(kGroupOptionVisibility);
    e->set_bytes_value("0");
  }
}

// The group options a change names: "Visibility" "1" for setting 2, else
// "0"; "UnSearchability" "0" for setting 2, else "1"; in ascending byte
// order of the keys.
template <class Entry>
void WriteGroupOptionsChange(std::optional<uint32_t> visibility, std::optional<uint32_t> searchability,
                             google::protobuf::RepeatedPtrField<Entry>* out) {
  std::map<std::string, std::string> options;
  if (visibility) options[kGroupOptionVisibility] = *visibility == 2 ? "1" : "0";
  if (searchability) options[kGroupOptionUnSearchability] = *searchability == 2 ? "0" : "1";
  WriteAppDefinedMap(options, out);
}

enum class DuplicateKey { KeepFirst, KeepLast };

// One map entry per list entry; a repeated key keeps its first value (group
// and member information) or its last (public group information).
template <class Entry>
std::map<std::string, std::string> ReadAppDefinedMap(
    const google::protobuf::RepeatedPtrField<Entry>& entries, DuplicateKey duplicates) {
  std::map<std::string, std::string> out;
  for (const Entry& e : entries) {
    if (duplicates == DuplicateKey::KeepFirst) {
      out.emplace(detail::entryKey(e), detail::entryValue(e));
    } else {
      out[detail::entryKey(e)] = detail::entryValue(e);
    }
  }
  return out;
}

// The entries in list order, for readers that keep every item (the member
// extra information of group pushes).
template <class Entry>
std::vector<std::pair<std::string, std::string>> ReadAppDefinedList(
    const google::protobuf::RepeatedPtrField<Entry>& entries) {
  std::vector<std::pair<std::string, std::string>> out;
  out.reserve(entries.size());
  for (const Entry& e : entries) out.emplace_back(detail::entryKey(e), detail::entryValue(e));
  return out;
}

// Member visibility and searchability of a group as its option list gives
// them: 0 when the key is absent; "Visibility" "1" gives 2, other values 1;
// "UnSearchability" "1" gives 1, other values 2. A repeated key keeps its
// first value.
struct GroupOptions {
  uint32_t visibility = 0;
  uint32_t searchability = 0;
};

template <class Entry>
GroupOptions ReadGroupOptions(const google::protobuf::RepeatedPtrField<Entry>& entries) {
  const auto map = ReadAppDefinedMap(entries, DuplicateKey::KeepFirst);
  GroupOptions options;
  if (auto it = map.find(kGroupOptionVisibility); it != map.end()) {
    options.visibility = it->second == "1" ? 2 : 1;
  }
  if (auto it = map.find(kGroupOptionUnSearchability); it != map.end()) {
    options.searchability = it->second == "1" ? 1 : 2;
  }
  return options;
}

}  // namespace imcore
