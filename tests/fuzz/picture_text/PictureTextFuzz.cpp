// Fuzz target: a stored text with picture markers as the picture text
// editor reads it from the server (a user's introduction): the markers
// found, one attachment per marker with a finite, non-negative size, and
// the shown text holding each attachment where its marker stood.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/ui/BQTextAttachment.h"
#include "app/ui/TextViewController.h"
#include "platform/AppPaths.h"
#include "platform/Text.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Image.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static plat::ScopedTestHome home;
  (void)home;
  const std::string text = plat::text::decodeUtf8Lenient(std::string_view(reinterpret_cast<const char*>(data), size));
  auto editor = std::make_shared<TextViewController>();
  // A caller's picture: nothing is downloaded.
  editor->setFiles({std::make_shared<plat::ui::Image>(2, 2, 1)});
  editor->setupAttachmentArrM(text);
  const auto markers = TextViewController::numOfImages(text);
  FUZZ_CHECK(editor->attachmentArrM().size() == markers.size());
  size_t removed = 0;
  for (size_t i = 0; i < markers.size(); ++i) {
    FUZZ_CHECK(markers[i].end() <= plat::text::utf16Length(text));
    FUZZ_CHECK(i == 0 || markers[i].location >= markers[i - 1].end());
    const plat::ui::Size s = editor->attachmentArrM()[i]->imageSize();
    FUZZ_CHECK(std::isfinite(s.width) && std::isfinite(s.height) && s.width >= 0 && s.height >= 0);
    removed += markers[i].length - 1;
  }
  const plat::ui::AttributedString shown = editor->stringToAttributeString(text);
  FUZZ_CHECK(shown.length() == plat::text::utf16Length(text) - removed);
  FUZZ_CHECK(shown.attachments().size() == markers.size());
  return 0;
}
