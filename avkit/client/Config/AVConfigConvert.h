// Converters between configuration values and JSON or XML trees: the AV
// control configuration is a JSON document, the AV log configuration the
// XML file "av_log_config.xml".
//
// JSON arrays become maps keyed "index0", "index1", ... (null elements are
// skipped, their positions kept) and come back as objects. XML text reads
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

// A null JSON value leaves `out` unchanged.
void AVConfigJsonToValue(const Json::Value& json, AVConfigValue& out);
// A value of no type leaves `out` unchanged.
void AVConfigValueToJson(const AVConfigValue& value, Json::Value& out);
void AVConfigXmlToValue(const TiXmlElement& element, AVConfigValue& out);
// Adds the value's text or child elements to `out`.
void AVConfigValueToXml(const AVConfigValue& value, TiXmlElement& out);

}  // namespace corvane::av
