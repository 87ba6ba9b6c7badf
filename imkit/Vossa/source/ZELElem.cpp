#include "imkit/Vossa/source/ZELElem.h"

#include "imkit/Vossa/source/ZELGroupMemberInfo.h"
#include "imkit/Vossa/source/ZELUserProfile.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/msg/GroupTipsElem.h"
#include "platform/Crypto.h"
#include "platform/Text.h"

namespace {

// The progress the transfer reports for the signed-in user's task.
uint32_t uploadProgress(const ZELText& self, uint32_t taskId) {
  if (!self) return 0;
  std::shared_ptr<imcore::UserImp> user = imcore::IMCoreCtx::GetInstance().GetUserImp(*self);
  if (!user) return 0;
  return static_cast<uint32_t>(user->GetBdhTaskProgress(static_cast<int>(taskId)));
}

template <typename T>
std::string describeAll(const std::vector<std::shared_ptr<T>>& items) {
  std::vector<std::string> texts;
  texts.reserve(items.size());
  for (const auto& item : items) texts.push_back(item ? item->description() : kZELNilText);
  return ZELDescribeList(texts);
}

}  // namespace

std::string ZELDescribeData(const ZELData& data) {
  if (!data) return kZELNilText;
  // Groups of four bytes, as data describes itself.
  const std::string digits = plat::Crypto::hex(*data);
  std::string out = "<";
  for (size_t i = 0; i < digits.size(); i += 8) {
    if (i > 0) out += ' ';
    out += digits.substr(i, 8);
  }
  return out + ">";
}

std::string ZELDescribeList(const std::vector<std::string>& items) {
  std::string out = "(\n";
  for (size_t i = 0; i < items.size(); ++i) {
    out += "    " + items[i] + (i + 1 < items.size() ? ",\n" : "\n");
  }
  return out + ")";
}

std::string ZELElem::description() const { return "ZELElem"; }

std::string ZELTextElem::description() const {
  return plat::text::format("ZELTextElem=text:%s", ZELDescribe(text).c_str());
}

std::string ZELImage::description() const {
  return plat::text::format("ZELImage=type:%d size:%d width:%d height:%d uuid:%s url=%s",
                            static_cast<int>(type), size, width, height, ZELDescribe(uuid).c_str(),
                            ZELDescribe(url).c_str());
}

std::string ZELImageElem::description() const {
  return plat::text::format("ZELImageElem=path:%s imagelist=%s", ZELDescribe(path).c_str(),
                            describeAll(imageList).c_str());
}

uint32_t ZELImageElem::getUploadingProgress() const {
  return uploadProgress(selfIdentifier, taskId);
}

void ZELImageElem::addImageVersion(int64_t type, uint32_t height, uint32_t width, uint32_t size,
                                   const std::string& url, const std::string& pictureId) {
  if (url.empty()) return;
  auto image = std::make_shared<ZELImage>();
  image->type = type;
  image->height = static_cast<int32_t>(height);
  image->width = static_cast<int32_t>(width);
  image->size = static_cast<int32_t>(size);
  image->url = url;
  image->uuid = plat::text::format("%x_%s", static_cast<unsigned>(type), pictureId.c_str());
  imageList.push_back(std::move(image));
}

std::string ZELSoundElem::description() const {
  return plat::text::format("ZELSoundElem=data:%s uuid:%s size:%d second:%d",
                            ZELDescribeData(data).c_str(), ZELDescribe(uuid).c_str(), dataSize,
                            second);
}

uint32_t ZELSoundElem::getUploadingProgress() const {
  return uploadProgress(selfIdentifier, taskId);
}

std::string ZELFileElem::description() const {
  return plat::text::format("ZELFileElem=data:%s uuid:%s size:%d name:%s",
                            ZELDescribeData(data).c_str(), ZELDescribe(uuid).c_str(), fileSize,
                            ZELDescribe(filename).c_str());
}

uint32_t ZELFileElem::getUploadingProgress() const {
  return uploadProgress(selfIdentifier, taskId);
}

std::string ZELLocationElem::description() const {
  return plat::text::format("ZELLocationElem=desc:%s latitude:%f longitude:%f",
                            ZELDescribe(desc).c_str(), latitude, longitude);
}

std::string ZELCustomElem::description() const {
  return plat::text::format("ZELCustomElem=data:%s desc:%s ext:%s sound:%s",
                            ZELDescribeData(data).c_str(), ZELDescribe(desc).c_str(),
                            ZELDescribe(ext).c_str(), ZELDescribe(sound).c_str());
}

std::string ZELFaceElem::description() const {
  return plat::text::format("ZELFaceElem=index:%d data:%s", index, ZELDescribeData(data).c_str());
}

std::string ZELGroupSystemElem::description() const {
  return plat::text::format(
      "ZELGroupSystemElem=type:%d group=%s user=%s msg=%s msg_key=%llu platform=%s",
      static_cast<int>(type), ZELDescribe(group).c_str(), ZELDescribe(user).c_str(),
      ZELDescribe(msg).c_str(), static_cast<unsigned long long>(msgKey),
      ZELDescribe(platform).c_str());
}

std::string ZELGroupTipsElemGroupInfo::description() const {
  return plat::text::format("ZELGroupTipsElemGroupInfo=type:%d value=%s", static_cast<int>(type),
                            ZELDescribe(value).c_str());
}

