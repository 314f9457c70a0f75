#include "browser/ie_view.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <utility>

#include "app/app_message.h"
#include "browser/browser_host.h"
#include "browser/browser_popup.h"
#include "browser/load_failure_page.h"
#include "browser/page_script.h"
#include "config/browser_features.h"
#include "config/browser_session.h"
#include "config/client_config.h"

namespace ardentia {
namespace {

// What an address the engine cannot show, such as the marker, loads instead of the
// engine's error page: a real, empty document.
constexpr char kEmptyDocument[] = "<!DOCTYPE html><html><head></head><body></body></html>";

std::string TextOf(const char* text) { return text != nullptr ? text : ""; }

// An about: address (the engine shows about:blank and about:srcdoc itself and fails on
// every other one).
bool IsAboutAddress(std::string_view url) { return LowerCaseCopy(url).starts_with("about:"); }

}  // namespace

// The engine's signal handlers. The engine delivers every one of them on the GUI thread.
struct CIEViewCallbacks {
  static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, CIEView* self) {
    // New windows are decided where every one of them arrives, "create" (window.open
    // never passes a new-window policy decision); responses keep the engine's default.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const std::string url = TextOf(webkit_uri_request_get_uri(request));
    const std::string method = TextOf(webkit_uri_request_get_http_method(request));
    if (!method.empty() && method != "GET") {
      self->last_posted_url_ = url;
    } else if (self->last_posted_url_ == url) {
      self->last_posted_url_.clear();
    }
    // Without a working sandbox nothing but the client's own about: documents is loaded.
    if (BrowserSandboxState() == SandboxState::kUnavailable && !IsAboutAddress(url)) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    // Taken for the page and for each of its frames alike: the engine asks for both.
    // The decision is settled before any action runs, as an action may run a nested
    // loop (the quit question).
    const NavigationDecision verdict = self->Decide(url, /*new_window=*/false);
    if (verdict.cancel) webkit_policy_decision_ignore(decision);
    self->Apply(verdict);
    return verdict.cancel ? TRUE : FALSE;
  }

  static GtkWidget* OnCreate(WebKitWebView* view, WebKitNavigationAction* action,
                             CIEView* self) {
    const std::string url =
        TextOf(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
    if (self->OnNewWindow(url)) return nullptr;
    if (BrowserSandboxState() == SandboxState::kUnavailable) return nullptr;
    return GTK_WIDGET(BrowserPopup::Open(view));
  }

  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, CIEView* self) {
    if (event == WEBKIT_LOAD_STARTED) {
      // This load goes ahead of a second attempt still to come (or is that attempt).
      self->CancelReloadAfterDrop();
      self->StartAnswerTimer();
    } else if (event != WEBKIT_LOAD_REDIRECTED) {
      self->answer_timer_.Remove();
    }
    if (event == WEBKIT_LOAD_COMMITTED) {
      self->dropped_url_.clear();
      self->OnNavigateComplete();
    } else if (event == WEBKIT_LOAD_FINISHED) {
      // A failed load ends with "finished" too, but it completed no document; the error
      // page (or the empty document) that follows completes its own.
      if (self->load_failed_) {
        self->load_failed_ = false;
        return;
      }
      self->OnDocumentComplete(TextOf(webkit_web_view_get_uri(view)));
    }
  }

