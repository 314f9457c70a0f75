// Signs installers with the Ed25519 key whose public half the deployment's
// configuration carries as updateKey.
#ifndef ARDENTIA_TOOLS_INSTALLER_UPDATE_SIGNER_H
#define ARDENTIA_TOOLS_INSTALLER_UPDATE_SIGNER_H

#include <sodium.h>

#include <memory>
#include <string>
#include <string_view>

namespace ardentia::signing {

class UpdateSigner {
 public:
  // From a seed file: 32 bytes in base64 (white space ignored). Null, with `error` set,
  // when the file cannot be read or holds no such seed.
  static std::unique_ptr<UpdateSigner> FromSeedFile(const std::string& path, std::string* error);
  // From the seed's bytes; exactly crypto_sign_SEEDBYTES of them.
  explicit UpdateSigner(const unsigned char (&seed)[crypto_sign_SEEDBYTES]);
  ~UpdateSigner();
  UpdateSigner(const UpdateSigner&) = delete;
  UpdateSigner& operator=(const UpdateSigner&) = delete;

  // The detached signature of `bytes`, in base64.
  std::string Sign(std::string_view bytes) const;
  // The public key in base64, the form of the configuration's updateKey.
  std::string PublicKeyBase64() const;

 private:
  unsigned char public_key_[crypto_sign_PUBLICKEYBYTES];
  unsigned char secret_key_[crypto_sign_SECRETKEYBYTES];
};

std::string Base64(const unsigned char* bytes, size_t len);

}  // namespace ardentia::signing

#endif
