// What an installer says it installs. The second line of every installer, inside the bytes
// its signature covers, reads
//   # Ardentia installer: <product> <version>
// The client starts a signed installer only when that line names its own product and
// exactly the version the update description offered, so an older installer, signed in its
// day, cannot be offered again under a newer version number.
#ifndef ARDENTIA_NET_INSTALLER_IDENTITY_H
#define ARDENTIA_NET_INSTALLER_IDENTITY_H

#include <optional>
#include <string>
#include <string_view>

namespace ardentia {

struct InstallerIdentity {
  std::string product;  // the deployment's userClientAbout
  std::string version;  // dotted decimal
  bool operator==(const InstallerIdentity&) const = default;
};

// The identity line, without its line end. Empty when the product or the version cannot
// stand in it (empty, blanks or control characters, a version that is not dotted decimal).
std::string InstallerIdentityLine(std::string_view product, std::string_view version);

// The identity an installer's first bytes state: a first line beginning "#!", then the
// identity line. Nothing when they do not.
std::optional<InstallerIdentity> ReadInstallerIdentity(std::string_view head);
// The same for the file at `path` (only its first few kilobytes are read).
std::optional<InstallerIdentity> ReadInstallerIdentityFile(const std::string& path);

}  // namespace ardentia

#endif
