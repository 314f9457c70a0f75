#include "windows/html_wnd.h"

#include <gtk/gtk.h>

#include "app/main_frame.h"
#include "config/client_config.h"
#include "config/host_ops.h"
#include "skin/skin_layout.h"
#include "windows/view_placement.h"

namespace ardentia {
namespace {

// The portal buttons and the configuration value each one opens.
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

}  // namespace

CHtmlWnd::CHtmlWnd(std::string section) : CSkinWnd(std::move(section)) {}

CHtmlWnd::~CHtmlWnd() {
  // The browser goes before the window that holds it.
  if (holder_ && holder_->widget() != nullptr) RemoveChild(holder_->widget());
  holder_.reset();
}

bool CHtmlWnd::OnCreate() {
  if (!CSkinWnd::OnCreate()) return false;
  // The holder is a child of the window's layer over the skin's transparent hole: WebKit
  // draws correctly inside the translucent window, and a child moves with its window.
  holder_ = std::make_unique<CIEWnd>();
  holder_->Create(layer(), 0, CIEWnd::kStyleChild);
  holder_->view().Navigate("about:blank");
  for (const PortalButton& b : kPortalButtons) {
    if (CSkinButton* button = FindButton(b.name)) button->SetHandCursor(true);
  }
  // The size changes of LoadSkin came before the holder existed.
  PlaceHolder();
  // The keyboard starts in the page, as it did when the page was all that took it.
  if (GtkWidget* page = holder_->view().widget()) gtk_widget_grab_focus(page);
  return true;
}

void CHtmlWnd::LoadSkin() {
  CSkinWnd::LoadSkin();
  SetImageVisible("choose", false);
}

bool CHtmlWnd::HolderRect(PixelRect& out) const {
  if (!holder_ || holder_->widget() == nullptr) return false;
  SkinRect ie;
  if (!FindRect("ie", ie)) return false;
  out = LoginHolderRect(ie.rect, ie.strech, {width(), height()}, {spec().width, spec().height});
  return true;
}

void CHtmlWnd::PlaceHolder() {
  PixelRect r;
  if (!HolderRect(r)) return;
  PlaceChild(holder_->widget(), r);
}

void CHtmlWnd::OnSize(int cx, int cy) {
  CSkinWnd::OnSize(cx, cy);
  if (cx <= 0 || cy <= 0) return;
  PlaceHolder();
}

void CHtmlWnd::OnMove(int, int) {
  // The holder is a child of the window: it moves with it and keeps its place over the
  // hole, so a move has nothing to place (and repaints nothing).
}

void CHtmlWnd::ShowSkinWindow(bool show) {
  GtkWidget* holder = holder_ ? holder_->widget() : nullptr;
  // Hiding the browser takes the keyboard focus out of it; it comes back with it.
  if (!show && holder != nullptr && IsWindow()) {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(widget()));
    page_had_focus_ = focus != nullptr && (focus == holder || gtk_widget_is_ancestor(focus, holder));
  }
  CSkinWnd::ShowSkinWindow(show);
  if (holder == nullptr) return;
  if (show) {
    gtk_widget_show(holder);
    if (page_had_focus_) {
      if (GtkWidget* page = holder_->view().widget()) gtk_widget_grab_focus(page);
    }
  } else {
    gtk_widget_hide(holder);
  }
}

void CHtmlWnd::ShowChoosePicture() {
  SetImageVisible("choose", true);
  Invalidate();
}

void CHtmlWnd::ConfirmQuit() {
  if (asking_) return;
  asking_ = true;
  const ClientConfig* config = ClientConfig::Instance();
  const std::string title = ClientConfig::GetClientTitle();
  // No owner window; kept above every other window as a system-modal box is.
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                             GTK_BUTTONS_OK_CANCEL, "%s",
                                             config->QuitTip().c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  // GTK 3 message boxes show no icon of their own; the question mark is set explicitly.
  GtkWidget* icon = gtk_image_new_from_icon_name("dialog-question", GTK_ICON_SIZE_DIALOG);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(dialog), icon);
  G_GNUC_END_IGNORE_DEPRECATIONS
  gtk_widget_show(icon);
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  const int answer = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  asking_ = false;
  if (answer != GTK_RESPONSE_OK) return;
  ShowSkinWindow(false);
  if (CMainFrame* frame = MainFrame()) PostCommand(frame->handle(), kIdAppExit);
}

void CHtmlWnd::OnSkinButton(SkinButtonSpec spec) {
  const std::string& name = spec.name;
  if (SkinNameEquals(name, "close")) {
    ConfirmQuit();
  } else if (SkinNameEquals(name, "min")) {
    // Hidden, not minimised, while the tray icon can bring it back.
    HideToTray(*this);
  } else {
    for (const PortalButton& b : kPortalButtons) {
      if (!SkinNameEquals(name, b.name)) continue;
      const std::string url = (ClientConfig::Instance()->*b.url)();
      if (!url.empty()) OpenWithShell(url);
      return;
    }
  }
}

}  // namespace ardentia
