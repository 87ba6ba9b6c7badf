#include "avkit/client/Config/AVConfigConvert.h"

#include <json/json.h>
#include <tinyxml.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "avkit/client/Config/AVConfigValue.h"

namespace corvane::av {

bool AVConfigJsonDepthWithin(const Json::Value& json, int limit) {
  if (limit < 1) return false;
  if (!json.isObject() && !json.isArray()) return true;
  for (const Json::Value& child : json) {
    if (!AVConfigJsonDepthWithin(child, limit - 1)) return false;
  }
  return true;
}

bool AVConfigXmlDepthWithin(const TiXmlElement& element, int limit) {
  if (limit < 1) return false;
  for (const TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement()) {
    if (!AVConfigXmlDepthWithin(*child, limit - 1)) return false;
  }
  return true;
}

void AVConfigJsonToValue(const Json::Value& json, AVConfigValue& out) {
  switch (json.type()) {
    // The value has no 64-bit integer: a whole number beyond 32 bits keeps
    // its size as a double instead of being cut to its low bits.
    case Json::intValue: {
      const Json::LargestInt number = json.asLargestInt();
      if (number >= std::numeric_limits<int32_t>::min() && number <= std::numeric_limits<int32_t>::max()) {
        out = AVConfigValue(static_cast<int>(number));
      } else {
        out = AVConfigValue(static_cast<double>(number));
      }
      return;
    }
    case Json::uintValue: {
      const Json::LargestUInt number = json.asLargestUInt();
      if (number <= static_cast<Json::LargestUInt>(std::numeric_limits<int32_t>::max())) {
        out = AVConfigValue(static_cast<int>(number));
      } else {
        out = AVConfigValue(static_cast<double>(number));
      }
      return;
    }
    case Json::realValue:
      out = AVConfigValue(json.asDouble());
      return;
    case Json::booleanValue:
      out = AVConfigValue(json.asBool());
      return;
    case Json::stringValue:
      out = AVConfigValue(json.asString());
      return;
    case Json::objectValue: {
      AVConfigValue map = AVConfigValue::MakeMap();
      for (const std::string& name : json.getMemberNames()) {
        const Json::Value& member = json[name];
        if (member.isNull()) continue;
        AVConfigValue child;
        AVConfigJsonToValue(member, child);
        if (child.GetType() != AVConfigValue::kNone) map[name] = std::move(child);
      }
      out = std::move(map);
      return;
    }
    case Json::arrayValue: {
      AVConfigValue map = AVConfigValue::MakeMap();
      for (Json::ArrayIndex i = 0; i < json.size(); ++i) {
        if (json[i].isNull()) continue;
        AVConfigValue child;
        AVConfigJsonToValue(json[i], child);
        if (child.GetType() == AVConfigValue::kNone) continue;
        map[AVConfigValue::IndexKey(static_cast<int>(i))] = std::move(child);
      }
      out = std::move(map);
      return;
    }
    case Json::nullValue:
      return;
  }
}

void AVConfigValueToJson(const AVConfigValue& value, Json::Value& out) {
  switch (value.GetType()) {
    case AVConfigValue::kNone:
      return;
    case AVConfigValue::kBool:
      out = Json::Value(value.GetBool());
      return;
    case AVConfigValue::kString:
      out = Json::Value(value.GetString());
      return;
    case AVConfigValue::kInt:
      out = Json::Value(value.GetInt());
      return;
    case AVConfigValue::kDouble:
      out = Json::Value(value.GetDouble());
      return;
    case AVConfigValue::kMap: {
      Json::Value object(Json::objectValue);
      for (const std::string& key : value.GetKeys()) {
        const AVConfigValue child = value.Get(key);
        if (child.GetType() == AVConfigValue::kNone) continue;
        Json::Value converted;
        AVConfigValueToJson(child, converted);
        if (!converted.isNull()) object[key] = std::move(converted);
      }
      out = std::move(object);
      return;
    }
  }
}

namespace {

// An element's text as a value: an integer when one starts it, else a
// double, else an exact "true" or "false", else the text itself.
AVConfigValue XmlTextToValue(const char* text) {
  if (!text || !*text) return AVConfigValue(0);
  char* end = nullptr;
  const long long integer = std::strtoll(text, &end, 10);
  if (end != text) return AVConfigValue(static_cast<int>(integer));
  end = nullptr;
  const double real = std::strtod(text, &end);
  if (end != text) return AVConfigValue(real);
  if (std::strcmp(text, "true") == 0) return AVConfigValue(true);
  if (std::strcmp(text, "false") == 0) return AVConfigValue(false);
  return AVConfigValue(text);
}

}  // namespace

void AVConfigXmlToValue(const TiXmlElement& element, AVConfigValue& out) {
  const TiXmlElement* child = element.FirstChildElement();
  if (!child) {
    out = XmlTextToValue(element.GetText());
    return;
  }
  AVConfigValue map = AVConfigValue::MakeMap();
  for (; child; child = child->NextSiblingElement()) {
    AVConfigValue converted;
    AVConfigXmlToValue(*child, converted);
    map[child->ValueStr()] = std::move(converted);
  }
  out = std::move(map);
}

void AVConfigValueToXml(const AVConfigValue& value, TiXmlElement& out) {
  char buf[512];
  switch (value.GetType()) {
    case AVConfigValue::kNone:
      return;
    case AVConfigValue::kInt:
      std::snprintf(buf, sizeof buf, "%d", value.GetInt());
      out.LinkEndChild(new TiXmlText(buf));
      return;
    case AVConfigValue::kBool:
      out.LinkEndChild(new TiXmlText(value.GetBool() ? "true" : "false"));
      return;
    case AVConfigValue::kString:
      out.LinkEndChild(new TiXmlText(value.GetString()));
      return;
    case AVConfigValue::kDouble:
      std::snprintf(buf, sizeof buf, "%lf", value.GetDouble());
      out.LinkEndChild(new TiXmlText(buf));
      return;
    case AVConfigValue::kMap:
      for (const std::string& key : value.GetKeys()) {
        const AVConfigValue child = value.Get(key);
        if (child.GetType() == AVConfigValue::kNone) continue;
        auto* element = new TiXmlElement(key);
        AVConfigValueToXml(child, *element);
        out.LinkEndChild(element);
      }
      return;
  }
}

}  // namespace corvane::av