  static gboolean OnLoadFailed(WebKitWebView* view, WebKitLoadEvent, const char* uri,
                               GError* error, CIEView* self) {
    self->load_failed_ = true;
    self->answer_timer_.Remove();
    const bool timed_out = std::exchange(self->timed_out_, false);
    // The engine cannot show about: addresses other than about:blank, and would commit
    // its error page under them. The marker about:blank3 must be a real page, so such an
    // address gets an empty document committed under the same address instead.
    if (g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI) &&
        IsAboutAddress(TextOf(uri))) {
      webkit_web_view_load_alternate_html(view, kEmptyDocument, uri, nullptr);
      return TRUE;
    }
    const std::string address = TextOf(uri);
    const FailedLoad load{address, g_quark_to_string(error->domain), error->code};
    // A connection the network layer dropped under the page says nothing of the server:
    // the address is loaded again (unless the page sent a form to it), a few times at
    // most, and the last attempt's own failure is what the player sees.
    if (!timed_out && IsDroppedConnection(load) && self->last_posted_url_ != address) {
      if (self->dropped_url_ != address) {
        self->dropped_url_ = address;
        self->reloads_after_drop_ = 0;
      }
      if (self->reloads_after_drop_ < CIEView::kReloadsAfterDrop) {
        ++self->reloads_after_drop_;
        self->ReloadAfterDrop();
        return TRUE;
      }
    }
    // A portal page that could not be fetched shows the client's page, with a way to try
    // again, in place of the engine's bare text. A certificate the engine refused stays
    // refused: the page offers only to try the same address again.
    // The load the view stopped for want of an answer ends as cancelled.
    const std::optional<LoadFailure> failure =
        timed_out ? std::optional(LoadFailure::kTimedOut) : PortalLoadFailure(load);
    if (failure) {
      const std::string page = LoadFailurePage(*failure, address);
      webkit_web_view_load_alternate_html(view, page.c_str(), uri, nullptr);
      return TRUE;
    }
    return FALSE;  // the engine's own error page
  }

  // The page script's channel (page_script.h): the engine asks this very view, so the
  // message comes from a page this view shows, never from a pop-up that shares its
  // scripts. A page's own prompt keeps the engine's box.
  static gboolean OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, CIEView* self) {
    if (webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_PROMPT) return FALSE;
    const std::string prompt = TextOf(webkit_script_dialog_get_message(dialog));
    if (!IsPageChannelText(prompt)) return FALSE;
    const std::optional<PageMessage> message = ReadPageMessage(prompt);
    if (!message) return TRUE;
    switch (message->kind) {
      case PageMessage::Kind::kHello:
        webkit_script_dialog_prompt_set_text(dialog, kPageChannelReady);
        break;
      case PageMessage::Kind::kClientInvoke:
        self->InvokeClient(message->text);
        break;
      case PageMessage::Kind::kNewMessage:
        self->GetNewMsg();
        break;
      case PageMessage::Kind::kGameName:
        self->GetGsName(message->text);
        break;
      case PageMessage::Kind::kNavigate:
        // A command text the engine could not take as a navigation; the page's own
        // attempt has been stopped already.
        self->Apply(self->Decide(message->text, /*new_window=*/false));
        break;
    }
    return TRUE;
  }
};

CIEView::CIEView() = default;

CIEView::~CIEView() {
  answer_timer_.Remove();
  CancelReloadAfterDrop();
  signals_.DisconnectAll();
  site_.reset();
  // Takes the browser out of its parent (if the parent is not gone already).
  if (view_) gtk_widget_destroy(GTK_WIDGET(view_.get()));
}

bool CIEView::Create(GtkWidget* parent, int x, int y, int width, int height, int id,
                     WebKitWebView* related) {
  if (view_) return false;
  id_ = id;

  content_ = GObjectRef<WebKitUserContentManager>::Take(webkit_user_content_manager_new());
  g_autoptr(WebKitUserScript) script = webkit_user_script_new(
      PageScriptSource(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_.get(), script);

  // A related view takes its web context from the view it relates to. It keeps the
  // content manager given here, so its pages' messages reach this view's handler.
  view_ = GObjectRef<WebKitWebView>::Sink(WEBKIT_WEB_VIEW(
      related != nullptr
          ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "settings",
                         BrowserSettings(), "user-content-manager", content_.get(), nullptr)
          : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", BrowserContext(), "settings",
                         BrowserSettings(), "user-content-manager", content_.get(), nullptr)));
  GtkWidget* widget = GTK_WIDGET(view_.get());
  g_object_set_data(G_OBJECT(widget), "ardentia-child-id", GINT_TO_POINTER(id));

  // The control site: the host's answers to the engine.
  site_ = std::make_unique<CDocHostSite>(this);
  site_->Attach(view_.get(), content_.get());

  signals_.Connect(view_.get(), "decide-policy", G_CALLBACK(CIEViewCallbacks::OnDecidePolicy),
                   this);
  signals_.Connect(view_.get(), "create", G_CALLBACK(CIEViewCallbacks::OnCreate), this);
  signals_.Connect(view_.get(), "load-changed", G_CALLBACK(CIEViewCallbacks::OnLoadChanged),
                   this);
  signals_.Connect(view_.get(), "load-failed", G_CALLBACK(CIEViewCallbacks::OnLoadFailed),
                   this);
  signals_.Connect(view_.get(), "script-dialog", G_CALLBACK(CIEViewCallbacks::OnScriptDialog),
                   this);

  gtk_widget_set_size_request(widget, width, height);
  if (parent != nullptr && GTK_IS_FIXED(parent)) {
    gtk_fixed_put(GTK_FIXED(parent), widget, x, y);
  } else if (parent != nullptr && GTK_IS_CONTAINER(parent)) {
    gtk_container_add(GTK_CONTAINER(parent), widget);
  }
  gtk_widget_show(widget);
  return true;
}

