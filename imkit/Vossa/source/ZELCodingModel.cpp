#include "imkit/Vossa/source/ZELCodingModel.h"

#include "platform/Json.h"

std::string ZELDescribe(const ZELText& text) { return text ? *text : kZELNilText; }

std::string ZELDescribe(const ZELDictionary& dict) {
  if (!dict) return kZELNilText;
  Json::Value value(Json::objectValue);
  for (const auto& [key, item] : *dict) value[key] = item;
  return plat::json::textForm(value);
}

PLAT_RECORD_FIELDS(ZELCodingModel, plat::Record)

void ZELCodingModel::encodeWithCoder(Json::Value& coder) const {
  if (!coder.isObject()) coder = Json::Value(Json::objectValue);
  const Json::Value fields = toDictionary();
  for (const std::string& name : fields.getMemberNames()) {
    if (name.empty() || fields[name].isNull()) continue;
    coder[name] = fields[name];
  }
}

bool ZELCodingModel::initWithCoder(const Json::Value& coder) {
  if (!coder.isObject()) return false;
  fillFromDictionary(coder);
  return true;
}

std::vector<std::string> ZELTextElements(const Json::Value& list) {
  std::vector<std::string> texts;
  if (!list.isArray()) return texts;
  for (const Json::Value& element : list) {
    if (element.isString()) texts.push_back(element.asString());
  }
  return texts;
}
