#include "windows/game_wnd.h"

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cmath>

#include "app/main_frame.h"
#include "browser/navigation_decision.h"
#include "config/client_config.h"
#include "config/host_ops.h"
#include "config/resources.h"
#include "skin/skin_layout.h"
#include "windows/cache_cleaner.h"
#include "windows/view_placement.h"

namespace ardentia {
namespace {

struct PortalButton {
  const char* name;
  std::string (ClientConfig::*url)() const;
};
constexpr PortalButton kPortalButtons[] = {
    {"home", &ClientConfig::GwUrl},
    {"bbs", &ClientConfig::BbsUrl},
    {"kf", &ClientConfig::KfUrl},
    {"pay", &ClientConfig::PaymentUrl},
};

// The buttons that show the hand cursor.
constexpr const char* kHandButtons[] = {"home", "bbs",  "kf",  "refresh", "lock",
                                        "pay",  "more", "vip", "host",    "cache"};

// How far (pixels) the pointer goes with the button held before a press moves the window.
constexpr double kDragThreshold = 3;

}  // namespace

CGameWnd::CGameWnd(std::string section) : CSkinWnd2(std::move(section)) {
  g_weak_ref_init(&process_peer_, nullptr);
}

CGameWnd::~CGameWnd() {
  // The browser goes before the window that holds it.
  if (view_->widget() != nullptr) RemoveChild(view_->widget());
  view_.reset();
  g_weak_ref_clear(&process_peer_);
}

void CGameWnd::ShareWebProcessWith(CIEView& view) {
  g_weak_ref_set(&process_peer_, view.web_view());
}

CIEView& CGameWnd::view() {
  if (view_->widget() != nullptr || !IsWindow()) return *view_;
  // Made when first needed rather than with the window: a view starts loading, and
  // unless it joins another view's web process, a process of its own.
  g_autoptr(GObject) peer = static_cast<GObject*>(g_weak_ref_get(&process_peer_));
  view_->Create(nullptr, 0, 0, 1, 1, CIEView::kChildId,
                peer != nullptr ? WEBKIT_WEB_VIEW(peer) : nullptr);
  if (view_->widget() == nullptr) return *view_;
  // Where the window's current size puts it.
  PlaceChild(view_->widget(), view_rect_);
  view_->Navigate("about:blank");
  return *view_;
}

void CGameWnd::ShowSkinWindow(bool show) {
  if (show) view();
  CSkinWnd2::ShowSkinWindow(show);
}

bool CGameWnd::OnCreate() {
  if (!CSkinWnd2::OnCreate()) return false;
  SetWindowIcon(kIconId);
  for (const char* name : kHandButtons) {
    if (CSkinButton* button = FindButton(name)) button->SetHandCursor(true);
  }
  // A new window shows "max", not "restore".
  if (CSkinButton* restore = FindButton("restore")) restore->Show(false);
  // The size change of LoadSkin came before the view's place was known.
  PlaceView();
  // The keyboard starts in the game; Tab leads to the buttons of the band.
  if (view_->widget() != nullptr) gtk_widget_grab_focus(view_->widget());
  return true;
}

void CGameWnd::PlaceView() {
  SkinRect ie;
  if (!FindRect("ie", ie)) return;
  view_rect_ = GameViewRect(ie.rect, ie.strech, {width(), height()}, {spec().width, spec().height});
  if (view_->widget() != nullptr) PlaceChild(view_->widget(), view_rect_);
}

void CGameWnd::OnSize(int cx, int cy) {
  CSkinWnd2::OnSize(cx, cy);
  if (cx <= 0 || cy <= 0) return;
  PlaceView();
}

void CGameWnd::OnMouseMove(const PointerEvent& move) {
  if ((move.state & GDK_BUTTON1_MASK) != 0) {
    // A press outside the zones becomes the window manager's move once the pointer has
    // left the press's spot, so that a double click is never swallowed by a move.
    if (pending_move_ && (std::abs(move.root_x - pending_move_->root_x) > kDragThreshold ||
                          std::abs(move.root_y - pending_move_->root_y) > kDragThreshold)) {
      PointerEvent drag = *pending_move_;
      drag.time = move.time;
      pending_move_.reset();
      BeginMoveDrag(drag);
    }
    return;
  }
  pending_move_.reset();
  const PixelSize client = ClientSize();
  hit_zone_ = ResizeZoneAt({0, 0, client.width, client.height}, spec().border, move.x, move.y);
  SetCursor(ResizeZoneCursor(hit_zone_));
}

void CGameWnd::OnLButtonDown(const PointerEvent& press) {
  // The pointer may not have moved since the window appeared under it.
  const PixelSize client = ClientSize();
  hit_zone_ = ResizeZoneAt({0, 0, client.width, client.height}, spec().border, press.x, press.y);
  if (hit_zone_ != kHitNone) {
    SetCursor(ResizeZoneCursor(hit_zone_));
    BeginResizeDrag(hit_zone_, press);
    return;
  }
  // Anywhere else the press moves the window, maximised or not.
  pending_move_ = press;
}

void CGameWnd::OnLButtonDblClk(const PointerEvent& press) {
  pending_move_.reset();
  if (press.y > spec().titleHeight) return;
  maximized = !maximized;
  ApplyMaximizedState();
}

void CGameWnd::ApplyMaximizedState() {
  CSkinButton* max = FindButton("max");
  CSkinButton* restore = FindButton("restore");
  // The button that appears first: the keyboard focus of the one that goes passes to it.
  CSkinButton* appears = maximized ? restore : max;
  CSkinButton* goes = maximized ? max : restore;
  if (appears != nullptr) appears->Show(true);
  if (goes != nullptr) goes->Show(false);
  ShowWindow(maximized ? ShowCommand::kShowMaximized : ShowCommand::kRestore);
  set_drag_enabled(!maximized);
  Invalidate();
}

void CGameWnd::RequestClose() { view().Navigate(std::string(kMarkerUrl)); }

void CGameWnd::Reload() {
  CMainFrame* frame = MainFrame();
  if (frame == nullptr) {
    view().Refresh();
    return;
  }
  if (!frame->GetUserInfo(1).empty()) {
    // Asked twice; the second answer is the page.
    view().Navigate(frame->GetUserInfo(1));
  } else {
    view().Refresh();
  }
}

void CGameWnd::OnHotKey(int id) {
  if (id == kHotKeyReload) view().Refresh();
  if (id == kHotKeyHide) ShowSkinWindow(false);
}

void CGameWnd::OnSkinButton(SkinButtonSpec spec) {
  const std::string& name = spec.name;
  if (SkinNameEquals(name, "close")) {
    RequestClose();
  } else if (SkinNameEquals(name, "min")) {
    ShowWindow(ShowCommand::kMinimize);
  } else if (SkinNameEquals(name, "pack")) {
    HideToTray(*this);
  } else if (SkinNameEquals(name, "refresh")) {
    Reload();
  } else if (SkinNameEquals(name, "cache")) {
    std::weak_ptr<int> alive = alive_;
    ClearUrlCache(ClientConfig::Instance()->Cache(), [this, alive] {
      if (!alive.expired()) Reload();
    });
  } else if (SkinNameEquals(name, "max")) {
    maximized = true;
    ApplyMaximizedState();
  } else if (SkinNameEquals(name, "restore")) {
    maximized = false;
    ApplyMaximizedState();
  } else {
    for (const PortalButton& b : kPortalButtons) {
      if (!SkinNameEquals(name, b.name)) continue;
      const std::string url = (ClientConfig::Instance()->*b.url)();
      if (!url.empty()) OpenWithShell(url);
      return;
    }
  }
}

bool CGameWnd::PreTranslateKeyDown(const KeyEvent& key) {
  if (key.keyval != GDK_KEY_F5) return false;
  // The browser's own refresh; the page never sees the key.
  view().Refresh();
  return true;
}

std::intptr_t CGameWnd::OnAppMessage(unsigned message, std::uintptr_t wparam,
                                     std::intptr_t lparam) {
  if (message == kMsgGameName) {
    const char* text = reinterpret_cast<const char*>(lparam);
    if (CSkinButton* vip = FindButton("vip"); vip != nullptr && text != nullptr) {
      vip->SetTitle(text);
    }
    return 0;
  }
  if (message == kMsgNewMessage) {
    if (CSkinButton* vip = FindButton("vip"); vip != nullptr && !vip->flashing()) {
      vip->SetFlash(true);
    }
    return 0;
  }
  return CSkinWnd2::OnAppMessage(message, wparam, lparam);
}

}  // namespace ardentia
