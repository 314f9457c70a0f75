// The demo portal's HTTP server (libsoup's SoupServer, loopback only): the portal pages,
// the game page and its assets, the user-information service, the update description and
// the installer it offers, a screenshot of the client, and the request log.
#ifndef ARDENTIA_TOOLS_DEMO_PORTAL_PORTAL_SERVER_H
#define ARDENTIA_TOOLS_DEMO_PORTAL_PORTAL_SERVER_H

#include <libsoup/soup.h>

#include <memory>
#include <string>
#include <vector>

#include "base/gobject_ref.h"
#include "request_log.h"
#include "update_signer.h"

namespace demoportal {

using ardentia::signing::UpdateSigner;

struct PortalSettings {
  // The deployment's product name (userClientAbout), which the demo installer states.
  std::string product;
  // The client version the update description offers.
  std::string offer_version;
  // A real installer to offer in place of the demo one, with its base64 signature (made
  // when it was built); empty for the demo installer.
  std::string installer;
  std::string installer_signature;
  // The deployment's signing key for user-information requests (UTF-8, may be empty).
  std::string pw_key;
  // Serve an installer whose bytes differ from the signed ones (to test the refusal).
  bool corrupt_installer = false;
  // The login and game pages report their load event to
  // /client/loaded?t=<page clock in ms>&page=<path and query>, for the start-up benchmark.
  bool load_beacon = false;
  // The client's screenshot served at /client/screenshot.png (a PNG file); empty for none.
  std::string screenshot_file;
  // The login page, once loaded, asks /client/enter, which is held until ReleaseEnter;
  // the page then enters the game (submits its login form), noting the time of the entry
  // in the game page's address (entered=<page clock in ms>). For the benchmark of entering
  // a game, which picks the moment.
  bool hold_enter = false;
  // The update description stops half way: its length is told, its second half never
  // comes, so that a client's download of it stays in flight (for the benchmark of an
  // exit during a download; a client gives up on its own after its silence limit).
  bool stall_update = false;
};

class DemoPortal {
 public:
  DemoPortal(PortalSettings settings, std::unique_ptr<UpdateSigner> signer, RequestLog* log);
  ~DemoPortal();
  DemoPortal(const DemoPortal&) = delete;
  DemoPortal& operator=(const DemoPortal&) = delete;

  // Listens on the loopback addresses (IPv4 and, where there is one, IPv6) at `port`; 0
  // picks a free port. The server runs on the thread-default main context.
  bool Listen(int port, std::string* error);
  int port() const { return port_; }

  // Answers every /client/enter request held so far (204); later ones are held again.
  // Returns how many were answered.
  int ReleaseEnter();

 private:
  struct Reply;

  static void OnRequest(SoupServer* server, SoupServerMessage* msg, const char* path,
                        GHashTable* query, gpointer self);
  void Handle(SoupServerMessage* msg);
  // Writes the request's log line; `status` is the reply's.
  void Record(SoupServerMessage* msg, int status);
  static void OnHeldFinished(SoupServerMessage* msg, gpointer self);
  void Route(SoupServerMessage* msg, const std::string& path, const std::string& query,
             const std::string& host, Reply* reply);
  void ServePage(const std::string& resource, const std::string& host, Reply* reply);
  void ServeAsset(SoupServerMessage* msg, const std::string& name, Reply* reply);
  void ServeUserInfo(const std::string& query, const std::string& host, Reply* reply);
  void ServeUpdateDescription(const std::string& host, Reply* reply);

  PortalSettings settings_;
  std::unique_ptr<UpdateSigner> signer_;
  RequestLog* log_;
  ardentia::GObjectRef<SoupServer> server_;
  int port_ = 0;
  std::string installer_;            // the installer as served
  std::string installer_signature_;  // over the installer as built
  std::vector<SoupServerMessage*> held_enter_;  // paused; each holds a reference
};

}  // namespace demoportal

#endif
