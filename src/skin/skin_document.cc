/*
 * Parses the skin document with tinyxml2 and reads the attributes of its sections (the elements
 * directly under the root) into records. The single process-wide instance is created on first use
 * and loaded from the embedded resource. LoadDocument swaps in a whole new tree and clears the
 * cached logo path, so every reader afterwards sees only the new document. Each attribute goes
 * through AttributeReader, which decodes text from the declared encoding and leaves the caller's
 * default in place for an integer or colour that is absent or does not parse. A picture that fails
 * to load is reported to a replaceable handler.
 */
#include "skin/skin_document.h"

#include <gtk/gtk.h>
#include <tinyxml2.h>

#include <cstring>
#include <optional>

#include "config/resources.h"
#include "config/text_codec.h"
#include "config/xml_document.h"
#include "skin/skin_layout.h"

namespace ardentia {

// Replaced as a whole by LoadDocument and by a failed LoadEmbeddedDocument, so the XML and the
// encoding it was declared in always change together.
struct SkinDocument::Tree {
  tinyxml2::XMLDocument xml;
  std::string encoding;  // from the declaration; empty when none
};

namespace {

// Owned here: created by Instance, deleted and reset by DestroyInstance, and returned as it is by
// Existing, which may give null.
SkinDocument* g_instance = nullptr;

using tinyxml2::XMLElement;

// Reads the attributes of one element in the document's encoding.
class AttributeReader {
 public:
  // Keeps a reference to the encoding string, so a reader must not outlive the Tree it reads; the
  // readers make one per element inside each walk.
  AttributeReader(const XMLElement* e, const std::string& encoding)
      : e_(e), encoding_(encoding) {}

  // The raw text, null when the attribute is absent.
  const char* Raw(const char* name) const { return e_->Attribute(name); }
  // The text as UTF-8; empty when absent.
  std::string Text(const char* name) const {
    const char* v = Raw(name);
    // An absent attribute gives an empty string without decoding; a present one is converted from
    // the declared encoding, which is empty when the document declared none.
    return v == nullptr ? std::string() : DecodeDeclared(v, encoding_);
  }
  // An Align text: empty or absent gives "TopLeft".
  std::string AlignText(const char* name) const {
    std::string v = Text(name);
    return v.empty() ? std::string(kDefaultAlign) : v;
  }
  // An integer: absent, or not beginning with a number, leaves `field` as it is.
  void Int(const char* name, int& field) const {
    const char* v = Raw(name);
    if (v == nullptr) return;
    if (std::optional<int> n = ParseSkinInt(v)) field = *n;
  }
  void Colour(const char* name, SkinColour& field) const {
    const char* v = Raw(name);
    if (v == nullptr) return;
    if (std::optional<SkinColour> c = ParseSkinColour(v)) field = *c;
  }

