/*
 * Shows localized alerts about storage, either when the platform's storage-full notification
 * arrives or on a direct call.
 */
#include "app/core/StorageNotices.h"

#include "app/core/LangUtil.h"
#include "platform/NotificationCenter.h"
#include "platform/StorageTrouble.h"
#include "platform/ui/AlertView.h"

namespace {
constexpr const char* kConfirmKey = "comfirm_btn_tip";
constexpr const char* kConfirmTable = "quilm";

void showNotice(const char* key) {
  // The title stays empty; the message comes from the default table and only the button's label
  // from the one named here.
  plat::ui::AlertView::create("", LangUtil::langForKey(key), {}, LangUtil::langForKey(kConfirmKey, kConfirmTable))
      ->show();
}
}  // namespace

StorageNotices& StorageNotices::sharedInstance() {
  static StorageNotices* notices = new StorageNotices();
  return *notices;
}

void StorageNotices::start() {
  // A second observer would show two alerts for each notification.
  if (started_) return;
  started_ = true;
  // The platform posts it on the main loop once each time the disk fills.
  plat::NotificationCenter::defaultCenter().addObserver(
      this, plat::kStorageFullNotification, [](const plat::Notification&) { showNotice(kStorageFullKey); });
}

void StorageNotices::showHistoryUnreadable() { showNotice(kHistoryUnreadableKey); }
