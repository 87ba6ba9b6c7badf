// BQChatImageCell: the picture row. The thumbnail fits a 200-point box
// (at least 45 high) under a bubble-shaped cover; a remote picture loads
// through the image cache with the last local picture as placeholder, a
// missing local file shows the "head" picture. A tap on a remote picture
// opens the conversation's picture viewer at it. Its menu adds a received
// remote picture to the notes and deletes the row, taking the picture out
// of the viewer's selected list. Owned by the chat table; main thread.
#pragma once

#include <memory>
#include <string>

#include "app/chat/BQChatMsgCell.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

class BQChatImageModel;

// The thumbnail's box, and the least height of a thumbnail and its row.
inline constexpr double kChatPictureSide = 200;
inline constexpr double kChatPictureMinHeight = 45;

class BQChatImageCell : public BQChatMsgCell {
 public:
  explicit BQChatImageCell(plat::ui::TableViewCellStyle style = plat::ui::TableViewCellStyle::Default,
                           std::string reuseIdentifier = {});

  void setContent(const std::shared_ptr<BQChatBaseModel>& model) override;
  // Fits the thumbnail box to a picture of that size.
  void setImaViewSize(const plat::ui::Size& size);
  // The thumbnail's size for a picture of that size.
  static plat::ui::Size thumbnailSize(const plat::ui::Size& picture);
  // Stores the picture's size in a model that has none yet (from its local
  // file, else the "head" picture), then the row's height.
  static double heightForModel(BQChatImageModel& model);

  void bubblePressed(plat::ui::GestureRecognizer& recognizer);
  void showOriginImg();

  bool canPerformAction(const std::string& action, const plat::ui::Responder* sender) const override;
  void add() override;
  void delete2() override;

  const plat::ui::Image::Ptr& ima() const { return ima_; }
  const std::shared_ptr<plat::ui::ImageView>& imaView() const { return imaView_; }
  const std::shared_ptr<plat::ui::ImageView>& coverView() const { return coverView_; }
  plat::ui::Point point() const { return point_; }

 private:
  std::shared_ptr<BQChatImageModel> imageModel() const;
  bool isRemote() const;

  plat::ui::Image::Ptr ima_;
  std::shared_ptr<plat::ui::ImageView> imaView_;
  std::shared_ptr<plat::ui::ImageView> coverView_;
  plat::ui::Point point_;
};
