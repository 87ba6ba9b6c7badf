// CountryIndex: the index entry of a country in the country list: a
// NameIndex with the country's region record. A plain value.
#pragma once

#include "app/account/LocalModel.h"
#include "app/account/NameIndex.h"

class CountryIndex : public NameIndex {
 public:
  LocalModel model;
};
