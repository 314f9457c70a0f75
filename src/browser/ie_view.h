// CIEView: the client's embedded browser view (a WebKitWebView). Besides showing pages it
// is where pages drive the client: command URLs, navigations to the game, new windows,
// the game window's close marker and the page's external object all become calls on the
// BrowserHost (the main frame and its windows).
#ifndef ARDENTIA_BROWSER_IE_VIEW_H
#define ARDENTIA_BROWSER_IE_VIEW_H

#include <gio/gio.h>

#include <chrono>
#include <memory>
#include <string>

#include "base/gobject_ref.h"
#include "base/main_loop_source.h"
#include "base/signal_connections.h"
#include "browser/doc_host_site.h"
#include "browser/navigation_decision.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitUserContentManager WebKitUserContentManager;

namespace ardentia {

class CIEView {
 public:
  // The child id a view has in its holder and in the game window.
  static constexpr int kChildId = 131;
  // The host flags: no 3-D border, no scroll bars, themed controls.
  static constexpr unsigned kHostFlags = CDocHostSite::kFlagNo3DBorder |
                                         CDocHostSite::kFlagNoScrollBars |
                                         CDocHostSite::kFlagThemedControls;

  CIEView();
  virtual ~CIEView();
  CIEView(const CIEView&) = delete;
  CIEView& operator=(const CIEView&) = delete;

  // Creates the browser as a child of `parent`: placed at (x, y) and sized width × height
  // in a GtkFixed, filling any other container; left unplaced without a parent. Shown.
  // With `related`, the view joins that view's web process instead of starting one of its
  // own (the session is the same either way). False when the view exists already.
  bool Create(GtkWidget* parent, int x, int y, int width, int height, int id = kChildId,
              WebKitWebView* related = nullptr);
  // Places the view in its GtkFixed parent (or only sizes it in another container).
  void MoveWindow(int x, int y, int width, int height);

  // Asks the browser to go to `url`, passed on unchanged (an empty text too).
  void Navigate(const std::string& url);
  // The browser's own reload of the current page.
  void Refresh();

  // The browser's current location; empty before the first page.
  std::string LocationUrl() const;
  // A view is the game view when it lies in the game window, or, when there is no game
  // window, in the retired one.
  bool IsGameView() const;

  // The page's external object.
  void InvokeClient(const std::string& name);
  // Sends WM_USER+107 to the game window (else the retired one) and returns after it has
  // been handled; with neither it goes nowhere.
  void GetNewMsg();
  // Sends WM_USER+106 with the name (UTF-8, valid during the call) to the same window.
  void GetGsName(const std::string& name);

  // How long a page's server may take to start its answer. A portal that accepts the
  // connection and never answers would otherwise leave the view blank for good (the
  // engine sets no limit of its own); 30 s, as every other request of the client.
  static constexpr std::chrono::milliseconds kAnswerTimeLimit{30000};
  // The limit for this view (tests shorten it).
  void set_answer_time_limit(std::chrono::milliseconds limit) { answer_time_limit_ = limit; }

  // The host flags reported to the site.
  unsigned OnGetHostInfo() const { return host_flags_; }

  GtkWidget* widget() const;
  WebKitWebView* web_view() const { return view_.get(); }
  int id() const { return id_; }

 protected:
  // The navigation and reload behind Navigate and Refresh; a test may replace them.
  virtual void NavigateImpl(const std::string& url);
  virtual void RefreshImpl();
  // The client-invoke hook behind Invoke_Client; does nothing.
  virtual void OnClientInvoke(const std::string& name);
  // A request to open a new window for `url`; true when the client took it over (the
  // window is then not opened).
  virtual bool OnNewWindow(const std::string& url);

  // Navigation complete (the location is read from the browser) and document complete.
  void OnNavigateComplete();
  void OnDocumentComplete(const std::string& url);

 private:
  // Before a navigation (of the page or a frame) or a new window: the decision from the
  // URL, this view's place and the configured patterns; then its action on the host.
  NavigationDecision Decide(const std::string& url, bool new_window) const;
  void Apply(const NavigationDecision& decision);

  // The engine's signal handlers, in the implementation.
  friend struct CIEViewCallbacks;

  const unsigned host_flags_ = kHostFlags;
  int id_ = kChildId;
  // A load has begun: its server's answer is awaited for the time limit, after which
  // the load is stopped and fails as timed out.
  void StartAnswerTimer();

  // Set when a load fails: its closing "finished" completes no document.
  bool load_failed_ = false;
  // The view stopped the load for want of an answer.
  bool timed_out_ = false;
  // The address whose connection was dropped under it, and how often it was loaded
  // again since, until a document commits; past kReloadsAfterDrop the client's page shows.
  std::string dropped_url_;
  int reloads_after_drop_ = 0;
  static constexpr int kReloadsAfterDrop = 2;
  MainLoopSource reload_timer_;
  GObjectRef<GCancellable> reload_cancel_;
  void ReloadAfterDrop();
  void CancelReloadAfterDrop();
  // The last navigation that sends a body (a form's POST); it is never sent again
  // unasked.
  std::string last_posted_url_;
  std::chrono::milliseconds answer_time_limit_ = kAnswerTimeLimit;
  MainLoopSource answer_timer_;
  GObjectRef<WebKitUserContentManager> content_;
  GObjectRef<WebKitWebView> view_;
  std::unique_ptr<CDocHostSite> site_;
  SignalConnections signals_;
};

}  // namespace ardentia

#endif
