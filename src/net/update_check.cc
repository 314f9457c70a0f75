/*
 * Checks the portal for a newer client and, when one is offered, fetches, verifies and starts its
 * installer. CheckForUpdate queues the update description on the download worker.
 * OnDescriptionReady parses that file on a pool thread, and OnDescriptionRead queues the installer
 * only for a newer version that has an address and a signature, with an update key set,
 * remembering the version and signature under the job id. OnInstallerReady checks the signature
 * and the identity line off the GUI thread, and OnInstallerChecked then deletes the installer or
 * runs it and asks the client to exit.
 */
#include "net/update_check.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <sodium.h>
#include <sys/stat.h>
#include <tinyxml2.h>
#include <unistd.h>

#include "config/client_config.h"
#include "config/file_ops.h"
#include "config/host_ops.h"
#include "config/text_codec.h"
#include "net/download_thread.h"
#include "net/installer_identity.h"
#include "net/off_thread.h"
#include "net/user_info.h"

namespace ardentia {
namespace {

// The encoding named by the document's declaration; "utf-8" for a document with a
// byte-order mark, empty when neither says.
std::string DocumentEncoding(const tinyxml2::XMLDocument& doc) {
  // A byte-order mark wins over any declaration. Only the first declaration node is read: for
  // encoding='iso-8859-1' the text between the matching quotes, iso-8859-1, is returned, and a
  // declaration without an encoding gives empty.
  if (doc.HasBOM()) return "utf-8";
  for (const tinyxml2::XMLNode* n = doc.FirstChild(); n != nullptr; n = n->NextSibling()) {
    const tinyxml2::XMLDeclaration* decl = n->ToDeclaration();
    if (decl == nullptr) continue;
    std::string_view text = decl->Value() != nullptr ? decl->Value() : "";
    size_t at = text.find("encoding");
    if (at == std::string_view::npos) return {};
    at = text.find_first_of("\"'", at);
    if (at == std::string_view::npos) return {};
    size_t end = text.find(text[at], at + 1);
    if (end == std::string_view::npos) return {};
    return std::string(text.substr(at + 1, end - at - 1));
  }
  return {};
}

std::string Attribute(const tinyxml2::XMLElement* e, const char* name,
                      const std::string& encoding) {
  const char* value = e->Attribute(name);
  return value != nullptr ? DecodeDeclared(value, encoding) : std::string();
}

// Decodes standard base64 strictly; nothing unless it gives exactly `size` bytes.
std::optional<std::string> DecodeBase64(std::string_view text, size_t size) {
  // The one spare byte lets a text that decodes one byte too long succeed here and be caught by
  // the length test; longer texts fail in the decoder. No characters are ignored, and the null end
  // pointer makes libsodium fail unless the whole text is consumed.
  std::string out(size + 1, '\0');
  size_t len = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                        text.size(), nullptr, &len, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      len != size) {
    return std::nullopt;
  }
  out.resize(size);
  return out;
}

bool ReadDescriptionBytes(const std::string& path, std::string& bytes) {
  // Any result but kRead counts as failure; reads are capped at kUpdateDescriptionLimit.
  return ReadFileLimited(path, kUpdateDescriptionLimit.bytes, &bytes) == ReadResult::kRead;
}

}  // namespace

std::string UpdateRequestUrl(std::string_view config_param, std::int64_t now) {
  return std::string(config_param) + "?" + std::to_string(LowTime32(now));
}

// Dots are dropped before the number is read, so "1.2.3" reaches ParseLongPrefix as the text
// "123".
long VersionNumber(std::string_view version) {
  std::string digits;
  for (char c : version) {
    if (c != '.') digits.push_back(c);
  }
  return ParseLongPrefix(EncodeAnsi(digits));
}

bool IsNewerVersion(std::string_view offered) {
  return VersionNumber(offered) > VersionNumber(kClientVersion);
}

std::optional<UpdateOffer> ParseUpdateDescription(std::string_view bytes) {
  tinyxml2::XMLDocument doc;
  // A parse error, a document without a root element, or a root without a CLIENT child gives
  // nothing; a missing attribute gives an empty string, which callers test.
  if (doc.Parse(bytes.data(), bytes.size()) != tinyxml2::XML_SUCCESS) return std::nullopt;
  const tinyxml2::XMLElement* root = doc.FirstChildElement();
  if (root == nullptr) return std::nullopt;
  const tinyxml2::XMLElement* client = root->FirstChildElement("CLIENT");
  if (client == nullptr) return std::nullopt;
  const std::string encoding = DocumentEncoding(doc);
  return UpdateOffer{Attribute(client, "version", encoding), Attribute(client, "url", encoding),
                     Attribute(client, "signature", encoding)};
}

