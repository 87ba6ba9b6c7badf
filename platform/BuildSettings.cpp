#include "platform/BuildSettings.h"

#include <json/reader.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat::buildsettings {
extern const char* const kSettingsJson;
extern const char* const kSourceDir;
}  // namespace plat::buildsettings

namespace plat {
namespace {

Json::Value parseCompiledIn() {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  const std::string text = buildsettings::kSettingsJson;
  Json::Value root;
  std::string errors;
  if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors) ||
      !root.isObject()) {
    // A broken settings file is a build error; an empty object keeps every
    // reader on its fallback instead of crashing at start-up.
    return Json::Value(Json::objectValue);
  }
  return root;
}

// Calls `visit` with each part of a dotted path in order (empty parts, as
// between two dots, are skipped) until it answers false; answers whether
// it took every part.
template <typename Visit>
bool eachPathPart(std::string_view path, Visit&& visit) {
  for (size_t start = 0; start < path.size();) {
    const size_t dot = std::min(path.find('.', start), path.size());
    if (dot > start && !visit(path.substr(start, dot - start))) return false;
    start = dot + 1;
  }
  return true;
}

}  // namespace

BuildSettings& BuildSettings::shared() {
  // Never destroyed: the kits' threads read settings until the process
  // ends, also while its statics are being destroyed.
  static auto* settings = new BuildSettings();
  return *settings;
}

BuildSettings::BuildSettings() : root_(parseCompiledIn()) {}

Json::Value BuildSettings::value(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Walked part by part in place: readers such as the screen's size ask
  // on every layout, so the lookup makes no copies of the path.
  const Json::Value* node = &root_;
  const bool found = eachPathPart(path, [&node](std::string_view part) {
    node = node->isObject() ? node->find(part.data(), part.data() + part.size()) : nullptr;
    return node != nullptr;
  });
  return found ? *node : Json::Value();
}

bool BuildSettings::has(const std::string& path) const { return !value(path).isNull(); }

std::string BuildSettings::string(const std::string& path, const std::string& fallback) const {
  Json::Value v = value(path);
  if (v.isString()) return v.asString();
  if (v.isNumeric() || v.isBool()) return v.asString();
  return fallback;
}

int64_t BuildSettings::integer(const std::string& path, int64_t fallback) const {
  Json::Value v = value(path);
  if (v.isIntegral() || v.isDouble()) return v.asInt64();
  if (v.isBool()) return v.asBool() ? 1 : 0;
  return fallback;
}

double BuildSettings::number(const std::string& path, double fallback) const {
  Json::Value v = value(path);
  if (v.isNumeric()) return v.asDouble();
  return fallback;
}

bool BuildSettings::boolean(const std::string& path, bool fallback) const {
  Json::Value v = value(path);
  if (v.isBool()) return v.asBool();
  if (v.isNumeric()) return v.asDouble() != 0;
  return fallback;
}

std::optional<std::vector<uint8_t>> BuildSettings::hexBytes(const std::string& path,
                                                           size_t length) const {
  const Json::Value v = value(path);
  if (!v.isString()) return std::nullopt;
  const std::string text = v.asString();
  if (text.size() != 2 * length) return std::nullopt;
  auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::vector<uint8_t> bytes(length);
  for (size_t i = 0; i < length; ++i) {
    const int high = digit(text[2 * i]);
    const int low = digit(text[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes[i] = static_cast<uint8_t>((high << 4) | low);
  }
  return bytes;
}

std::string BuildSettings::sourceDir() { return buildsettings::kSourceDir; }

void BuildSettings::replaceValue(const std::string& path, const Json::Value& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  Json::Value* node = &root_;
  eachPathPart(path, [&node](std::string_view part) {
    if (!node->isObject()) *node = Json::Value(Json::objectValue);
    node = &(*node)[std::string(part)];
    return true;
  });
  *node = value;
}

void BuildSettings::resetForTesting() {
  std::lock_guard<std::mutex> lock(mutex_);
  root_ = parseCompiledIn();
}

}  // namespace plat
