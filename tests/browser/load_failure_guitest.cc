// A page that cannot be loaded, on the real WebKit: a refused port, a name that does not
// resolve, a certificate that is not trusted and a server that never answers show the
// client's own page with the failure in both languages and a retry that loads the address
// again; an error page the server sends is shown as sent, and what the engine handles
// itself (command URLs, the close marker) stays as it was.
#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include "browser/browser_fixture.h"
#include "browser/load_failure_page.h"
#include "support/gui_support.h"

namespace ardentia {
namespace {

using namespace std::chrono_literals;
using browsertest::ClickElement;
using browsertest::FakeHost;
using browsertest::LoopbackServer;
using browsertest::RunJs;
using browsertest::ShowInWindow;
using browsertest::WaitJs;
using browsertest::WaitLoaded;
using testsupport::RunCommand;
using testsupport::SpinFor;
using testsupport::SpinUntil;
using testsupport::TempDir;

// A port on the loopback that nothing listens on now.
int FreePort() {
  GSocketListener* listener = g_socket_listener_new();
  const guint16 port = g_socket_listener_add_any_inet_port(listener, nullptr, nullptr);
  g_socket_listener_close(listener);
  g_object_unref(listener);
  return port;
}

// An HTTPS server on the loopback with a self-signed certificate made for the test.
class SelfSignedServer {
 public:
  explicit SelfSignedServer(const TempDir& dir) {
    const std::string key = dir / "key.pem", cert = dir / "cert.pem";
    if (RunCommand({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
                    "-out", cert, "-days", "1", "-subj", "/CN=localhost"})
            .status != 0)
      return;
    GTlsCertificate* certificate = g_tls_certificate_new_from_files(cert.c_str(), key.c_str(), nullptr);
    if (certificate == nullptr) return;
    server_ = soup_server_new("tls-certificate", certificate, nullptr);
    g_object_unref(certificate);
    soup_server_add_handler(
        server_, nullptr,
        +[](SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer self) {
          ++static_cast<SelfSignedServer*>(self)->requests;
          soup_server_message_set_status(message, 200, nullptr);
          soup_server_message_set_response(message, "text/html", SOUP_MEMORY_STATIC, "<p>x</p>", 8);
        },
        this, nullptr);
    if (!soup_server_listen_local(server_, 0, SOUP_SERVER_LISTEN_HTTPS, nullptr)) return;
    GSList* uris = soup_server_get_uris(server_);
    port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  }
  ~SelfSignedServer() {
    if (server_ != nullptr) {
      soup_server_disconnect(server_);
      g_object_unref(server_);
    }
  }
  std::string Url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
  }
  bool ready() const { return port_ > 0; }
  int port() const { return port_; }
  int requests = 0;

 private:
  SoupServer* server_ = nullptr;
  int port_ = 0;
};

class LoadFailureTest : public testing::Test {
 protected:
  void SetUp() override {
    server_.Route("/blank", "<html><body>blank</body></html>");
    window_ = ShowInWindow(view_, 0, 0, 680, 370);
  }
  void TearDown() override { gtk_widget_destroy(window_); }

  // Goes to `url` and waits for the client's page for it (its retry leads there).
  bool ShowsTheClientsPage(const std::string& url) {
    view_.Navigate(url);
    return WaitJs(view_, "document.title == '" + std::string(kLoadFailureTitle) +
                             "' && document.getElementById('retry').href == '" + url + "'") &&
           view_.LocationUrl() == url;
  }
  std::string Text() { return RunJs(view_, "document.body.innerText"); }

