/*
 * Sends the feature's requests through the base manager and chains them into a purchase: teacher
 * lookup, product request, confirmation card, then a branch on the code of the answer. Every
 * request starts from the signed-in user's id and token and adds its own parameters. loadProduct
 * reads its envelope here and keeps the result, while the other calls hand the envelope on to the
 * caller. The purchase steps carry the opening screen as a weak pointer, because it may close
 * while a request is pending. The card shown last stays reachable so that the recharge screen can
 * bring it back.
 */
#include "app/course/SuperStudentMgr.h"

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/core/BaseViewController.h"
#include "app/core/BugMgr.h"
#include "app/core/LangUtil.h"
#include "app/course/BecomeSuperStudent.h"
#include "app/money/InAPPPurchaseViewController.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Toast.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {
namespace superstudentmgr {
constexpr const char* kTable = "quilm";
constexpr const char* kProductListApi = "superstudent/trade/getProductList";
constexpr const char* kBuyApi = "superstudent/trade/buyProduct";
constexpr const char* kListApi = "superstudent/relation/getSuperstudentList";
constexpr const char* kReadApi = "superstudent/relation/readSuperstudent";
constexpr const char* kProductsFailedFormat = "加载超级学员商品列表出错 msg: %s";
constexpr const char* kFirstPageTime = "-1";

void toast(const std::string& text) { plat::ui::Toast::tip(text); }
std::string tormi(const char* key) { return LangUtil::langForKey(key, kTable); }
}  // namespace superstudentmgr
}  // namespace

// The instance is created on the first call and never deleted, so a late callback that goes
// through sharedInstance() still finds it.
SuperStudentMgr& SuperStudentMgr::sharedInstance() {
  static SuperStudentMgr* instance = new SuperStudentMgr();
  return *instance;
}

// Cancels no request, so a product reply still pending can fill the list again afterwards.
void SuperStudentMgr::resetForTesting() {
  productList_.clear();
  becomeSuperStudent_.reset();
  lastTid_.clear();
}

// Reads the login at each call, so a request made after a change of account carries the new id and
// token. The returned object is the caller's own to extend.
Json::Value SuperStudentMgr::signedInParams() const {
  const LoginUserModel login = LoginMgr::sharedInstance().getLoginUserInfo();
  Json::Value params(Json::objectValue);
  params["login_uid"] = login.login_uid;
  params["login_token"] = login.login_token;
  return params;
}

BaseMgr::RequestHandle SuperStudentMgr::loadProduct(ProductsBlock completion, FaildBlock faild) {
  using namespace superstudentmgr;
  Json::Value params = signedInParams();
  return queryApiName(
      kProductListApi, &params, kProductCacheSeconds, 0,
      [completion, faild](const Json::Value& envelope) {
        SuperStudentMgr& self = sharedInstance();
        // A refusal by the server ends in the same block as a transport failure, with the
        // envelope's message as its text.
        if (!isAccepted(envelope)) {
          if (faild) faild(messageOf(envelope));
          return;
        }
        const Json::Value* content = plat::json::find(envelope, "content");
        // An accepted reply without a list leaves the kept products as they were, and the
        // completion receives those. With two products held, a missing "content" completes with
        // two, an empty list with none.
        if (content && content->isArray()) {
          self.productList_.clear();
          for (const Json::Value& dic : *content) {
            // Entries that are not objects are dropped, so the list can be shorter than "content".
            if (dic.isObject()) self.productList_.push_back(std::make_shared<ProductModel>(ProductModel::fromDic(dic)));
          }
        }
        // Passes a reference to the manager's own vector. A caller that wants the products later
        // must copy it, since the next list clears it.
        if (completion) completion(self.productList_);
      },
      [faild](const std::string& error) {
        if (faild) faild(error);
      });
}

// A refused purchase also arrives in `completion`, so that block must read the code before it
// treats the purchase as paid.
BaseMgr::RequestHandle SuperStudentMgr::buyProduct(const std::string& productId, const std::string& studentUid,
                                                   const std::string& teacherUid, CompletionBlock completion,
                                                   FaildBlock faild) {
  Json::Value params = signedInParams();
  params["student_uid"] = studentUid;
  params["teacher_uid"] = teacherUid;
  params["product_id"] = productId;
  return postApiName(
      superstudentmgr::kBuyApi, &params,
      [completion](const Json::Value& envelope) {
        if (completion) completion(envelope);
      },
      [faild](const std::string& error) {
        if (faild) faild(error);
      });
}

BaseMgr::RequestHandle SuperStudentMgr::loadSupuerStudent(const std::string& teacherUid,
                                                          const std::optional<std::string>& lastTime,
                                                          int32_t pageSize, CompletionBlock completion,
                                                          CommonFaildBlock faild) {
  using namespace superstudentmgr;
  Json::Value params = signedInParams();
  params["target_uid"] = teacherUid;
  // No time and an empty time both ask for the first page.
  params["create_time"] = lastTime && !lastTime->empty() ? *lastTime : std::string(kFirstPageTime);
  // Only 0 is replaced: 0 sends "20" and 15 sends "15".
  params["page_size"] = plat::text::format("%d", pageSize == 0 ? kDefaultPageSize : pageSize);
  Json::Value options(Json::objectValue);
  // Names the key under which each list entry carries its user id, for the loading of users asked
  // for by kLoadUsersOption.
  options["uidKey"] = "uid";
  return queryApiName(
      kListApi, &params, 0, 0, kLoadUsersOption, options,
      [completion](const Json::Value& envelope) {
        if (completion) completion(envelope);
      },
      [faild](const Json::Value& failure) {
        if (faild) faild(failure);
      });
}

