#include "browser/doc_host_site.h"

#include <webkit2/webkit2.h>

#include "browser/host_policy.h"
#include "browser/ie_view.h"
#include "browser/page_script.h"
#include "config/client_config.h"

namespace ardentia {

CDocHostSite::CDocHostSite(CIEView* owner) : owner_(owner) {}

CDocHostSite::~CDocHostSite() = default;

void CDocHostSite::Attach(WebKitWebView* view, WebKitUserContentManager* content) {
  const unsigned flags = owner_->OnGetHostInfo();
  // No 3-D border: the engine's view draws none. Themed controls: form controls follow
  // the desktop theme by themselves. No scroll bars: a user style sheet for the page.
  if ((flags & kFlagNoScrollBars) != 0) {
    g_autoptr(WebKitUserStyleSheet) sheet = webkit_user_style_sheet_new(
        HiddenScrollBarsStyleSheet(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
    webkit_user_content_manager_add_style_sheet(content, sheet);
  }
  // The context menu and the script dialogs stay the engine's own (the standard menu,
  // alert() with its own box); only permissions are decided here.
  signals_.Connect(view, "permission-request", G_CALLBACK(OnPermissionRequest), this);
}

int CDocHostSite::OnPermissionRequest(WebKitWebView* view, WebKitPermissionRequest* request,
                                      CDocHostSite*) {
  const char* uri = webkit_web_view_get_uri(view);
  const std::string cache = ClientConfig::Instance()->Cache();
  if (DecidePermissionRequest(uri != nullptr ? uri : "", cache) == PermissionAnswer::kGrant) {
    webkit_permission_request_allow(request);
    return TRUE;
  }
  return FALSE;  // the engine's default handler decides
}

}  // namespace ardentia
