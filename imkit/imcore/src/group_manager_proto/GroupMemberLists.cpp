// The group manager's member lists: "group_open_svc.get_group_info"
// sub-command 2, as the whole list (page after page, one report) and as
// one page with the cursor of the next (also filtered by role).
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "imkit/imcore/src/IdCvt.h"
#include "imkit/imcore/src/group_assistant/GroupAssistant.h"
#include "imkit/imcore/src/group_manager_proto/GroupManager.h"
#include "imkit/imcore/src/group_manager_proto/GroupPublicRecords.h"
#include "imkit/imcore/src/group_manager_proto/GroupRequestFrame.h"
#include "imkit/imcore/src/pbgen/commands/AppDefinedData.h"
#include "imkit/imcore/src/pbgen/commands/GroupSelection.h"
#include "imkit/imcore/src/pbgen/commands/RelationPaging.h"

namespace imcore {

namespace group_member_lists {

using MembersFn = std::function<void(uint64_t nextCursor, std::vector<MemberInfo> members)>;

// The reply's members with identifiers, in reply order: a member whose tiny
// id converts to no identifier is left out. A failed conversion answers
// the callback as it failed.
template <class Callback>
void ConvertPage(const std::string& identifier, const group_info::RspBody& rsp,
                 const GroupCallbackShare<Callback>& cb, MembersFn done) {
  // A reference into the reply, used directly only while the ids are collected. The success
  // handler captures `page` by value, which copies the whole message, so it can still read the
  // members and the next cursor after `rsp` is gone.
  const auto& page = rsp.msg_subcmd0x2_rsp_body();
  std::vector<uint64_t> tinyids;
  tinyids.reserve(page.rpt_msg_group_member_info_size());
  for (const auto& member : page.rpt_msg_group_member_info()) {
    tinyids.push_back(member.uint64_member_tiny_id());
  }
  IdCvt* cvt = IMCoreCtx::GetInstance().GetUserImp(identifier)->GetIdCvt();
  cvt->TinyIdToUserId(
      tinyids,
      [page, done = std::move(done)](const std::vector<ZELUser>& users) {
        std::map<uint64_t, std::string> byTinyId;
        for (const ZELUser& user : users) byTinyId[user.tinyid] = user.identifier;
        std::vector<MemberInfo> members;
        for (const auto& entry : page.rpt_msg_group_member_info()) {
          auto found = byTinyId.find(entry.uint64_member_tiny_id());
          // Skipping makes a page shorter than the reply: with tiny ids 5, 6, 7 and no identifier
          // for 6, two members are passed on. A page can even end up empty while its next cursor
          // is not 0, so an empty page does not mean the end of the list.
          if (found == byTinyId.end() || found->second.empty()) continue;
          MemberInfo member = MemberInfoOf(entry);
          member.member = found->second;
          members.push_back(std::move(member));
        }
        // The cursor is handed on unchanged, whatever was left out of the members.
        done(page.uint64_next_seq(), std::move(members));
      },
      [cb](int code, const std::string& text) {
        IMCORE_LOGE("TinyIdToUserId failed: %d", code);
        cb->OnError(code, text);
      });
}

// Sends one page request; false when it does not serialise (the callback
// then hears 6002).
template <class Callback>
bool SendPage(const std::string& identifier, const std::string& groupId, uint64_t cursor,
              group_info::GroupMemberInfo selection,
              std::optional<group_info::GroupMemberRoleFilter> roleFilter,
              const GroupCallbackShare<Callback>& cb,
              std::function<void(group_info::RspBody&)> onPage) {
  // The selection and the role filter are moved into the request and must not be used after this
  // line.
  const group_info::ReqBody req =
      BuildGetMemberListReq(groupId, cursor, std::move(selection), std::move(roleFilter));
  IMCORE_LOGI("get member list: group=%s next=%llu", groupId.c_str(),
              static_cast<unsigned long long>(cursor));
  std::string body;
  if (!group_frame::Serialise(req, "GetGroupBaseInfo", cb, &body)) return false;
  group_frame::Send<group_info::RspBody>(identifier, kCmdGetGroupInfo, body, cb,
                                         std::move(onPage), kTextParseResponseFailed);
  // True means only that the request was handed to Send. Later failures reach the caller through
  // the callback, and after false the callback has been answered already, so callers must not
  // report the error a second time.
  return true;
}

// One page of the whole-list chain. `asked` holds every cursor the chain
// has sent: a reply that names one again ends the chain with 6003 instead
// of asking the same pages without end.
bool ListPage(const std::string& identifier, const std::string& groupId, uint64_t cursor,
              std::vector<MemberInfo> collected, std::set<uint64_t> asked,
              const GroupCallbackShare<IGroupMemberCallback>& cb) {
  std::shared_ptr<UserImp> user = IMCoreCtx::GetInstance().GetUserImp(identifier);
  // The settings are read again for every page.
  const GetMemberInfoOption option = user->GetGroupAssistant()->BuildGetMemberInfoOption(groupId, {});
  // Only the keys of the custom settings are needed, to name the fields the service should return;
  // their values are not used.
  std::set<std::string> keys;
  for (const auto& [key, value] : option.custom) keys.insert(key);
  // Recorded before sending, so a reply that points back to the very page just asked for is caught
  // too.
  asked.insert(cursor);
  // Carries the state of the chain from one page to the next without any shared object. The
  // handler is mutable so that `collected` can really be moved out instead of copied for each
  // page, which also means it can serve one reply only: a second run would find the list already
  // moved away.
  auto onPage = [identifier, groupId, collected = std::move(collected), asked,
                 cb](group_info::RspBody& rsp) mutable {
    ConvertPage<IGroupMemberCallback>(
        identifier, rsp, cb,
        [identifier, groupId, collected = std::move(collected), asked, cb](
            uint64_t next, std::vector<MemberInfo> members) mutable {
          collected.insert(collected.end(), std::make_move_iterator(members.begin()),
                           std::make_move_iterator(members.end()));
          // This test has to come before the one for repeats. A list read from the start has
          // cursor 0 in `asked`, so with the order swapped its normal end would be reported as a
          // stalled chain.
          if (next == 0) {
            IMCORE_LOGI("member list finish: group=%s next=%llu", groupId.c_str(),
                        static_cast<unsigned long long>(next));
            cb->OnSuccess(collected);
            return;
          }
          // For example, page 0 names 50 and page 50 names 50 again: `asked` is then {0, 50}, and
          // the chain stops with the error. The members collected so far are dropped, not
          // delivered as a partial list.
          if (asked.count(next) != 0) {
            IMCORE_LOGE("member list repeats: group=%s next=%llu", groupId.c_str(),
                        static_cast<unsigned long long>(next));
            cb->OnError(kErrPagingStalled, kTextPagingStalled);
            return;
          }
          IMCORE_LOGI("member list continue: group=%s next=%llu", groupId.c_str(),
                      static_cast<unsigned long long>(next));
          // The result can be ignored, because a page that cannot be sent has already answered the
          // callback through SendPage.
          ListPage(identifier, groupId, next, std::move(collected), std::move(asked), cb);
        });
  };
  return SendPage<IGroupMemberCallback>(
      identifier, groupId, cursor,
      MemberSelection(option.flags, MemberSelectionSender::MemberList, keys), std::nullopt, cb,
      std::move(onPage));
}

// Reads a single page and keeps nothing between calls. The caller passes the received nextSeq back
// as `cursor` for the following page, stops at 0, and has to notice repeated cursors itself, since
// the check in ListPage does not apply here. Flags and tags come from the caller and not from the
// user's settings.
bool OnePage(const std::string& identifier, const std::string& groupId, uint64_t flags,
             std::optional<group_info::GroupMemberRoleFilter> roleFilter,
             const std::vector<std::string>& tags, uint64_t cursor,
             std::shared_ptr<IGroupMemberCallbackV2> callback) {
  auto cb = ShareGroupCallback(std::move(callback));
  auto onPage = [identifier, cb](group_info::RspBody& rsp) {
    ConvertPage<IGroupMemberCallbackV2>(identifier, rsp, cb,
                                        [cb](uint64_t next, std::vector<MemberInfo> members) {
                                          GroupMemberInfoPage page;
                                          page.nextSeq = next;
                                          page.members = std::move(members);
                                          cb->OnSuccess(page);
                                        });
  };
  return SendPage<IGroupMemberCallbackV2>(
      identifier, groupId, cursor, MemberSelection(flags, MemberSelectionSender::MembersV2, tags),
      std::move(roleFilter), cb, std::move(onPage));
}

}  // namespace group_member_lists

// Can also continue a list: `members` is placed ahead of what the pages bring, so two known
// members and cursor 50 give a report that starts with those two. The record of asked cursors
// starts empty, so cursors used before this call are not recognised as repeats. The returned bool
// covers the first page only.
bool GetGroupMemberListImpl(const std::string& identifier, const std::string& groupId,
                            uint64_t cursor, const std::vector<MemberInfo>& members,
                            std::shared_ptr<IGroupMemberCallback> callback) {
  return group_member_lists::ListPage(identifier, groupId, cursor, members, {},
                                      ShareGroupCallback(std::move(callback)));
}

// Starts at cursor 0 with nothing collected. The bool is dropped because the callback hears of a
// failed send anyway.
void GroupManager::GetGroupMembers(const std::string& groupId, std::shared_ptr<IGroupMemberCallback> cb) {
  GetGroupMemberListImpl(identifier_, groupId, 0, {}, std::move(cb));
}

void GroupManager::GetGroupMembersV2(const std::string& groupId, uint64_t flags, const Ids& tags,
                                     uint64_t nextSeq, std::shared_ptr<IGroupMemberCallbackV2> cb) {
  group_member_lists::OnePage(identifier_, groupId, flags, std::nullopt, tags, nextSeq,
                              std::move(cb));
}

// Differs from GetGroupMembersV2 only in the role filter, which goes into the request; nothing is
// filtered by role after the reply. Keep the same filter while following the cursors of one list.
void GroupManager::GetGroupMembersByFilter(const std::string& groupId, uint64_t flags,
                                           GroupMemRoleFilter filter, const Ids& tags,
                                           uint64_t nextSeq, std::shared_ptr<IGroupMemberCallbackV2> cb) {
  group_member_lists::OnePage(identifier_, groupId, flags, RoleFilterFromBits(filter), tags,
                              nextSeq, std::move(cb));
}

}  // namespace imcore