 private:
  const XMLElement* e_;
  const std::string& encoding_;
};

}  // namespace

// A document that never calls SetImageFailureHandler still reports failed pictures, through the
// message box.
SkinDocument::SkinDocument() : tree_(std::make_unique<Tree>()), image_failure_(ShowLoadImageFailure) {}

SkinDocument::~SkinDocument() = default;

SkinDocument* SkinDocument::Instance() {
  if (g_instance == nullptr) {
    g_instance = new SkinDocument();
    // The load result is ignored: a missing resource leaves an empty tree, so every section reads
    // as missing and the readers return their defaults.
    g_instance->LoadEmbeddedDocument();
  }
  return g_instance;
}

SkinDocument* SkinDocument::Existing() { return g_instance; }

void SkinDocument::DestroyInstance() {
  delete g_instance;
  g_instance = nullptr;
}

void SkinDocument::LoadDocument(std::string_view bytes) {
  // A fresh Tree before parsing, so no element of the previous document survives even if the new
  // bytes are malformed; the logo cache came from the old tree and is dropped with it.
  tree_ = std::make_unique<Tree>();
  logo_path_.clear();
  tree_->encoding = ParseClientDocument(bytes, tree_->xml);
}

bool SkinDocument::LoadEmbeddedDocument() {
  std::optional<std::string> bytes = LoadResource("XML", kSkinDocumentId);
  if (!bytes || bytes->empty()) {
    // The same reset as LoadDocument, without parsing, so a missing or empty resource also leaves
    // no trace of an earlier document.
    tree_ = std::make_unique<Tree>();
    logo_path_.clear();
    return false;
  }
  LoadDocument(*bytes);
  return true;
}

namespace {

// The first element child, whatever its name; the root's name is not checked.
const XMLElement* Root(const tinyxml2::XMLDocument& xml) { return xml.FirstChildElement(); }

const XMLElement* Section(const tinyxml2::XMLDocument& xml, std::string_view name) {
  const XMLElement* root = Root(xml);
  if (root == nullptr) return nullptr;
  // Converted with EncodeAnsi so that it matches the element name's bytes as they are stored in
  // the tree; tinyxml2 compares names exactly.
  const std::string element = EncodeAnsi(name);
  return root->FirstChildElement(element.c_str());
}

// Visits the children named `kind` of the section, in document order.
template <typename F>
void ForEachChild(const tinyxml2::XMLDocument& xml, std::string_view section, const char* kind,
                  F&& visit) {
  const XMLElement* s = Section(xml, section);
  if (s == nullptr) return;
  for (const XMLElement* e = s->FirstChildElement(kind); e != nullptr;
       e = e->NextSiblingElement(kind)) {
    visit(e);
  }
}

}  // namespace

bool SkinDocument::ReadWindowSpec(SkinWindowSpec& spec) const {
  // Set before the section lookup, so a missing section still yields these values. logo and
  // titleHeight are not reset and keep the caller's values when absent, while title and font
  // become empty.
  spec.strech = 0;
  spec.color = kWhite;
  spec.bgcolor = kWhite;
  spec.border = 1;
  spec.width = 0;
  spec.height = 0;
  const XMLElement* s = Section(tree_->xml, spec.name);
  if (s == nullptr) return true;
  AttributeReader a(s, tree_->encoding);
  a.Int("logo", spec.logo);
  spec.title = a.Text("title");
  a.Int("titleHeight", spec.titleHeight);
  a.Int("width", spec.width);
  a.Int("height", spec.height);
  a.Int("border", spec.border);
  spec.font = a.Text("font");
  a.Int("strech", spec.strech);
  a.Colour("bgcolor", spec.bgcolor);
  a.Colour("color", spec.color);
  return true;
}

bool SkinDocument::ReadImages(std::string_view section, std::vector<SkinImage>& images) const {
  images.clear();
  ForEachChild(tree_->xml, section, "IMG", [&](const XMLElement* e) {
    AttributeReader a(e, tree_->encoding);
    SkinImage image;
    image.name = a.Text("name");
    PositionChain chain;
    image.left = chain.Next(a.Raw("left"));
    image.top = chain.Next(a.Raw("top"));
    const int width = chain.Next(a.Raw("width"));
    const int height = chain.Next(a.Raw("height"));
    // Only the size, at the origin; the position stays in left and top, and the placement
    // procedures combine the two.
    image.bounds = {0, 0, width, height};
    image.align = a.AlignText("align");
    a.Int("stand", image.stand);
    a.Int("strech", image.strech);
    a.Int("arc", image.arc);
    image.visible = true;
    // A failed picture is reported with its stand and the element is dropped from the list, so the
    // list holds only loaded pictures; the return leaves just this element, and the walk goes on
    // with the next IMG.
    if (!image.picture.LoadFromResource(image.stand)) {
      if (image_failure_) image_failure_(image.stand);
      return;
    }
    const std::string rect = a.Text("rect");
    // A parsed rectangle with any non-zero side becomes the picture's nine-grid margins; an
    // all-zero or unparsable one leaves the picture without margins.
    if (!rect.empty()) {
      std::optional<PixelRect> m = ParseSkinRectangle(rect);
      if (m && (m->left != 0 || m->top != 0 || m->right != 0 || m->bottom != 0)) {
        image.picture.SetNineGrid({m->left, m->top, m->right, m->bottom});
      }
    }
    images.push_back(std::move(image));
  });
  return true;
}

bool SkinDocument::ReadRects(std::string_view section, std::vector<SkinRect>& rects) const {
  rects.clear();
  ForEachChild(tree_->xml, section, "RECT", [&](const XMLElement* e) {
    AttributeReader a(e, tree_->encoding);
    SkinRect r;
    r.name = a.Text("name");
    a.Int("border", r.border);
    PositionChain chain;
    const int left = chain.Next(a.Raw("left"));
    const int top = chain.Next(a.Raw("top"));
    const int width = chain.Next(a.Raw("width"));
    const int height = chain.Next(a.Raw("height"));
    // Right and bottom come from the sums, clamped: left 10 and width 20 give right 30.
    r.rect = PixelRect::FromXYWH(left, top, width, height);
    r.align = a.AlignText("align");
    r.font = a.Text("font");
    a.Int("strech", r.strech);
    rects.push_back(std::move(r));
  });
  return true;
}

bool SkinDocument::ReadButtons(std::string_view section,
                               std::vector<SkinButtonSpec>& buttons) const {
  buttons.clear();
  ForEachChild(tree_->xml, section, "BTN", [&](const XMLElement* e) {
    AttributeReader a(e, tree_->encoding);
    // hotcolor starts above every colour value and takes `color` when nothing set it.
    constexpr SkinColour kUnset = 0x1000000;
    SkinButtonSpec b;
    b.hotcolor = kUnset;
    b.name = a.Text("name");
    a.Int("check", b.check);
    a.Int("style", b.style);
    a.Int("stand", b.stand);
    PositionChain chain;
    b.left = chain.Next(a.Raw("left"));
    b.top = chain.Next(a.Raw("top"));
    b.title = a.Text("title");
    b.tip = a.Text("tip");
    a.Int("icon", b.icon);
    a.Int("icon1", b.icon1);
    a.Colour("color", b.color);
    a.Colour("hotcolor", b.hotcolor);
    // color is read above, so an absent or unparsable hotcolor copies the document's color rather
    // than the record's default.
    if (b.hotcolor >= kUnset) b.hotcolor = b.color;
    b.align = a.AlignText("align");
    b.font = a.Text("font");
    buttons.push_back(std::move(b));
  });
  return true;
}

bool SkinDocument::ReadTexts(std::string_view section, std::vector<SkinText>& texts) const {
  texts.clear();
  ForEachChild(tree_->xml, section, "TEXT", [&](const XMLElement* e) {
    AttributeReader a(e, tree_->encoding);
    SkinText t;
    t.name = a.Text("name");
    PositionChain chain;
    const int left = chain.Next(a.Raw("left"));
    const int top = chain.Next(a.Raw("top"));
    const int width = chain.Next(a.Raw("width"));
    const int height = chain.Next(a.Raw("height"));
    t.rect = PixelRect::FromXYWH(left, top, width, height);
    t.title = a.Text("title");
    a.Colour("color", t.color);
    t.align = a.AlignText("align");
    t.font = a.Text("font");
    texts.push_back(std::move(t));
  });
  return true;
}

bool SkinDocument::FindFont(SkinFont& font) const {
  const XMLElement* root = Root(tree_->xml);
  if (root == nullptr) return false;
  for (const XMLElement* e = root->FirstChildElement("FONT"); e != nullptr;
       e = e->NextSiblingElement("FONT")) {
    AttributeReader a(e, tree_->encoding);
    // Names compare through SkinNameEquals and the first match wins; absent size and style keep
    // the caller's values, while an absent family becomes empty.
    if (!SkinNameEquals(a.Text("name"), font.name)) continue;
    a.Int("size", font.size);
    font.family = a.Text("family");
    a.Int("style", font.style);
    return true;
  }
  return false;
}

std::string SkinDocument::LogoPath() {
  // Only a non-empty path counts as cached: with no logo IMG, or an empty stand, the root is
  // walked again on every call.
  if (!logo_path_.empty()) return logo_path_;
  const XMLElement* root = Root(tree_->xml);
  if (root == nullptr) return logo_path_;
  // Only IMG elements directly under the root, not those in sections; the walk does not stop at a
  // match, so the last "logo" wins.
  for (const XMLElement* e = root->FirstChildElement("IMG"); e != nullptr;
       e = e->NextSiblingElement("IMG")) {
    AttributeReader a(e, tree_->encoding);
    if (SkinNameEquals(a.Text("name"), "logo")) logo_path_ = a.Text("stand");
  }
  return logo_path_;
}

void SkinDocument::SetImageFailureHandler(ImageFailureHandler handler) {
  image_failure_ = std::move(handler);
}

void ShowLoadImageFailure(int stand) {
  // With no default display no dialog can be created, so the failure is only logged.
  if (gdk_display_get_default() == nullptr) {
    g_debug("Load Img Fail : %d (no display for the message box)", stand);
    return;
  }
  GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER,
                                          GTK_BUTTONS_OK, "Load Img Fail : %d", stand);
  // Blocks in a nested main loop until the user answers; the dialog is destroyed afterwards.
  gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
}

}  // namespace ardentia
