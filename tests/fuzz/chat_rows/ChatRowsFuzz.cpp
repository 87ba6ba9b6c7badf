// Fuzz target: a received IM text as the chat screen turns it into rows
// and draws it: the conversion of a group message (application messages,
// adverts filled from their nested JSON), the row heights, and the link
// scan of the text label. Any peer may have written the bytes. A message
// gives at most one separator, first; every row has a finite height; the
// links found lie inside the text, in order, without overlaps.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/chat/BQChatRowModels.h"
#include "app/chat/BQChatViewController.h"
#include "app/chat/BQGroupInfoModel.h"
#include "imkit/Vossa/source/ZELElem.h"
#include "imkit/Vossa/source/ZELMessage.h"
#include "platform/AppPaths.h"
#include "platform/Text.h"
#include "platform/ui/LinkLabel.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static plat::ScopedTestHome home;
  (void)home;
  const std::string text(reinterpret_cast<const char*>(data), size);

  auto screen = std::make_shared<BQChatViewController>();
  screen->setGid("g1");
  auto info = std::make_shared<BQGroupInfoModel>();
  info->name = "group";
  info->uid = "1";
  info->notification = "notice";
  screen->setGroupInfo(info);
  auto msg = std::make_shared<ZELMessage>();
  auto elem = std::make_shared<ZELTextElem>();
  elem->text = text;
  msg->addElem(elem);

  const BQChatRows rows = screen->modelFromMessage(msg, false);
  for (size_t i = 0; i < rows.size(); ++i) {
    FUZZ_CHECK(rows[i] != nullptr);
    FUZZ_CHECK(i == 0 || !std::dynamic_pointer_cast<BQChatTimeModel>(rows[i]));
    const double height = BQChatViewController::heightForRow(rows[i]);
    FUZZ_CHECK(std::isfinite(height) && height >= 0.1);
  }

  const size_t length = plat::text::utf16Length(text);
  size_t end = 0;
  for (const plat::ui::DetectedLink& link : plat::ui::LinkLabel::detectLinks(text, true, true)) {
    FUZZ_CHECK(link.range.location >= end);
    FUZZ_CHECK(link.range.length > 0 && link.range.end() <= length);
    end = link.range.end();
  }
  return 0;
}