BaseMgr::RequestHandle SuperStudentMgr::readSuperStudent(CompletionBlock completion, FaildBlock faild) {
  Json::Value params = signedInParams();
  return queryApiName(
      superstudentmgr::kReadApi, &params, 0, 0,
      [completion](const Json::Value& envelope) {
        // Calling an empty std::function throws, hence the test before each block is called.
        if (completion) completion(envelope);
      },
      [faild](const std::string& error) {
        if (faild) faild(error);
      });
}

void SuperStudentMgr::initSuperStudentWithTid(const std::string& tid, const std::shared_ptr<BaseViewController>& vc,
                                              ReplyBlock handler) {
  using namespace superstudentmgr;
  // Set before the lookup, so it names this teacher even when a later step stops the purchase.
  lastTid_ = tid;
  std::weak_ptr<BaseViewController> weakVc = vc;
  // A weak pointer made from null locks to null just as an expired one does. This flag tells "no
  // opener was given", which goes on, from "the opener has closed", which stops.
  const bool hadOpener = vc != nullptr;
  UserMgr::sharedInstance().getUserWithUid(tid, [tid, weakVc, hadOpener, handler](const std::shared_ptr<UserModel>& teacher) {
    // Without a teacher record the attempt ends here, with no toast and no call of `handler`.
    if (!teacher) return;
    const std::string nickname = teacher->nickname;
    sharedInstance().loadProduct(
        [tid, weakVc, hadOpener, handler, nickname](const std::vector<std::shared_ptr<ProductModel>>& products) {
          if (products.empty()) {
            toast(tormi("fail_to_load_super_product"));
            return;
          }
          // Locked only now, after both asynchronous steps, so that waiting for them does not keep
          // the screen alive.
          auto opener = weakVc.lock();
          // The opener has gone meanwhile: nothing to offer the purchase on.
          if (hadOpener && !opener) return;
          // Only the first product is offered. A money_amount of 1990 reaches the card as 19
          // coins.
          const ProductModel& offer = *products.front();
          auto card = BecomeSuperStudent::initWithVC(opener, &nickname, offer.coins(), offer.product_id, tid);
          if (!card) return;
          // The manager's pointer is weak and does not keep the card alive. The handler is set
          // before the card shows, so it is in place for the user's first action.
          sharedInstance().becomeSuperStudent_ = card;
          card->setOption(handler);
          card->show();
        },
        [](const std::string& error) {
          // A failed product request goes to BugMgr only; `handler` is not called.
          BugMgr::sharedInstance().bugInfo(plat::text::format(kProductsFailedFormat, error.c_str()), kClassName);
        });
  });
}

void SuperStudentMgr::showSuperStudentWithTid(const std::string& tid, const std::shared_ptr<BaseViewController>& vc,
                                              GroupBlock completionBlock) {
  std::weak_ptr<BaseViewController> weakVc = vc;
  initSuperStudentWithTid(tid, vc, [weakVc, completionBlock](const Json::Value& reply) {
    sharedInstance().purchaseAnswered(reply, weakVc, completionBlock);
  });
}

void SuperStudentMgr::purchaseAnswered(const Json::Value& reply, const std::weak_ptr<BaseViewController>& vc,
                                       const GroupBlock& completion) {
  using namespace superstudentmgr;
  // A missing code becomes -1, which matches no known case and so can't pass for the success code
  // 0.
  const int code = plat::json::intValue(reply.get("code", -1));
  if (code == 0) {
    toast(tormi("payment_success"));
    const Json::Value* content = plat::json::find(reply, "content");
    std::string groupId;
    if (content && content->isObject()) groupId = BaseModel::getStringValueInDic(*content, "group_id");
    if (completion) completion(groupId);
    return;
  }
  if (code == kBalanceTooLowCode) {
    auto recharge = std::make_shared<InAPPPurchaseViewController>(InAPPPurchaseViewController::kTypeTopUp);
    // The card is looked up when this block runs. If it has been released by then, nothing is
    // shown.
    recharge->setOption([] {
      if (auto card = sharedInstance().becomeSuperStudent()) card->showViaAlpha();
    });
    // Unlike the step that shows the card, a closed opener does not stop this one: the recharge
    // screen is then presented from the key window's root.
    if (auto opener = vc.lock()) {
      opener->pushViewController(recharge, true);
      return;
    }
    plat::ui::Window* key = plat::ui::Application::sharedApplication().keyWindow();
    auto root = key ? std::dynamic_pointer_cast<plat::ui::ViewController>(key->rootViewController()) : nullptr;
    if (root) root->presentViewController(plat::ui::NavigationController::withRootViewController(recharge), true);
    return;
  }
  // The remaining codes end in a toast. `completion` runs for code 0 alone, so the caller isn't
  // told of a refusal.
  if (code == kNotActivatedCode) {
    toast(tormi("this_teacher_is_not_activate"));
  } else if (code == kNoNeedToBuyCode) {
    toast(tormi("vip_student_no_need_to_buy"));
  } else {
    toast(LangUtil::fill(LangUtil::langForKey("UnKnown code:%d"), {std::to_string(code)}));
  }
}
