// Keyed archiving of the kit's records: every field that holds something
// under its declared name, the class's own fields first and then its
// base's, and a nil field left out and restored as nil.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "imkit/Vossa/source/ZELCodingModel.h"

namespace {

struct BaseModel : ZELCodingModel {
  PLAT_RECORD(BaseModel)
  std::optional<std::string> identifier;
  int64_t role = 0;
};

struct DerivedModel : BaseModel {
  PLAT_RECORD(DerivedModel)
  std::optional<std::string> _nameCard;
  bool flag = false;
};

}  // namespace

PLAT_RECORD_FIELDS(BaseModel, ZELCodingModel, PLAT_FIELD(identifier), PLAT_FIELD(role))
PLAT_RECORD_FIELDS(DerivedModel, BaseModel, PLAT_FIELD(_nameCard), PLAT_FIELD(flag))

namespace {

TEST(ZELCodingModel, EveryFieldOfTheClassAndItsBasesTravelsUnderItsName) {
  DerivedModel original;
  original.identifier = "alice";
  original.role = 300;
  original._nameCard = "";
  original.flag = true;
  Json::Value archive;
  original.encodeWithCoder(archive);
  EXPECT_EQ(archive["identifier"].asString(), "alice");
  EXPECT_EQ(archive["role"].asInt64(), 300);
  EXPECT_TRUE(archive.isMember("_nameCard")) << "an empty text is not nil";
  EXPECT_TRUE(archive["flag"].asBool());

  DerivedModel restored;
  ASSERT_TRUE(restored.initWithCoder(archive));
  EXPECT_EQ(restored.identifier, "alice");
  EXPECT_EQ(restored.role, 300);
  EXPECT_EQ(restored._nameCard, "");
  EXPECT_TRUE(restored.flag);
}

TEST(ZELCodingModel, ANilFieldIsLeftOutAndStaysNil) {
  DerivedModel original;
  original.role = 2;
  Json::Value archive;
  original.encodeWithCoder(archive);
  EXPECT_FALSE(archive.isMember("identifier"));
  EXPECT_FALSE(archive.isMember("_nameCard"));
  DerivedModel restored;
  restored.initWithCoder(archive);
  EXPECT_FALSE(restored.identifier);
  EXPECT_FALSE(restored._nameCard);
  EXPECT_EQ(restored.role, 2);
  EXPECT_FALSE(restored.initWithCoder(Json::Value("not an archive")));
}

}  // namespace