void CIEView::MoveWindow(int x, int y, int width, int height) {
  if (!view_) return;
  GtkWidget* widget = GTK_WIDGET(view_.get());
  GtkWidget* parent = gtk_widget_get_parent(widget);
  if (parent != nullptr && GTK_IS_FIXED(parent)) gtk_fixed_move(GTK_FIXED(parent), widget, x, y);
  gtk_widget_set_size_request(widget, width, height);
  gtk_widget_queue_draw(widget);
}

GtkWidget* CIEView::widget() const { return view_ ? GTK_WIDGET(view_.get()) : nullptr; }

void CIEView::Navigate(const std::string& url) {
  // The engine shows no dialog boxes of its own for script errors, so there is no silent
  // mode to switch on; page dialogs such as alert() keep the engine's own box.
  NavigateImpl(url);
}

void CIEView::NavigateImpl(const std::string& url) {
  if (!view_) return;
  CancelReloadAfterDrop();
  if (BrowserSandboxState() == SandboxState::kUnavailable && !IsAboutAddress(url)) {
    webkit_web_view_load_html(view_.get(), SandboxUnavailablePage(), "about:blank");
    return;
  }
  webkit_web_view_load_uri(view_.get(), url.c_str());
}

void CIEView::Refresh() { RefreshImpl(); }

void CIEView::StartAnswerTimer() {
  timed_out_ = false;
  answer_timer_.Set(g_timeout_add(
      static_cast<guint>(answer_time_limit_.count()),
      +[](gpointer data) -> gboolean {
        auto* self = static_cast<CIEView*>(data);
        self->answer_timer_.Forget();
        if (self->view_ && webkit_web_view_is_loading(self->view_.get())) {
          self->timed_out_ = true;
          webkit_web_view_stop_loading(self->view_.get());
        }
        return G_SOURCE_REMOVE;
      },
      this));
}

