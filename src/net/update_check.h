// The client update check: at start the client fetches the update description named by
// `configParam`; when it offers a newer version, the installer it names is downloaded,
// checked against its Ed25519 signature with the configured `updateKey`, started, and the
// client hides its windows and exits. All downloads go through the download worker; the
// steps after each download start on the GUI thread, in the main frame's handlers of
// kMsgUpdateReady and kMsgInstallerReady, which hand the reading of the description and
// the signature check (work that grows with the reply) to another thread and go on when
// it is done. Each download is held to its limit: kUpdateDescriptionLimit and
// kInstallerLimit.
#ifndef ARDENTIA_NET_UPDATE_CHECK_H
#define ARDENTIA_NET_UPDATE_CHECK_H

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_message.h"
#include "base/gobject_ref.h"
#include "net/installer_identity.h"
#include "net/transfer_limits.h"

typedef struct _GCancellable GCancellable;

namespace ardentia {

class CDownloadThread;

// "%s?%ld": the address, a question mark (even when it holds one already) and the time,
// cut to its low 32 bits read as a signed number.
std::string UpdateRequestUrl(std::string_view config_param, std::int64_t now);

// A version's number: the dots removed, then the leading decimal integer ("1.0.0.1" is
// 1001, "ver2.0" is 0).
long VersionNumber(std::string_view version);
// True when the offered version's number is greater than the client's (1001).
bool IsNewerVersion(std::string_view offered);

// The offer of an update description: the first child element CLIENT of the document's
// first element.
struct UpdateOffer {
  std::string version;
  std::string url;
  std::string signature;  // base64 Ed25519 signature of the installer file
};
// Nothing when the document is not well-formed or has no such element.
std::optional<UpdateOffer> ParseUpdateDescription(std::string_view bytes);

// Reads a downloaded description: its bytes (at most kUpdateDescriptionLimit) are copied
// to the scratch file `scratch` (written whole; when it cannot be written the downloaded
// file itself is read, never a copy some earlier run left there), read back and parsed;
// then the scratch copy and the downloaded file are deleted. Blocking: never on the GUI
// thread.
std::optional<UpdateOffer> ReadDescriptionFile(const std::string& downloaded,
                                               const std::string& scratch);

// True only when the file's bytes carry a valid Ed25519 signature `signature_base64` by
// the public key `key_base64` (both standard base64, 64 and 32 bytes).
bool VerifyInstallerSignature(const std::string& path, std::string_view signature_base64,
                              std::string_view key_base64);

// The environment variable that tells an installer the client started it for an update:
// the client's process id. The installer waits for that process to end and then starts
// the new client.
inline constexpr char kUpdaterPidVariable[] = "ARDENTIA_UPDATE_PID";

// A path enclosed in quotation marks for LaunchProcess; a quotation mark, backslash,
// dollar or backquote in it is escaped, so the path reaches the program whole.
std::string QuoteCommandPath(std::string_view path);

class CUpdateCheck {
 public:
  // What the client does once a verified installer has been started.
  struct Actions {
    std::function<void()> hide_windows;  // hides the game window and the login window
    std::function<void()> request_exit;  // posts the exit command to the main frame
  };

  static constexpr char kScratchName[] = "config.xml";

  // `worker` may be null (no update then); `window` receives the worker's messages;
  // `client_dir` holds the scratch copy of the description; `update_key` is the base64
  // public key installers are checked against (empty: no installer is ever started);
  // `product` is the deployment's userClientAbout, which an installer must name.
  CUpdateCheck(CDownloadThread* worker, WindowHandle window, std::string client_dir,
               std::string update_key, std::string product, Actions actions);
  // Cancels the reading or checking in progress; it is not waited for.
  ~CUpdateCheck();
  CUpdateCheck(const CUpdateCheck&) = delete;
  CUpdateCheck& operator=(const CUpdateCheck&) = delete;

  // Queues the description download; nothing when `config_param` is empty.
  void CheckForUpdate(std::string_view config_param, std::int64_t now);
  // kMsgUpdateReady: reads the description (on another thread) and queues the installer
  // of a newer version.
  void OnDescriptionReady(std::int32_t job_id);
  // kMsgInstallerReady: checks the installer (on another thread) and starts a verified
  // one, then hides the windows and exits. An installer whose signature does not verify,
  // or that names another product or version than the one offered, is deleted and the
  // client goes on.
  void OnInstallerReady(std::int32_t job_id);

  // Called on the GUI thread when a reading or a check handed to another thread is
  // done; a test waits on it.
  std::function<void()> on_step_done;

 private:
  std::int32_t AddDownloadJob(const std::string& url, unsigned message,
                              const SizeLimit& limit);
  // What a queued installer job was offered as.
  struct Offered {
    std::string version;
    std::string signature;
  };
  // What the other thread found in a downloaded installer: whether its signature
  // verifies, and then what its identity line names.
  struct InstallerCheck {
    bool verified = false;
    std::optional<InstallerIdentity> identity;
  };

  // The description has been read: the installer of a newer version is queued.
  void OnDescriptionRead(const std::optional<UpdateOffer>& offer);
  // The installer has been checked: it is started, or deleted with a warning that says why.
  void OnInstallerChecked(const std::string& installer, const Offered& offered,
                          const InstallerCheck& check);

  CDownloadThread* worker_;
  WindowHandle window_;
  std::string client_dir_;
  std::string update_key_;
  std::string product_;
  Actions actions_;
  std::map<std::int32_t, Offered> offered_installers_;
  // Cancelled when the check goes: a result that comes back later is dropped.
  GObjectRef<GCancellable> cancellable_;
};

}  // namespace ardentia

#endif
