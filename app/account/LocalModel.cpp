#include "app/account/LocalModel.h"

#include "app/core/ModelUtils.h"

PLAT_RECORD_FIELDS(LocalModel, BaseModel, PLAT_FIELD(name), PLAT_FIELD(code),
                   PLAT_FIELD(name_fanti), PLAT_FIELD(areanumber),
                   PLAT_FIELD_AS(localArray, kArray))
PLAT_RECORD_FIELDS(NowLocalModel, BaseModel, PLAT_FIELD(nation), PLAT_FIELD(province),
                   PLAT_FIELD(city), PLAT_FIELD(nationText), PLAT_FIELD(provinceText),
                   PLAT_FIELD(cityText))
PLAT_RECORD_FIELDS(LocalModelSave, BaseModel, PLAT_FIELD(name), PLAT_FIELD(code),
                   PLAT_FIELD(name_fanti), PLAT_FIELD(areanumber))

LocalModel LocalModel::initWithDic(const Json::Value& dic) {
  LocalModel record;
  record.readFieldsInDic(dic);
  return record;
}

Json::Value LocalModel::archive() const { return toDictionary(); }

LocalModel LocalModel::unarchive(const Json::Value& archived) { return initWithDic(archived); }

NowLocalModel NowLocalModel::initWithDic(const Json::Value& dic) {
  NowLocalModel record;
  record.readFieldsInDic(dic);
  return record;
}

LocalModelSave LocalModelSave::initWithLocalModel(const LocalModel& model) {
  LocalModelSave saved;
  ModelUtils::setAttributes(saved, model.toDictionary());
  return saved;
}

LocalModel LocalModelSave::toLocalModel() const {
  LocalModel model;
  ModelUtils::setAttributes(model, toDictionary());
  model.localArray = Json::Value(Json::arrayValue);
  return model;
}

Json::Value LocalModelSave::archive() const { return toDictionary(); }

LocalModelSave LocalModelSave::unarchive(const Json::Value& archived) {
  LocalModelSave saved;
  saved.readFieldsInDic(archived);
  return saved;
}
