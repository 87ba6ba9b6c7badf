// Converters between configuration values and JSON or XML trees: the AV
// control configuration is a JSON document, the AV log configuration the
// XML file "av_log_config.xml".
//
// JSON arrays become maps keyed "index0", "index1", ... (null elements are
// skipped, their positions kept) and come back as objects; a whole number
// beyond 32 bits becomes a double, 3.0 stays a double, and an empty object
// or array an empty map. XML text reads
// as an integer when one starts it ("12ab" is 12, "1.5" is 1), else as a
// double, else "true"/"false" (exact case) as a bool, else as text; an
// element without text is the integer 0. Values of no type are left out.
#pragma once

namespace Json {
class Value;
}
class TiXmlElement;

namespace corvane::av {

class AVConfigValue;

// How deep the readers of configuration documents let a tree nest (the
// root counts 1); deeper documents are refused before they are converted,
// so that the converters' recursion stays bounded.
inline constexpr int kAVConfigMaxDepth = 64;
// Whether `json` / the element's tree nests no deeper than `limit` levels.
bool AVConfigJsonDepthWithin(const Json::Value& json, int limit);
bool AVConfigXmlDepthWithin(const TiXmlElement& element, int limit);

// A null JSON value leaves `out` unchanged.
void AVConfigJsonToValue(const Json::Value& json, AVConfigValue& out);
// A value of no type leaves `out` unchanged.
void AVConfigValueToJson(const AVConfigValue& value, Json::Value& out);
void AVConfigXmlToValue(const TiXmlElement& element, AVConfigValue& out);
// Adds the value's text or child elements to `out`.
void AVConfigValueToXml(const AVConfigValue& value, TiXmlElement& out);

}  // namespace corvane::av
