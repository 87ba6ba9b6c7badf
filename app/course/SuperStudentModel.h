// The two records of the super-student feature. SuperStudentModel: one
// entry of a teacher's super-student list (also built from the entries of
// a user record's superstudentList). ProductModel: one super-student
// product; its price is in fen and shows in whole coins, the remainder
// dropped. Filled from a dictionary whose keys are the field names. Plain
// values.
#pragma once

#include <cstdint>
#include <string>

#include <json/value.h>

#include "app/core/BaseModel.h"

class SuperStudentModel : public BaseModel {
  PLAT_RECORD(SuperStudentModel)

  static SuperStudentModel fromDic(const Json::Value& dic);

  std::string uid;
  std::string nickname;
  std::string avatar;
  int64_t create_time = 0;
  bool is_read = false;
  int64_t read_time = 0;
  int32_t vip_status = 0;
  bool had_superstudent_qualify = false;
};

class ProductModel : public BaseModel {
  PLAT_RECORD(ProductModel)

  static ProductModel fromDic(const Json::Value& dic);
  // The price in whole coins: money_amount / 100, the remainder dropped.
  int32_t coins() const { return money_amount / 100; }

  int32_t product_id = 0;
  int32_t money_amount = 0;
  int32_t valid_time = 0;
};
