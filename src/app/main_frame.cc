#include "app/main_frame.h"

#include <gtk/gtk.h>

#include "config/client_config.h"

namespace ardentia {
namespace {
CMainFrame* g_main_frame = nullptr;
}  // namespace

CMainFrame* MainFrame() { return g_main_frame; }

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() {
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
  return true;
}

std::intptr_t CMainFrame::OnAppMessage(unsigned message, std::uintptr_t wparam, std::intptr_t) {
  if (message == kMsgCommand && wparam == kIdAppExit) OnAppExit();
  return 0;
}

void CMainFrame::OnAppExit() {
  // The frame is the main window: closing it ends the message loop. The frame object
  // itself is deleted by the application after the loop.
  if (window_ != nullptr) gtk_widget_hide(window_);
  gtk_main_quit();
}

}  // namespace ardentia
