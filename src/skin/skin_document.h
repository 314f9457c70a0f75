// SkinDocument: the parsed skin document (resource XML 401, root CLIENTSKIN). It holds
// the named fonts, the logo and one section per skinned window; the readers turn a
// section's attributes and child elements into records. One document per process.
#ifndef ARDENTIA_SKIN_SKIN_DOCUMENT_H
#define ARDENTIA_SKIN_SKIN_DOCUMENT_H

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "skin/skin_records.h"

namespace ardentia {

class SkinDocument {
 public:
  // Called for an IMG whose picture cannot be loaded, with its `stand`.
  using ImageFailureHandler = std::function<void(int stand)>;

  // An empty document; every section is missing.
  SkinDocument();
  ~SkinDocument();
  SkinDocument(const SkinDocument&) = delete;
  SkinDocument& operator=(const SkinDocument&) = delete;

  // The process-wide document, created and loaded from the embedded resource on the first
  // call; never reloaded. Always a document: a missing or malformed resource gives an
  // empty one.
  static SkinDocument* Instance();
  // The process-wide document if it exists, without creating it.
  static SkinDocument* Existing();
  // Deletes the process-wide document (the main frame's destruction).
  static void DestroyInstance();

  // Replaces the tree by one parsed from `bytes` (cut at the first zero byte, line ends
  // normalised). A malformed document reads as empty.
  void LoadDocument(std::string_view bytes);
  // Loads the embedded document; false (document empty) when the resource is missing.
  bool LoadEmbeddedDocument();

  // Fills every field of `spec` but `name` from the section named `spec.name`. A missing
  // section leaves the defaults. Always true.
  bool ReadWindowSpec(SkinWindowSpec& spec) const;
  // Empty the list, then append one record per element of that kind of the section, in
  // document order. Always true.
  bool ReadImages(std::string_view section, std::vector<SkinImage>& images) const;
  bool ReadRects(std::string_view section, std::vector<SkinRect>& rects) const;
  bool ReadButtons(std::string_view section, std::vector<SkinButtonSpec>& buttons) const;
  bool ReadTexts(std::string_view section, std::vector<SkinText>& texts) const;
  // Fills size, style and family from the first FONT whose name equals `font.name`
  // ignoring case; false, leaving `font` untouched, when there is none.
  bool FindFont(SkinFont& font) const;
  // The `stand` text of the last root IMG named "logo"; cached once found.
  std::string LogoPath();

  // Replaces the handler for pictures that fail (by default the "Load Img Fail : %d"
  // message box).
  void SetImageFailureHandler(ImageFailureHandler handler);

 private:
  struct Tree;
  std::unique_ptr<Tree> tree_;
  std::string logo_path_;
  ImageFailureHandler image_failure_;
};

// The message box for a skin picture that cannot be loaded: "Load Img Fail : <stand>",
// modal, with an OK button, waiting for the user. Without a display it only logs a debug
// message.
void ShowLoadImageFailure(int stand);

}  // namespace ardentia

#endif
