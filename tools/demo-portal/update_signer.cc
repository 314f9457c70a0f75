/*
 * Makes Ed25519 detached signatures with libsodium, from a 32-byte seed read as base64 from a
 * file, and returns signatures and the public key as standard base64. FromSeedFile validates the
 * seed and builds the signer, the constructor derives the key pair, and Sign and PublicKeyBase64
 * encode through Base64. The seed text, the seed and the secret key are zeroed with sodium_memzero
 * once they are no longer needed.
 */
#include "update_signer.h"

#include <glib.h>

namespace demoportal {

std::string Base64(const unsigned char* bytes, size_t len) {
  // The encoded length counts a terminating zero: a 64-byte signature gives 89, trimmed to 88
  // characters.
  const size_t size = sodium_base64_encoded_len(len, sodium_base64_VARIANT_ORIGINAL);
  std::string out(size, '\0');
  sodium_bin2base64(out.data(), size, bytes, len, sodium_base64_VARIANT_ORIGINAL);
  out.resize(size - 1);  // the terminating zero
  return out;
}

std::unique_ptr<UpdateSigner> UpdateSigner::FromSeedFile(const std::string& path,
                                                         std::string* error) {
  g_autofree gchar* text = nullptr;
  gsize len = 0;
  g_autoptr(GError) err = nullptr;
  if (!g_file_get_contents(path.c_str(), &text, &len, &err)) {
    *error = std::string("cannot read the signing seed: ") + err->message;
    return nullptr;
  }
  unsigned char seed[crypto_sign_SEEDBYTES];
  size_t seed_len = 0;
  const char* end = nullptr;
  // The whitespace characters listed here are skipped, so a trailing newline in the file is
  // accepted.
  const int rc = sodium_base642bin(seed, sizeof seed, text, len, " \t\r\n", &seed_len, &end,
                                   sodium_base64_VARIANT_ORIGINAL);
  // end must reach the end of the text, so any other character after the base64 makes the file
  // invalid instead of being ignored.
  const bool whole = rc == 0 && end == text + len;
  sodium_memzero(text, len);
  if (!whole || seed_len != sizeof seed) {
    sodium_memzero(seed, sizeof seed);
    *error = "the signing seed file " + path + " does not hold 32 bytes in base64";
    return nullptr;
  }
  auto signer = std::make_unique<UpdateSigner>(seed);
  sodium_memzero(seed, sizeof seed);
  return signer;
}

UpdateSigner::UpdateSigner(const unsigned char (&seed)[crypto_sign_SEEDBYTES]) {
  // The key pair is derived deterministically from the seed, so the same seed file always yields
  // the same public key.
  crypto_sign_seed_keypair(public_key_, secret_key_, seed);
}

UpdateSigner::~UpdateSigner() { sodium_memzero(secret_key_, sizeof secret_key_); }

std::string UpdateSigner::Sign(std::string_view bytes) const {
  unsigned char sig[crypto_sign_BYTES];
  // A detached signature of crypto_sign_BYTES (64) bytes over the exact bytes given, encoded below
  // as 88 base64 characters.
  crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(bytes.data()),
                       bytes.size(), secret_key_);
  return Base64(sig, sizeof sig);
}

std::string UpdateSigner::PublicKeyBase64() const {
  return Base64(public_key_, sizeof public_key_);
}

}  // namespace demoportal
