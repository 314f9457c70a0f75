// Helpers shared by the network tests: a message receiver and Ed25519 signing.
#ifndef ARDENTIA_TESTS_NET_NET_TEST_SUPPORT_H
#define ARDENTIA_TESTS_NET_NET_TEST_SUPPORT_H

#include <sodium.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/app_message.h"

namespace testsupport {

// A window that records the messages it receives, and optionally acts on them.
class Receiver : public ardentia::MessageTarget {
 public:
  struct Received {
    unsigned message;
    std::intptr_t lparam;
  };
  std::intptr_t OnAppMessage(unsigned message, std::uintptr_t, std::intptr_t lparam) override {
    received.push_back({message, lparam});
    if (on_message) on_message(message, lparam);
    return 0;
  }
  int Count(unsigned message) const {
    int n = 0;
    for (const Received& r : received) n += r.message == message;
    return n;
  }
  std::vector<Received> received;
  std::function<void(unsigned, std::intptr_t)> on_message;
};

inline std::string Base64(const std::string& bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating zero
  return out;
}

// An Ed25519 key pair, made from a base64 seed or at random.
struct SigningKey {
  unsigned char public_key[crypto_sign_PUBLICKEYBYTES];
  unsigned char secret_key[crypto_sign_SECRETKEYBYTES];

  SigningKey() {
    if (sodium_init() < 0) return;
    crypto_sign_keypair(public_key, secret_key);
  }
  explicit SigningKey(const std::string& seed_base64) {
    if (sodium_init() < 0) return;
    unsigned char seed[crypto_sign_SEEDBYTES] = {};
    size_t len = 0;
    sodium_base642bin(seed, sizeof seed, seed_base64.data(), seed_base64.size(), nullptr, &len,
                      nullptr, sodium_base64_VARIANT_ORIGINAL);
    crypto_sign_seed_keypair(public_key, secret_key, seed);
  }
  std::string PublicBase64() const {
    return Base64(std::string(reinterpret_cast<const char*>(public_key), sizeof public_key));
  }
  // The base64 detached signature of `bytes`.
  std::string Sign(const std::string& bytes) const {
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(bytes.data()),
                         bytes.size(), secret_key);
    return Base64(std::string(reinterpret_cast<const char*>(sig), sizeof sig));
  }
};

}  // namespace testsupport

#endif
