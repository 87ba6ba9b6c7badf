// LinkLabel: a label that finds links in its text (web addresses, phone
// numbers, e-mail addresses, and on request @mentions and #topics#), draws
// them underlined in the link colour and reports a tapped one with its
// type. It takes touches; a touch outside every link goes on up the
// responder chain. Main thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "platform/ui/Label.h"

namespace plat::ui {

enum class LinkType { Url = 0, PhoneNumber = 1, Email = 2, Mention = 3, Topic = 4 };

struct DetectedLink {
  LinkType type = LinkType::Url;
  std::string text;
  text::Range range;  // UTF-16 units of the label's text
  bool operator==(const DetectedLink&) const = default;
};

class LinkLabel : public Label {
 public:
  using LinkTapped = std::function<void(const std::string& link, LinkType type)>;

  explicit LinkLabel(const Rect& frame = Rect());

  // Sets the text and finds its links (hides Label::setText, which keeps
  // no links).
  void setText(const std::string& text);
  const std::vector<DetectedLink>& links() const { return links_; }

  bool mentionDetection() const { return mentions_; }
  void setMentionDetection(bool on);
  bool topicDetection() const { return topics_; }
  void setTopicDetection(bool on);
  double lineSpacing() const { return lineSpacing_; }
  void setLineSpacing(double spacing);
  const Color& linkColor() const { return linkColor_; }
  void setLinkColor(const Color& color);

  void setLinkTapped(LinkTapped block) { tapped_ = std::move(block); }
  // The link under a point of the label's bounds, or null.
  const DetectedLink* linkAtPoint(Point point) const;

  // The links of a text, in order, without overlaps (exposed for tests).
  static std::vector<DetectedLink> detectLinks(const std::string& text, bool mentions, bool topics);

  void touchesEnded(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) override;

 private:
  void rebuild();

  std::string plain_;
  std::vector<DetectedLink> links_;
  bool mentions_ = false;
  bool topics_ = false;
  double lineSpacing_ = 0;
  Color linkColor_;
  LinkTapped tapped_;
};

}  // namespace plat::ui