  LoopbackServer server_;
  FakeHost host_;
  CIEView view_;
  GtkWidget* window_ = nullptr;
};

TEST_F(LoadFailureTest, EachFailureShowsItsSentenceAndRetryGoesToTheSameAddress) {
  TempDir dir;
  SelfSignedServer tls(dir);
  ASSERT_TRUE(tls.ready()) << "no TLS server";
  // A server that takes the request and never answers.
  SoupServer* silent = soup_server_new(nullptr, nullptr);
  soup_server_add_handler(
      silent, nullptr,
      +[](SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer) {
        soup_server_message_pause(message);
      },
      nullptr, nullptr);
  ASSERT_TRUE(soup_server_listen_local(silent, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, nullptr));
  GSList* uris = soup_server_get_uris(silent);
  const int silent_port = g_uri_get_port(static_cast<GUri*>(uris->data));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  view_.set_answer_time_limit(1500ms);

  const int refused = FreePort();
  struct Case {
    const char* why;
    std::string url;
    std::string host;
    LoadFailure failure;
  } cases[] = {
      {"refused", "http://127.0.0.1:" + std::to_string(refused) + "/client/login",
       "127.0.0.1:" + std::to_string(refused), LoadFailure::kNoConnection},
      {"name", "http://portal.invalid/client/login", "portal.invalid", LoadFailure::kNameNotFound},
      {"certificate", tls.Url("/client/login"), "127.0.0.1:" + std::to_string(tls.port()),
       LoadFailure::kTls},
      {"silence", "http://127.0.0.1:" + std::to_string(silent_port) + "/client/login",
       "127.0.0.1:" + std::to_string(silent_port), LoadFailure::kTimedOut},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ASSERT_TRUE(ShowsTheClientsPage(c.url)) << RunJs(view_, "document.title") << " at "
                                            << view_.LocationUrl();
    const FailureText text = LoadFailureText(c.failure, c.host);
    const std::string shown = Text();
    EXPECT_NE(shown.find(text.chinese), std::string::npos) << shown;
    EXPECT_NE(shown.find(text.english), std::string::npos) << shown;
  }
  // The certificate was refused, never let through: the server saw no request.
  EXPECT_EQ(tls.requests, 0);
  // Nothing of the failures reached the windows around the view.
  EXPECT_TRUE(host_.log.empty());
  soup_server_disconnect(silent);
  g_object_unref(silent);
}

// The engine's own early connection to a server whose certificate it refuses may fail
// first and take the page's load down with it as "cancelled" (often, in quick loads):
// every load still ends on the certificate's page, never on the engine's bare text.
TEST_F(LoadFailureTest, ARefusedCertificateShowsItsPageEveryTime) {
  TempDir dir;
  SelfSignedServer tls(dir);
  ASSERT_TRUE(tls.ready()) << "no TLS server";
  const FailureText text =
      LoadFailureText(LoadFailure::kTls, "127.0.0.1:" + std::to_string(tls.port()));
  for (int i = 0; i < 25; ++i) {
    SCOPED_TRACE(i);
    const std::string url = tls.Url("/client/login?n=" + std::to_string(i));
    ASSERT_TRUE(ShowsTheClientsPage(url)) << RunJs(view_, "document.title") << " at "
                                          << view_.LocationUrl() << ": " << Text();
    ASSERT_NE(Text().find(text.english), std::string::npos) << Text();
  }
  EXPECT_EQ(tls.requests, 0);
}

// The portal comes back: "重试" loads the address that failed, in place of the page.
TEST_F(LoadFailureTest, RetryLoadsThePageOnceThePortalIsBack) {
  const int port = FreePort();
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/client/login";
  ASSERT_TRUE(ShowsTheClientsPage(url));
  SoupServer* portal = soup_server_new(nullptr, nullptr);
  soup_server_add_handler(
      portal, nullptr,
      +[](SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer) {
        static const char kPage[] = "<html><head><title>login</title></head><body>login</body></html>";
        soup_server_message_set_status(message, 200, nullptr);
        soup_server_message_set_response(message, "text/html", SOUP_MEMORY_STATIC, kPage,
                                         sizeof kPage - 1);
      },
      nullptr, nullptr);
  ASSERT_TRUE(soup_server_listen_local(portal, port, SOUP_SERVER_LISTEN_IPV4_ONLY, nullptr));
  ASSERT_TRUE(ClickElement(view_, "retry"));
  EXPECT_TRUE(WaitJs(view_, "document.title == 'login'")) << RunJs(view_, "document.title");
  EXPECT_TRUE(WaitLoaded(view_, url));
  // In place of the failure page: Back does not return to it.
  EXPECT_EQ(RunJs(view_, "history.length"), "1");
  soup_server_disconnect(portal);
  g_object_unref(portal);
}

// What is not a failure of the portal keeps its own handling.
TEST_F(LoadFailureTest, ServerErrorPagesCommandsAndTheMarkerAreLeftAlone) {
  // An error page the portal sends (the loopback server answers unknown paths with 404):
  // shown as sent.
  const std::string missing = server_.Url("localhost", "/nowhere");
  view_.Navigate(missing);
  ASSERT_TRUE(WaitLoaded(view_, missing));
  SpinFor(300ms);
  EXPECT_NE(RunJs(view_, "document.title"), kLoadFailureTitle);
  // An untaken command URL: the engine's own page, as before.
  view_.Navigate("app://nothing|x");
  ASSERT_TRUE(SpinUntil([&] { return !webkit_web_view_is_loading(view_.web_view()); }));
  SpinFor(500ms);
  EXPECT_NE(RunJs(view_, "document.title"), kLoadFailureTitle);
  EXPECT_EQ(RunJs(view_, "document.getElementById('retry') === null"), "true");
  // The marker outside the game view: an empty document.
  view_.Navigate("about:blank3");
  ASSERT_TRUE(SpinUntil([&] {
    return view_.LocationUrl() == "about:blank3" && !webkit_web_view_is_loading(view_.web_view());
  }));
  EXPECT_EQ(RunJs(view_, "document.body.innerHTML"), "");
}

}  // namespace
}  // namespace ardentia
