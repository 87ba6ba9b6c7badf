/*
 * Passes each lookup on to a shared helper, with the string table fixed for texts, keeping no
 * state.
 */
#include "app/feed/FeedTexts.h"

#include "app/core/LangUtil.h"
#include "app/feed/NoteContent.h"
#include "app/ui/ImageUtil.h"

namespace feedtexts {

std::string text(const std::string& key) { return LangUtil::langForKey(key, kFeedTextsTable); }

plat::ui::Color colour(const char* hex) { return ImageUtil::colorWithStr(hex); }

}  // namespace feedtexts
