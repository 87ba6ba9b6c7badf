// Fuzz target: a user record as the server sends it (any JSON or none),
// shown on the profile header and on another teacher's profile page: the
// page makes one picture per placeholder of the introduction, each of a
// finite size at most the screen width - 80 wide, and the header fills its
// stars and counts without failing on any field's type.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/account/UserModel.h"
#include "app/profile/CustomHeader.h"
#include "app/profile/MyProfileViewController.h"
#include "app/ui/BQTextAttachment.h"
#include "app/ui/NSStringUtils.h"
#include "platform/Json.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parsed = plat::json::parse(std::string(reinterpret_cast<const char*>(data), size));
  if (!parsed || !parsed->isObject()) return 0;
  auto user = std::make_shared<UserModel>(UserModel::initWithDic(*parsed));
  const double most = plat::ui::Screen::mainScreen().bounds().width() - 80;

  auto page = std::make_shared<MyProfileViewController>();
  page->setUserModel(user);
  page->setIsTeacher(true);
  page->setIsSelf(false);
  page->view();
  const size_t markers = NSStringUtils::numOfImages(user->introduce_v3).size();
  FUZZ_CHECK(page->attachmentArrM().size() == markers);
  FUZZ_CHECK(page->imageNames().size() == markers);
  for (const auto& attachment : page->attachmentArrM()) {
    const plat::ui::Size s = attachment->imageSize();
    FUZZ_CHECK(std::isfinite(s.width) && std::isfinite(s.height));
    FUZZ_CHECK(s.width >= 0 && s.height >= 0 && s.width <= most);
  }

  auto header = CustomHeader::create();
  header->setIsTeacher(user->user_type == "2");
  header->setUserModel(user);
  int highlighted = 0, selected = 0;
  for (const auto& star : header->starCollections()) {
    highlighted += star->isHighlighted();
    selected += star->isSelected();
  }
  FUZZ_CHECK(selected <= 1);
  FUZZ_CHECK(highlighted + selected <= CustomHeader::kStarCount);
  FUZZ_CHECK(!header->followingCountLabel()->text().empty());
  return 0;
}
