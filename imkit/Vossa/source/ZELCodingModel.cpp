#include "imkit/Vossa/source/ZELCodingModel.h"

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