std::optional<UpdateOffer> ReadDescriptionFile(const std::string& downloaded,
                                               const std::string& scratch) {
  std::optional<UpdateOffer> offer;
  std::string bytes;
  if (ReadDescriptionBytes(downloaded, bytes)) {
    // The scratch copy, written whole or not at all; being scratch, not flushed to disk.
    const bool written = ReplaceFileWhole(scratch, bytes, 0644, /*durable=*/false);
    std::string description;
    // Parsing prefers the copy read back from scratch and falls back to the bytes in memory when
    // writing or reading back failed.
    if (written && ReadDescriptionBytes(scratch, description)) {
      offer = ParseUpdateDescription(description);
    } else {
      offer = ParseUpdateDescription(bytes);
    }
    if (written) g_unlink(scratch.c_str());
  }
  // The downloaded file is removed on every path, even when it could not be read; the scratch copy
  // is removed only when it was written.
  g_unlink(downloaded.c_str());
  return offer;
}

bool VerifyInstallerSignature(const std::string& path, std::string_view signature_base64,
                              std::string_view key_base64) {
  // Each of these gives false: a libsodium that will not initialise, a key or signature that does
  // not decode to its exact size, or a file that cannot be mapped.
  if (sodium_init() < 0) return false;
  std::optional<std::string> key = DecodeBase64(key_base64, crypto_sign_PUBLICKEYBYTES);
  std::optional<std::string> signature = DecodeBase64(signature_base64, crypto_sign_BYTES);
  if (!key || !signature) return false;
  g_autoptr(GMappedFile) mapped = g_mapped_file_new(path.c_str(), FALSE, nullptr);
  if (mapped == nullptr) return false;
  // GLib gives null contents for an empty file; passing "" with length 0 lets an empty file be
  // checked like any other.
  const char* contents = g_mapped_file_get_contents(mapped);
  const size_t length = g_mapped_file_get_length(mapped);
  return crypto_sign_verify_detached(
             reinterpret_cast<const unsigned char*>(signature->data()),
             reinterpret_cast<const unsigned char*>(contents != nullptr ? contents : ""), length,
             reinterpret_cast<const unsigned char*>(key->data())) == 0;
}

