// installer-tool: the signing key of a deployment's installers, and the installer itself.
//
//   installer-tool keygen SEED_FILE
//       Makes a new signing key: its 32-byte seed goes, in base64, into SEED_FILE (a new
//       file that only its owner can read); its public half, the deployment's updateKey,
//       is printed.
//   installer-tool public-key SEED_FILE
//       Prints the updateKey of an existing seed.
//   installer-tool assemble --product NAME --version VERSION --app-id ID --program SCRIPT
//                           --payload TAR_GZ --libraries FILE --seed SEED_FILE
//                           [--update-key KEY] --output FILE
//       Writes the self-extracting installer FILE (the identity line, the settings the
//       SCRIPT reads, the SCRIPT, the payload) and FILE.sig, the base64 Ed25519 signature
//       of FILE's bytes. With --update-key, a seed whose public half is not KEY is refused:
//       the deployment's clients would refuse the installer.
//
// The seed is never printed. Exit status: 0 done, 1 failed, 2 bad arguments.
#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sodium.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/installer_identity.h"
#include "update_signer.h"

namespace {

using ardentia::signing::UpdateSigner;

int Fail(const std::string& message) {
  std::fprintf(stderr, "installer-tool: %s\n", message.c_str());
  return 1;
}

int Usage() {
  std::fprintf(stderr,
               "usage: installer-tool keygen SEED_FILE\n"
               "       installer-tool public-key SEED_FILE\n"
               "       installer-tool assemble --product NAME --version VERSION --app-id ID\n"
               "                               --program SCRIPT --payload TAR_GZ --libraries FILE\n"
               "                               --seed SEED_FILE [--update-key KEY] --output FILE\n");
  return 2;
}

bool ReadFile(const std::string& path, std::string* bytes, std::string* error) {
  g_autofree gchar* text = nullptr;
  gsize len = 0;
  g_autoptr(GError) err = nullptr;
  if (!g_file_get_contents(path.c_str(), &text, &len, &err)) {
    *error = err->message;
    return false;
  }
  bytes->assign(text, len);
  return true;
}

bool WriteFile(const std::string& path, const std::string& bytes, int mode, std::string* error) {
  g_autoptr(GError) err = nullptr;
  if (!g_file_set_contents(path.c_str(), bytes.data(), static_cast<gssize>(bytes.size()), &err)) {
    *error = err->message;
    return false;
  }
  if (g_chmod(path.c_str(), mode) != 0) {
    *error = "cannot set the mode of " + path;
    return false;
  }
  return true;
}

// Only these characters go into the script's single-quoted settings.
bool IsPlainWord(const std::string& s) {
  if (s.empty()) return false;
  for (unsigned char c : s) {
    if (!g_ascii_isalnum(c) && std::strchr("._+:-", c) == nullptr) return false;
  }
  return true;
}

std::string Sha256Hex(const std::string& bytes) {
  g_autofree gchar* hex = g_compute_checksum_for_data(
      G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  return hex;
}

int KeyGen(const std::string& path) {
  unsigned char seed[crypto_sign_SEEDBYTES];
  randombytes_buf(seed, sizeof seed);
  const std::string text = ardentia::signing::Base64(seed, sizeof seed) + "\n";
  UpdateSigner signer(seed);
  sodium_memzero(seed, sizeof seed);
  // A new file only: an existing key is never replaced by accident.
  const int fd = g_open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return Fail("cannot create " + path + " (does it exist already?)");
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  const bool closed = close(fd) == 0;
  if (!written || !closed) {
    g_unlink(path.c_str());
    return Fail("cannot write " + path);
  }
  std::printf("%s\n", signer.PublicKeyBase64().c_str());
  return 0;
}

int PublicKey(const std::string& path) {
  std::string problem;
  std::unique_ptr<UpdateSigner> signer = UpdateSigner::FromSeedFile(path, &problem);
  if (!signer) return Fail(problem);
  std::printf("%s\n", signer->PublicKeyBase64().c_str());
  return 0;
}

// The installer's first lines and its script: everything before the payload, which
// starts `payload_offset` bytes into the file.
std::string ScriptPart(const std::map<std::string, std::string>& a, const std::string& identity,
                       const std::string& libraries, const std::string& program,
                       const std::string& payload, size_t payload_offset) {
  std::string s = "#!/bin/sh\n" + identity + "\n";
  s += "product='" + a.at("--product") + "'\n";
  s += "version='" + a.at("--version") + "'\n";
  s += "app_id='" + a.at("--app-id") + "'\n";
  s += "payload_offset=" + std::to_string(payload_offset) + "\n";
  s += "payload_size=" + std::to_string(payload.size()) + "\n";
  s += "payload_sha256=" + Sha256Hex(payload) + "\n";
  s += "libraries='" + libraries + "'\n";
  s += program;
  if (!program.empty() && program.back() != '\n') s += "\n";
  return s;
}

int Assemble(const std::map<std::string, std::string>& a) {
  for (const char* required : {"--product", "--version", "--app-id", "--program", "--payload",
                               "--libraries", "--seed", "--output"}) {
    if (a.count(required) == 0) return Usage();
  }
  const std::string identity = ardentia::InstallerIdentityLine(a.at("--product"), a.at("--version"));
  if (identity.empty() || !IsPlainWord(a.at("--product")) || !IsPlainWord(a.at("--app-id"))) {
    return Fail("the product, version or app id cannot stand in an installer");
  }
  std::string problem, program, payload, library_text;
  if (!ReadFile(a.at("--program"), &program, &problem) ||
      !ReadFile(a.at("--payload"), &payload, &problem) ||
      !ReadFile(a.at("--libraries"), &library_text, &problem)) {
    return Fail(problem);
  }
  // "<soname> <package>" lines, checked so that they stay inside their quotes.
  std::string libraries;
  g_auto(GStrv) lines = g_strsplit(library_text.c_str(), "\n", -1);
  for (gchar** line = lines; *line != nullptr; ++line) {
    g_auto(GStrv) fields = g_strsplit(g_strstrip(*line), " ", -1);
    const bool blank = fields[0] == nullptr || *fields[0] == '\0';
    const bool pair = !blank && fields[1] != nullptr && fields[2] == nullptr &&
                      IsPlainWord(fields[0]) && IsPlainWord(fields[1]);
    if (!blank && !pair) {
      return Fail("the library list holds a line that is not \"<soname> <package>\"");
    }
    if (pair) libraries += std::string(fields[0]) + " " + fields[1] + "\n";
  }

  std::unique_ptr<UpdateSigner> signer = UpdateSigner::FromSeedFile(a.at("--seed"), &problem);
  if (!signer) return Fail(problem);
  if (a.count("--update-key") != 0 && signer->PublicKeyBase64() != a.at("--update-key")) {
    return Fail("the seed " + a.at("--seed") + " is not the key of the deployment's updateKey (" +
                a.at("--update-key") + "); its clients would refuse the installer");
  }

  // The offset is written into the script it measures: a few rounds settle its digits.
  size_t offset = 0;
  std::string script;
  for (int round = 0; round < 8; ++round) {
    script = ScriptPart(a, identity, libraries, program, payload, offset);
    if (script.size() == offset) break;
    offset = script.size();
  }
  if (script.size() != offset) return Fail("the payload offset does not settle");
  const std::string installer = script + payload;
  const std::string& output = a.at("--output");
  if (!WriteFile(output, installer, 0755, &problem) ||
      !WriteFile(output + ".sig", signer->Sign(installer) + "\n", 0644, &problem)) {
    return Fail(problem);
  }
  std::printf("installer-tool: %s and %s.sig written, signed for updateKey %s\n",
              output.c_str(), output.c_str(), signer->PublicKeyBase64().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (sodium_init() < 0) return Fail("libsodium cannot start");
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "keygen" && argc == 3) return KeyGen(argv[2]);
  if (command == "public-key" && argc == 3) return PublicKey(argv[2]);
  if (command != "assemble") return Usage();
  std::map<std::string, std::string> args;
  for (int i = 2; i < argc; i += 2) {
    if (i + 1 >= argc || std::strncmp(argv[i], "--", 2) != 0) return Usage();
    args[argv[i]] = argv[i + 1];
  }
  return Assemble(args);
}
