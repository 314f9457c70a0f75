// CDocHostSite: the host side of a view's browser. It answers the engine's host questions
// for its owner view: the display flags (no border, scroll bars hidden), the standard
// context menu and the engine's own dialogs, and the permission policy (the portal's own
// pages get what they ask for; other pages keep the engine's default).
#ifndef ARDENTIA_BROWSER_DOC_HOST_SITE_H
#define ARDENTIA_BROWSER_DOC_HOST_SITE_H

#include "base/signal_connections.h"

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitUserContentManager WebKitUserContentManager;
typedef struct _WebKitPermissionRequest WebKitPermissionRequest;

namespace ardentia {

class CIEView;

class CDocHostSite {
 public:
  // Host display flags, as the view reports them.
  static constexpr unsigned kFlagNo3DBorder = 0x4;
  static constexpr unsigned kFlagNoScrollBars = 0x8;
  static constexpr unsigned kFlagThemedControls = 0x40000;

  explicit CDocHostSite(CIEView* owner);
  ~CDocHostSite();
  CDocHostSite(const CDocHostSite&) = delete;
  CDocHostSite& operator=(const CDocHostSite&) = delete;

  // Connects the site to the owner's browser and content manager.
  void Attach(WebKitWebView* view, WebKitUserContentManager* content);

  CIEView* owner() const { return owner_; }

 private:
  static int OnPermissionRequest(WebKitWebView* view, WebKitPermissionRequest* request,
                                 CDocHostSite* self);

  CIEView* owner_;
  SignalConnections signals_;
};

}  // namespace ardentia

#endif