// Wraps the path in double quotes and puts a backslash before each of the four characters, so
// a/b"c becomes "a/b\"c".
std::string QuoteCommandPath(std::string_view path) {
  std::string out = "\"";
  for (char c : path) {
    // Inside quotation marks LaunchProcess's parser treats these four as escapable.
    if (c == '"' || c == '\\' || c == '$' || c == '`') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

CUpdateCheck::CUpdateCheck(CDownloadThread* worker, WindowHandle window, std::string client_dir,
                           std::string update_key, std::string product, Actions actions)
    : worker_(worker),
      window_(window),
      client_dir_(std::move(client_dir)),
      update_key_(std::move(update_key)),
      product_(std::move(product)),
      actions_(std::move(actions)),
      cancellable_(GObjectRef<GCancellable>::Take(g_cancellable_new())) {}

// Cancelling makes any pending RunOffThread task skip its done callback, which captures this
// object, so no callback reaches it after destruction.
CUpdateCheck::~CUpdateCheck() { g_cancellable_cancel(cancellable_.get()); }

std::int32_t CUpdateCheck::AddDownloadJob(const std::string& url, unsigned message,
                                          const SizeLimit& limit) {
  // -1 marks a job that was not queued; OnDescriptionRead records an offer only for ids from zero
  // up.
  if (url.empty() || worker_ == nullptr) return -1;
  CDownloadThread::THREAD_PARAM_DOWN job;
  job.label = url;
  job.url = url;
  job.message = message;
  job.retry = false;
  job.window = window_;
  job.sizeLimit = limit;
  return worker_->AddJob(std::move(job));
}

void CUpdateCheck::CheckForUpdate(std::string_view config_param, std::int64_t now) {
  if (config_param.empty() || worker_ == nullptr) return;
  AddDownloadJob(UpdateRequestUrl(config_param, now), kMsgUpdateReady, kUpdateDescriptionLimit);
  worker_->SetJobsPending();
}

void CUpdateCheck::OnDescriptionReady(std::int32_t job_id) {
  if (worker_ == nullptr) return;
  CDownloadThread::THREAD_PARAM_DOWN result;
  worker_->GetResult(job_id, result);
  // The finished job's url field is read as the path of the downloaded file; when it is empty
  // there is nothing to read.
  const std::string downloaded = result.url;
  if (downloaded.empty()) return;
  const std::string scratch = client_dir_ + "/" + kScratchName;
  // The work lambda holds copies of both paths, as RunOffThread requires; the result comes back on
  // this thread unless cancellable_ has been cancelled by then.
  RunOffThread<std::optional<UpdateOffer>>(
      cancellable_.get(),
      [downloaded, scratch](GCancellable*) { return ReadDescriptionFile(downloaded, scratch); },
      [this](std::optional<UpdateOffer> offer) { OnDescriptionRead(offer); });
}

void CUpdateCheck::OnDescriptionRead(const std::optional<UpdateOffer>& offer) {
  // All three must hold: a parsed offer, a version number above that of kClientVersion, and an
  // installer address.
  if (offer && IsNewerVersion(offer->version) && !offer->url.empty()) {
    // An installer that could never be started is not fetched at all.
    if (update_key_.empty()) {
      g_warning("update %s skipped: the deployment has no updateKey to check installers with",
                offer->version.c_str());
    } else if (offer->signature.empty()) {
      g_warning("update %s skipped: the portal offers it without a signature",
                offer->version.c_str());
    } else {
      const std::int32_t id = AddDownloadJob(offer->url, kMsgInstallerReady, kInstallerLimit);
      // Version and signature are kept under the job id, so the later checks compare the installer
      // with what the description offered.
      if (id >= 0) offered_installers_[id] = Offered{offer->version, offer->signature};
    }
  }
  // Starts the installer job, when one was queued.
  worker_->SetJobsPending();
  if (on_step_done) on_step_done();
}

void CUpdateCheck::OnInstallerReady(std::int32_t job_id) {
  if (worker_ == nullptr) return;
  CDownloadThread::THREAD_PARAM_DOWN result;
  worker_->GetResult(job_id, result);
  const std::string installer = result.url;
  // An id missing from offered_installers_, or an empty update key, gets the file deleted
  // unchecked.
  auto expected = offered_installers_.find(job_id);
  if (expected == offered_installers_.end() || update_key_.empty()) {
    // Not an installer this check asked for: it never runs.
    if (!installer.empty()) g_unlink(installer.c_str());
    if (on_step_done) on_step_done();
    return;
  }
  const Offered offered = expected->second;
  // The entry is erased before any other step, so a second result for the same id falls into the
  // branch above.
  offered_installers_.erase(expected);
  if (installer.empty()) return;
  // The signature over the whole file, then the identity line inside the signed bytes:
  // both read the file, which may be large, so neither runs on the GUI thread.
  RunOffThread<InstallerCheck>(
      cancellable_.get(),
      [installer, signature = offered.signature, key = update_key_](GCancellable*) {
        // The identity line is read only from a file whose signature verified, so it comes from
        // the signed bytes.
        InstallerCheck check;
        check.verified = VerifyInstallerSignature(installer, signature, key);
        if (check.verified) check.identity = ReadInstallerIdentityFile(installer);
        return check;
      },
      [this, installer, offered](InstallerCheck check) {
        OnInstallerChecked(installer, offered, check);
      });
}

void CUpdateCheck::OnInstallerChecked(const std::string& installer, const Offered& offered,
                                      const InstallerCheck& check) {
  const std::optional<InstallerIdentity>& identity = check.identity;
  if (!check.verified) {
    // Downloaded code that is not the portal's own never runs.
    g_warning("update %s rejected: the installer's signature does not match the updateKey",
              offered.version.c_str());
    g_unlink(installer.c_str());
  } else if (!identity || identity->product != product_ ||
             identity->version != offered.version) {
    // Signed, but perhaps for another product or an older version offered again.
    g_warning("update %s rejected: the signed installer is %s, not %s %s",
              offered.version.c_str(),
              identity ? (identity->product + " " + identity->version).c_str()
                       : "without an identity line",
              product_.c_str(), offered.version.c_str());
    g_unlink(installer.c_str());
  } else {
    // The installer is made executable for its owner only, then started by its quoted path with
    // this process's id under kUpdaterPidVariable.
    g_chmod(installer.c_str(), 0700);
    // The installer waits for this process to end before it starts the new client.
    if (!LaunchProcess(QuoteCommandPath(installer),
                       {std::string(kUpdaterPidVariable) + "=" + std::to_string(getpid())})) {
      g_warning("update %s: the installer %s could not be started", offered.version.c_str(),
                installer.c_str());
    }
    // Whatever LaunchProcess returned, the actions that are set hide the windows and ask the
    // client to exit.
    if (actions_.hide_windows) actions_.hide_windows();
    if (actions_.request_exit) actions_.request_exit();
  }
  // Reached by each of the three outcomes.
  if (on_step_done) on_step_done();
}

}  // namespace ardentia