void CIEView::ReloadAfterDrop() {
  // The engine opens a connection of its own ahead of every load it is asked for by
  // address, and when that one fails first (on a certificate it refuses, for instance)
  // the network layer now and then drops the page's load with it. A
  // navigation the document starts itself goes without that connection, so the address
  // is loaded again that way, in the client's own script world; where no document runs
  // it, by address.
  reload_timer_.Set(g_idle_add(
      +[](gpointer data) -> gboolean {
        auto* self = static_cast<CIEView*>(data);
        self->reload_timer_.Forget();
        if (!self->view_) return G_SOURCE_REMOVE;
        GVariantDict args;
        g_variant_dict_init(&args, nullptr);
        g_variant_dict_insert(&args, "url", "s", self->dropped_url_.c_str());
        self->reload_cancel_ = GObjectRef<GCancellable>::Take(g_cancellable_new());
        webkit_web_view_call_async_javascript_function(
            self->view_.get(), "location.assign(url);", -1, g_variant_dict_end(&args),
            "ardentia-client", nullptr, self->reload_cancel_.get(),
            +[](GObject* source, GAsyncResult* result, gpointer data) {
              g_autoptr(GError) error = nullptr;
              g_autoptr(JSCValue) value = webkit_web_view_call_async_javascript_function_finish(
                  WEBKIT_WEB_VIEW(source), result, &error);
              (void)value;  // location.assign() answers nothing
              // Cancelled: the view is gone, or a load went ahead.
              if (error == nullptr || g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
                return;
              auto* self = static_cast<CIEView*>(data);
              webkit_web_view_load_uri(self->view_.get(), self->dropped_url_.c_str());
            },
            self);
        return G_SOURCE_REMOVE;
      },
      this));
}

void CIEView::CancelReloadAfterDrop() {
  reload_timer_.Remove();
  if (reload_cancel_) g_cancellable_cancel(reload_cancel_.get());
  reload_cancel_.reset();
}

void CIEView::RefreshImpl() {
  if (view_) webkit_web_view_reload(view_.get());
}

std::string CIEView::LocationUrl() const {
  return view_ ? TextOf(webkit_web_view_get_uri(view_.get())) : std::string();
}

bool CIEView::IsGameView() const {
  if (!view_) return false;
  const GameWindowRef game = ActiveGameWindow(GetBrowserHost());
  if (game.window == nullptr) return false;
  GtkWidget* widget = GTK_WIDGET(view_.get());
  return widget == game.window || gtk_widget_is_ancestor(widget, game.window);
}

void CIEView::InvokeClient(const std::string& name) { OnClientInvoke(name); }

void CIEView::OnClientInvoke(const std::string&) {}

void CIEView::GetNewMsg() {
  const GameWindowRef target = ActiveGameWindow(GetBrowserHost());
  if (target.handle != 0) SendAppMessage(target.handle, kMsgNewMessage, 0, 0);
}

void CIEView::GetGsName(const std::string& name) {
  const GameWindowRef target = ActiveGameWindow(GetBrowserHost());
  if (target.handle != 0) {
    SendAppMessage(target.handle, kMsgGameName, 0, reinterpret_cast<std::intptr_t>(name.c_str()));
  }
}

bool CIEView::OnNewWindow(const std::string& url) {
  const NavigationDecision decision = Decide(url, /*new_window=*/true);
  Apply(decision);
  return decision.cancel;
}

void CIEView::OnNavigateComplete() {
  // The event carries no URL; the browser's location is read instead.
  BrowserHost* host = GetBrowserHost();
  if (host != nullptr && IsMarkerNavigationComplete(LocationUrl(), IsGameView())) {
    host->ReturnToLogin();
  }
}

void CIEView::OnDocumentComplete(const std::string& url) {
  BrowserHost* host = GetBrowserHost();
  // Posted, never sent: the window this releases holds this view, whose handler is
  // still running.
  if (host != nullptr && IsMarkerDocumentComplete(url, IsGameView())) {
    PostAppMessage(host->MainFrameHandle(), kMsgGameReleased, 0, 0);
  }
}

NavigationDecision CIEView::Decide(const std::string& url, bool new_window) const {
  const BrowserHost* host = GetBrowserHost();
  const ClientConfig* config = ClientConfig::Instance();
  const std::string game_check = config->GameCheck();
  const std::string login_check = config->LoginCheck();
  const NavigationContext context{.is_game_view = IsGameView(),
                                  .login_window_exists =
                                      host != nullptr && host->LoginWindowExists(),
                                  .game_check = game_check,
                                  .login_check = login_check};
  return new_window ? DecideNewWindow(url, context) : DecideBeforeNavigate(url, context);
}

void CIEView::Apply(const NavigationDecision& decision) {
  BrowserHost* host = GetBrowserHost();
  if (host == nullptr) return;
  switch (decision.action) {
    case NavigationAction::kNone:
      break;
    case NavigationAction::kHideLoginWindow:
      host->ShowLoginWindow(false);
      break;
    case NavigationAction::kConfirmQuit:
      host->ConfirmQuit();
      break;
    case NavigationAction::kSwitchToGame:
      host->SwitchToGame(decision.url);
      break;
    case NavigationAction::kShowChoosePicture:
      host->ShowChoosePicture();
      break;
  }
}

}  // namespace ardentia