std::string ZELGroupTipsElemMemberInfo::description() const {
  return plat::text::format("ZELGroupTipsElemMemberInfo=identifier:%s shutupTime=%u",
                            ZELDescribe(identifier).c_str(), shutupTime);
}

std::string ZELGroupTipsElem::description() const {
  return plat::text::format(
      "ZELGroupTipsElem=group:%s type:%d opUser:%s userList:%s groupName:%s platform:%s",
      ZELDescribe(group).c_str(), static_cast<int>(type), ZELDescribe(opUser).c_str(),
      ZELDescribeList(userList).c_str(), ZELDescribe(groupName).c_str(),
      ZELDescribe(platform).c_str());
}

std::vector<std::shared_ptr<ZELGroupTipsElemMemberInfo>> ZELGroupTipsElemMemberInfo::listFromCore(
    const imcore::GroupTipsElem& tips) {
  std::vector<std::shared_ptr<ZELGroupTipsElemMemberInfo>> list;
  for (const imcore::GroupTipsElem_MemberInfo& member : tips.memberChangeList) {
    auto info = std::make_shared<ZELGroupTipsElemMemberInfo>();
    info->identifier = member.identifier;
    info->shutupTime = member.shutup_time;
    list.push_back(std::move(info));
  }
  return list;
}

std::shared_ptr<ZELGroupTipsElem> ZELGroupTipsElem::fromCore(const imcore::GroupTipsElem& tips) {
  auto elem = std::make_shared<ZELGroupTipsElem>();
  elem->group = tips.group;
  elem->type = tips.type;
  elem->opUser = tips.opUser;
  elem->userList = tips.userList;
  if (!tips.groupName.empty()) elem->groupName = tips.groupName;
  elem->memberChangeList = ZELGroupTipsElemMemberInfo::listFromCore(tips);
  for (const imcore::GroupTipsElem_GroupInfo& change : tips.groupChangeList) {
    auto info = std::make_shared<ZELGroupTipsElemGroupInfo>();
    info->type = change.type;
    info->value = change.value;
    elem->groupChangeList.push_back(std::move(info));
  }
  elem->opUserInfo = std::make_shared<ZELUserProfile>();
  elem->opUserInfo->initWithIMCore(tips.opUserInfo);
  elem->opGroupMemberInfo = std::make_shared<ZELGroupMemberInfo>();
  elem->opGroupMemberInfo->initWithIMCore(tips.opGroupMemberInfo);
  for (const auto& [identifier, profile] : tips.changedUserInfo) {
    auto record = std::make_shared<ZELUserProfile>();
    record->initWithIMCore(profile);
    if (!elem->changedUserInfo) elem->changedUserInfo.emplace();
    (*elem->changedUserInfo)[identifier] = std::move(record);
  }
  for (const auto& [identifier, member] : tips.changedGroupMemberInfo) {
    auto record = std::make_shared<ZELGroupMemberInfo>();
    record->initWithIMCore(member);
    if (!elem->changedGroupMemberInfo) elem->changedGroupMemberInfo.emplace();
    (*elem->changedGroupMemberInfo)[identifier] = std::move(record);
  }
  return elem;
}

std::string ZELSNSChangeInfo::description() const {
  return plat::text::format(
      "ZELSNSChangeInfo=identifier:%s nickname:%s wording:%s source:%s remark=%s",
      ZELDescribe(identifier).c_str(), ZELDescribe(nickname).c_str(), ZELDescribe(wording).c_str(),
      ZELDescribe(source).c_str(), ZELDescribe(remark).c_str());
}

std::string ZELSNSSystemElem::description() const {
  return plat::text::format("ZELSNSSystemElem=type:%d users:%s", static_cast<int>(type),
                            describeAll(users).c_str());
}

std::string ZELProfileSystemElem::description() const {
  return plat::text::format("ZELProfileSystemElem=type:%d fromUser:%s nickName:%s",
                            static_cast<int>(type), ZELDescribe(fromUser).c_str(),
                            ZELDescribe(nickName).c_str());
}

std::string ZELVideo::description() const {
  return plat::text::format("ZELVideo=uuid:%s type:%s size:%d duration:%d",
                            ZELDescribe(uuid).c_str(), ZELDescribe(type).c_str(), size, duration);
}

std::string ZELSnapshot::description() const {
  return plat::text::format("ZELSnapshot=uuid:%s type:%s size:%d width:%d height:%d",
                            ZELDescribe(uuid).c_str(), ZELDescribe(type).c_str(), size, width,
                            height);
}

std::string ZELVideoElem::description() const {
  const std::string videoText = video ? video->description() : kZELNilText;
  const std::string snapText = snapshot ? snapshot->description() : kZELNilText;
  return plat::text::format(
      "ZELVideoElem=videoPath:%s video:%s screenshotPath:%s screenshot:%s snapshot:%s",
      ZELDescribe(videoPath).c_str(), videoText.c_str(), ZELDescribe(snapshotPath).c_str(),
      snapText.c_str(), snapText.c_str());
}

uint32_t ZELVideoElem::getUploadingProgress() const {
  return uploadProgress(selfIdentifier, taskId);
}
