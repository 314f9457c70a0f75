#include "app/main_frame.h"

#include <gtk/gtk.h>

#include <chrono>
#include <ctime>

#include "app/korvex_app.h"
#include "app/startup_guard.h"
#include "app/tray_rules.h"
#include "config/client_config.h"
#include "config/host_ops.h"
#include "net/download_thread.h"
#include "net/update_check.h"
#include "net/user_info.h"
#include "skin/skin_document.h"
#include "windows/game_wnd.h"
#include "windows/html_wnd.h"

namespace ardentia {
namespace {
CMainFrame* g_main_frame = nullptr;

// Answers every modal dialog on screen with "no answer": a dialog that is being run
// (gtk_dialog_run) returns at once; the client's questions take that as not confirmed.
void EndOpenQuestions() {
  g_autolist(GtkWindow) toplevels = gtk_window_list_toplevels();
  // Held while the list is walked: an answered dialog may destroy itself.
  for (GList* t = toplevels; t != nullptr; t = t->next) g_object_ref(t->data);
  for (GList* t = toplevels; t != nullptr; t = t->next) {
    GtkWidget* w = GTK_WIDGET(t->data);
    if (GTK_IS_DIALOG(w) && gtk_window_get_modal(GTK_WINDOW(w)) && gtk_widget_get_visible(w)) {
      gtk_dialog_response(GTK_DIALOG(w), GTK_RESPONSE_NONE);
    }
  }
}
}  // namespace

CMainFrame* MainFrame() { return g_main_frame; }

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() {
  // No browser view reaches a frame being taken apart.
  if (GetBrowserHost() == this) SetBrowserHost(nullptr);
  // The tray icon goes first, so no click reaches a frame being taken apart.
  tray_icon_.Remove();
  StopDownloadWorker();
  login_window_.reset();
  game_window_.reset();
  retired_game_window_.reset();
  if (skin_document_ != nullptr) {
    SkinDocument::DestroyInstance();
    skin_document_ = nullptr;
  }
  tray_menu_.Destroy();
  if (window_) {
    gtk_widget_destroy(window_.get());
    window_.reset();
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
  window_ = GObjectRef<GtkWidget>::Sink(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  GtkWindow* window = GTK_WINDOW(window_.get());
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  // The frame is found by its class name (WM_CLASS name and class both `imClass`).
  gtk_window_set_wmclass(window, config->MainWindowClass.c_str(),
                         config->MainWindowClass.c_str());
  G_GNUC_END_IGNORE_DEPRECATIONS
  gtk_window_set_title(window, config->UserClientAbout().c_str());
  gtk_widget_realize(window_.get());
  if (!OnCreate()) {
    gtk_widget_destroy(window_.get());
    window_.reset();
    return false;
  }
  return true;
}

bool CMainFrame::OnCreate() {
  g_main_frame = this;
  SetBrowserHost(this);
  CheckPlugin();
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

  StartupGuard::Step("reading the skin");
  skin_document_ = SkinDocument::Instance();
  // Both windows start hidden; whether they could be created is not looked at.
  StartupGuard::Step("creating the login window");
  login_window_ = std::make_unique<CHtmlWnd>("MAINWND");
  login_window_->Create(nullptr, kSkinWindowExStyle, kSkinWindowStyle);
  StartupGuard::Step("creating the game window");
  game_window_ = NewGameWindow(kSkinWindowExStyle);

  if (CIEWnd* holder = login_window_->holder()) holder->view().Navigate(config->HomeUrl());

  StartupGuard::Step("showing the first window");
  // The first window: the game page for the start parameter, else the launch argument's
  // game, else the login window.
  if (!start_parameter_.empty()) {
    std::string url;
    {
      // The request has a time limit of its own.
      StartupGuard::BoundedWait wait("asking the portal for the game page");
      url = GetUserInfo(0);
    }
    if (!url.empty()) {
      SwitchToGame(url);
    } else {
      login_window_->ShowSkinWindow(true);
    }
  } else if (!launch_argument_.empty()) {
    SwitchToGame(launch_argument_);
  } else {
    login_window_->ShowSkinWindow(true);
  }
  return true;
}

void CMainFrame::CheckPlugin() {
  const ClientConfig* config = ClientConfig::Instance();
  const std::string run_plugin = config->RunPlugin();
  if (run_plugin.empty()) return;
  const std::string& server = config->PluginServerPath;
  if (!server.empty() && g_file_test(server.c_str(), G_FILE_TEST_EXISTS)) return;
  // The client's directory runs straight into the configured text; it is quoted so that
  // a directory with blanks still names one program.
  g_autofree gchar* dir = g_shell_quote(GetModulePath(false).c_str());
  LaunchProcess(std::string(dir) + run_plugin);
}

std::unique_ptr<CGameWnd> CMainFrame::NewGameWindow(std::uint32_t ex_style) {
  auto game = std::make_unique<CGameWnd>("GAMEWND");
  game->Create(nullptr, ex_style, kSkinWindowStyle);
  return game;
}

void CMainFrame::SwitchToGame(const std::string& url) {
  game_mode_ = 1;
  if (login_window_) login_window_->ShowSkinWindow(false);
  if (!game_window_) game_window_ = NewGameWindow(kSkinWindowExStyle | kWsExToolWindow);
  game_window_->ShowSkinWindow(false);
  const PixelPoint at = CentredPosition(SkinWindowShell::WorkArea(),
                                        {game_window_->width(), game_window_->height()});
  game_window_->MoveWindow(at.x, at.y, game_window_->width(), game_window_->height());
  if (!url.empty()) {
    game_window_->view().Navigate(url);
    game_window_->maximized = true;
    game_window_->ApplyMaximizedState();
  }
  game_window_->ShowSkinWindow(true);
}

void CMainFrame::ReturnToLogin() {
  if (game_mode_ == 0) return;
  if (game_window_) {
    // One retired slot: a window still waiting there is deleted first. It is not the
    // caller's: the calling view lies in the current game window.
    retired_game_window_ = std::move(game_window_);
  }
  if (!launch_argument_.empty()) {
    PostCommand(handle(), kIdAppExit);
    return;
  }
  if (login_window_) {
    if (CIEWnd* holder = login_window_->holder()) holder->view().Refresh();
    login_window_->ShowSkinWindow(true);
  }
  game_mode_ = 0;
}

bool CMainFrame::LoginWindowExists() const {
  return login_window_ != nullptr && login_window_->IsWindow();
}

void CMainFrame::ShowLoginWindow(bool show) {
  if (login_window_) login_window_->ShowSkinWindow(show);
}

void CMainFrame::ConfirmQuit() {
  if (login_window_) login_window_->ConfirmQuit();
}

void CMainFrame::ShowChoosePicture() {
  if (login_window_) login_window_->ShowChoosePicture();
}

GameWindowRef CMainFrame::GameWindow() const {
  if (!game_window_) return {};
  return {game_window_->widget(), game_window_->handle()};
}

GameWindowRef CMainFrame::RetiredGameWindow() const {
  if (!retired_game_window_) return {};
  return {retired_game_window_->widget(), retired_game_window_->handle()};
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
  // Posted by the retired window's view once the marker page has loaded; it runs after
  // that view's handler has returned.
  if (message == kMsgGameReleased) retired_game_window_.reset();
  return 0;
}

void CMainFrame::ShowCurrentWindow() {
  if (game_mode_ != 0 && game_window_) {
    game_window_->ShowSkinWindow(true);
  } else if (login_window_) {
    login_window_->ShowSkinWindow(true);
  }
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
  if (login_window_) login_window_->ShowSkinWindow(false);
  if (game_window_) game_window_->ShowSkinWindow(false);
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
  // A question still open (the login window's quit question) runs a loop of its own,
  // which ending the message loop does not end: the exit answers it first, so the client
  // exits now rather than after the question, whatever its answer.
  EndOpenQuestions();
  // The frame is the main window: closing it ends the message loop. The frame object
  // itself is deleted by the application after the loop.
  if (window_) gtk_widget_hide(window_.get());
  EndMessageLoop();
}

}  // namespace ardentia
