#include "commands/RelationReply.h"

#include <array>

namespace imcore {

TrailerText TrailerTextForCommand(std::string_view command) {
  static constexpr std::array<std::string_view, 7> kDisplayCommands = {
      "Sns.DecideDelete_PB",   "Sns.FutureFriendGet_PB",  "Sns.PendencyGet_PB",
      "Sns.PendencyDelete_PB", "Sns.PendencyReport_PB",   "Sns.RecommendDelete_PB",
      "Sns.RecommendReport_PB",
  };
  for (auto c : kDisplayCommands) {
    if (c == command) return TrailerText::ErrorDisplay;
  }
  return TrailerText::ErrorInfo;
}

}  // namespace imcore
