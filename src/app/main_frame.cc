#include "app/main_frame.h"

#include <gtk/gtk.h>

#include <chrono>
#include <ctime>

#include "app/tray_rules.h"
#include "config/client_config.h"
#include "config/host_ops.h"
#include "net/download_thread.h"
#include "net/update_check.h"
#include "net/user_info.h"

namespace ardentia {
namespace {
CMainFrame* g_main_frame = nullptr;
}  // namespace

CMainFrame* MainFrame() { return g_main_frame; }

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() {
  // The tray icon goes first, so no click reaches a frame being taken apart.
  tray_icon_.Remove();
  StopDownloadWorker();
  tray_menu_.Destroy();
  if (window_ != nullptr) {
    gtk_widget_destroy(window_);
    g_object_unref(window_);
  }
  if (g_main_frame == this) g_main_frame = nullptr;
}

void CMainFrame::SetStartValues(std::string start_parameter, std::string launch_argument) {
  start_parameter_ = std::move(start_parameter);
  launch_argument_ = std::move(launch_argument);
}

bool CMainFrame::Create() {
  ClientConfig* config = ClientConfig::Instance();
  config->MainWindowClass = config->GetAttribute("imClass");
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  // The frame is found by its class name (WM_CLASS name and class both `imClass`).
  gtk_window_set_wmclass(GTK_WINDOW(window_), config->MainWindowClass.c_str(),
                         config->MainWindowClass.c_str());
  G_GNUC_END_IGNORE_DEPRECATIONS
  gtk_window_set_title(GTK_WINDOW(window_), config->UserClientAbout().c_str());
  g_object_ref_sink(window_);
  gtk_widget_realize(window_);
  if (!OnCreate()) {
    gtk_widget_destroy(window_);
    g_object_unref(window_);
    window_ = nullptr;
    return false;
  }
  return true;
}

bool CMainFrame::OnCreate() {
  g_main_frame = this;
  // The tray icon comes up before the windows exist; whether a tray takes it in is not
  // awaited, and without one the client runs on.
  tray_icon_.Install(handle(), ClientConfig::GetClientTitle());

  // The download worker on its own thread, then the update check.
  ClientConfig* config = ClientConfig::Instance();
  download_worker_ =
      std::make_unique<CDownloadThread>(DownloadCacheDir(config->UserClientAbout()));
  download_worker_->Start(false);
  update_check_ = std::make_unique<CUpdateCheck>(
      download_worker_.get(), handle(), GetModulePath(false), config->GetAttribute("updateKey"),
      CUpdateCheck::Actions{[this] { HideWindows(); },
                            [this] { PostCommand(handle(), kIdAppExit); }});
  update_check_->CheckForUpdate(config->ConfigParam(),
                                static_cast<std::int64_t>(std::time(nullptr)));

  tray_menu_.Load();
  return true;
}

std::intptr_t CMainFrame::OnAppMessage(unsigned message, std::uintptr_t wparam,
                                       std::intptr_t lparam) {
  if (message == kMsgCommand && wparam == kIdAppExit) OnAppExit();
  if (message == kMsgTrayNotify) return OnTrayNotify(lparam);
  if (message == kMsgUpdateReady && update_check_) {
    update_check_->OnDescriptionReady(static_cast<std::int32_t>(lparam));
  }
  if (message == kMsgInstallerReady && update_check_) {
    update_check_->OnInstallerReady(static_cast<std::int32_t>(lparam));
  }
  return 0;
}

void CMainFrame::ShowCurrentWindow() {
  // The login and game windows are not part of the frame yet: there is nothing to show.
  g_debug("main frame: show the current window");
}

std::intptr_t CMainFrame::OnTrayNotify(std::intptr_t mouse_message) {
  switch (ActionForNotification(mouse_message)) {
    case TrayAction::kShowCurrentWindow:
      ShowCurrentWindow();
      break;
    case TrayAction::kOpenMenu:
      tray_menu_.Track([this](unsigned command) { OnTrayMenuCommand(command); });
      break;
    default:
      break;
  }
  return 0;
}

void CMainFrame::OnTrayMenuCommand(unsigned command) {
  switch (ActionForMenuCommand(command)) {
    case TrayAction::kShowCurrentWindow:
      ShowCurrentWindow();
      break;
    case TrayAction::kExit:
      // Exit at once: no question is asked from the tray.
      PostCommand(handle(), kIdAppExit);
      break;
    default:
      break;
  }
}

std::string CMainFrame::GetUserInfo(std::int32_t flag) const {
  const ClientConfig* config = ClientConfig::Instance();
  UserInfoRequest request;
  request.start_parameter = start_parameter_;
  request.launch_argument = launch_argument_;
  request.user_info_url = config->UserInfoUrl();
  request.pw_key = config->PwKey();
  return ardentia::GetUserInfo(request, flag);
}

void CMainFrame::HideWindows() {
  // The frame owns no visible window yet; the login and game windows are hidden here.
}

void CMainFrame::StopDownloadWorker() {
  update_check_.reset();
  if (!download_worker_) return;
  download_worker_->Stop();
  if (ThreadHandle* thread = download_worker_->GetThreadHandle()) {
    if (!thread->Wait(std::chrono::milliseconds(3000))) {
      g_debug("download worker still busy after 3000 ms; cancelling its transfer");
    }
    download_worker_->CancelTransfer();
    thread->Join();
  }
  download_worker_.reset();
}

void CMainFrame::OnAppExit() {
  // The frame is the main window: closing it ends the message loop. The frame object
  // itself is deleted by the application after the loop.
  if (window_ != nullptr) gtk_widget_hide(window_);
  gtk_main_quit();
}

}  // namespace ardentia
