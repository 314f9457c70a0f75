// ClientConfig: the process-wide configuration record. Every value that differs between
// deployments comes from the embedded configuration document (XML 400); a few more come
// from the user's settings store and the plug-in registration, or are filled in at run time.
#ifndef ARDENTIA_CONFIG_CLIENT_CONFIG_H
#define ARDENTIA_CONFIG_CLIENT_CONFIG_H

#include <memory>
#include <string>
#include <string_view>

namespace ardentia {

// The client's version, dotted decimal ("1.0.0.1"); the build's ARDENTIA_VERSION setting.
extern const char kClientVersion[];

// The class id under which the game plug-in registers its in-process server.
inline constexpr char kPluginClassId[] = "{6d1c3f2a-9b7e-4c05-a3d8-52e0f4b1c9a7}";

class ClientConfig {
 public:
  // A record with the defaults and an empty document; nothing is read or written.
  ClientConfig();
  // Writes the user settings back, then releases the document.
  ~ClientConfig();
  ClientConfig(const ClientConfig&) = delete;
  ClientConfig& operator=(const ClientConfig&) = delete;

  // The process-wide record, created with InitializeClient on the first call.
  static ClientConfig* Instance();
  // The record when it exists, without creating it.
  static ClientConfig* Existing();
  // Deletes the process-wide record (application shutdown).
  static void DestroyInstance();

  // Replaces the document by one parsed from `bytes` (copied, cut at the first zero
  // byte, line ends normalised). A malformed document reads as empty.
  void LoadDocument(std::string_view bytes);
  // Loads the embedded document XML 400; false (document empty) when it is missing.
  bool LoadEmbeddedDocument();

  // The attribute `name` (exact case) of the first child element of the document's first
  // element, as UTF-8; empty when any of them is missing.
  std::string GetAttribute(std::string_view name) const;
  // A switch attribute, read as the C library reads a decimal long: set when non-zero.
  bool GetSwitch(std::string_view name) const;

  std::string RunPlugin() const { return GetAttribute("runPlugin"); }
  std::string UserClientAbout() const { return GetAttribute("userClientAbout"); }
  std::string HomeUrl() const { return GetAttribute("homeUrl"); }
  std::string GwUrl() const { return GetAttribute("gwUrl"); }
  std::string GameCheck() const { return GetAttribute("gameCheck"); }
  std::string BbsUrl() const { return GetAttribute("bbsUrl"); }
  std::string PaymentUrl() const { return GetAttribute("paymentUrl"); }
  std::string KfUrl() const { return GetAttribute("kfUrl"); }
  std::string ConfigParam() const { return GetAttribute("configParam"); }
  std::string LoginCheck() const { return GetAttribute("loginCheck"); }
  std::string QuitTip() const { return GetAttribute("quitTip"); }
  std::string Cache() const { return GetAttribute("cache"); }
  std::string GwLink() const { return GetAttribute("gwLink"); }
  std::string UserInfoUrl() const { return GetAttribute("userInfoUrl"); }
  std::string PwKey() const { return GetAttribute("pwKey"); }

  // "%s Ver %s" with userClientAbout and the client version, through the process-wide
  // record (so it may be the call that creates it).
  static std::string GetClientTitle();
  // The same text for this record.
  std::string ClientTitle() const;

  // Reads PluginServerPath from the plug-in registration file.
  void ReadPluginServerPath();

  int HotKey = 0;
  int UseHotKey = 0;
  int AlwaysTop = 0;
  std::string PluginServerPath;
  std::string MainWindowClass;
  // The user settings file: $XDG_CONFIG_HOME/Velmora/<userClientAbout>/settings.ini.
  std::string SettingsKeyPath;

 private:
  // Start-up of the record, once, at creation: document, settings, plug-in path,
  // executable and shortcut housekeeping, browser features, in that order.
  void InitializeClient();

  struct Document;
  std::unique_ptr<Document> doc_;
};

// Decimal text read as wcstol/strtol does: leading white space, an optional sign, then
// digits up to the first other character; no digits give 0. Clamped to the long range.
long ParseLongPrefix(std::string_view text);

// The plug-in server path held by a registration key file's text, or empty when the
// group or key is missing, the value is not text, or it has 1024 UTF-16 units or more.
std::string PluginPathFromRegistration(std::string_view key_file_text);

// $XDG_DATA_HOME/Velmora/classes.ini
std::string PluginRegistrationFile();

}  // namespace ardentia

#endif
