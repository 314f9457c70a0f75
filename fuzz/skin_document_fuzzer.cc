// The skin document: any bytes as the embedded skin, read section by section as the
// windows read it, then laid out as they lay it out. Texts decode to valid UTF-8, the
// readers give the same records on a second read, a rectangle's size is exact (never
// wrapped round), every nine-grid piece to draw has a positive size, and the browser sits
// on its rectangle while the window has its designed size. The pictures
// come from a bundle of one small picture (id 1), so reading stays fast.
#include <tinyxml2.h>

#include <climits>
#include <string>
#include <vector>

#include "config/text_codec.h"
#include "config/xml_document.h"
#include "fuzz_support.h"
#include "skin/nine_grid.h"
#include "skin/skin_document.h"
#include "skin/skin_layout.h"
#include "windows/view_placement.h"

namespace {

using namespace ardentia;
using fuzz::IsUtf8;

// A rectangle whose width and height are its edges' differences, exactly.
bool ExactSize(const PixelRect& r) {
  return std::int64_t{r.Width()} == std::int64_t{r.right} - r.left &&
         std::int64_t{r.Height()} == std::int64_t{r.bottom} - r.top;
}

bool SameRects(const std::vector<SkinRect>& a, const std::vector<SkinRect>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].rect != b[i].rect || a[i].name != b[i].name || a[i].strech != b[i].strech) return false;
  }
  return true;
}

void CheckFont(const SkinDocument& doc, const std::string& name) {
  SkinFont font;
  font.name = name;
  font.size = -7;
  if (!doc.FindFont(font)) {
    FUZZ_CHECK(font.size == -7 && font.family.empty());
    return;
  }
  FUZZ_CHECK(IsUtf8(font.family));
}

void CheckSection(SkinDocument& doc, const std::string& section) {
  SkinWindowSpec spec;
  spec.name = section;
  FUZZ_CHECK(doc.ReadWindowSpec(spec));
  FUZZ_CHECK(IsUtf8(spec.title) && IsUtf8(spec.font));
  SkinWindowSpec again;
  again.name = section;
  doc.ReadWindowSpec(again);
  FUZZ_CHECK(again.width == spec.width && again.height == spec.height &&
             again.title == spec.title && again.bgcolor == spec.bgcolor);
  FUZZ_CHECK(spec.color <= 0xFFFFFF && spec.bgcolor <= 0xFFFFFF);
  CheckFont(doc, spec.font);
  const PixelSize client{spec.width, spec.height};

  std::vector<SkinImage> images;
  FUZZ_CHECK(doc.ReadImages(section, images));
  for (const SkinImage& image : images) {
    FUZZ_CHECK(IsUtf8(image.name) && !image.align.empty());
    FUZZ_CHECK(!image.picture.IsNull());
    FUZZ_CHECK(image.bounds.left == 0 && image.bounds.top == 0 && ExactSize(image.bounds));
    const PixelSize picture{image.picture.GetWidth(), image.picture.GetHeight()};
    const PixelRect fixed =
        FixedPlacement(image.left, image.top, image.align, image.bounds, picture, client);
    const PixelRect stretched = StretchPlacement(image.left, image.top, image.align,
                                                 image.strech, image.bounds, picture, client);
    FUZZ_CHECK(ExactSize(fixed) && ExactSize(stretched));
    if (!image.picture.nine_grid_on()) continue;
    FUZZ_CHECK(image.picture.margins() != NineGrid{});
    for (const PixelRect& into : {fixed, stretched}) {
      for (const NineGridPiece& p : NineGridPieces(into, picture, image.picture.margins())) {
        FUZZ_CHECK(p.destination.Width() > 0 && p.destination.Height() > 0);
        FUZZ_CHECK(p.source.Width() > 0 && p.source.Height() > 0);
      }
    }
  }

  std::vector<SkinRect> rects{SkinRect{}};
  FUZZ_CHECK(doc.ReadRects(section, rects));
  for (const SkinRect& r : rects) {
    FUZZ_CHECK(IsUtf8(r.name) && IsUtf8(r.font) && IsUtf8(r.align) && !r.align.empty());
    FUZZ_CHECK(ExactSize(r.rect));
    // Where the browser goes: at the window's designed size exactly on the rectangle (the
    // login holder one pixel short of it when it stretches), in any other size wherever
    // the growth puts it.
    FUZZ_CHECK(GameViewRect(r.rect, r.strech, client, client) == r.rect);
    const PixelRect holder = LoginHolderRect(r.rect, r.strech, client, client);
    FUZZ_CHECK(holder.left == r.rect.left && holder.top == r.rect.top);
    FUZZ_CHECK(r.strech == 0 || r.rect.right == INT_MIN || holder.right == r.rect.right - 1);
    const PixelSize grown{ClampPixel(std::int64_t{client.width} + 500),
                          ClampPixel(std::int64_t{client.height} - 300)};
    LoginHolderRect(r.rect, r.strech, grown, client);
    GameViewRect(r.rect, r.strech, grown, client);
  }
  std::vector<SkinRect> rects_again;
  doc.ReadRects(section, rects_again);
  FUZZ_CHECK(SameRects(rects, rects_again));

  std::vector<SkinButtonSpec> buttons;
  FUZZ_CHECK(doc.ReadButtons(section, buttons));
  for (const SkinButtonSpec& b : buttons) {
    FUZZ_CHECK(IsUtf8(b.name) && IsUtf8(b.title) && IsUtf8(b.tip) && IsUtf8(b.font));
    FUZZ_CHECK(b.color <= 0xFFFFFF && b.hotcolor <= 0xFFFFFF);
    AnchorPoint(b.left, b.top, b.align, client, {1, 1});
    ButtonCreationPoint(b.left, b.top, b.align, PixelRect::FromXYWH(0, 0, spec.width, spec.height));
    CheckFont(doc, b.font);
  }

  std::vector<SkinText> texts;
  FUZZ_CHECK(doc.ReadTexts(section, texts));
  for (const SkinText& t : texts) {
    FUZZ_CHECK(IsUtf8(t.name) && IsUtf8(t.title) && IsUtf8(t.font) && !t.align.empty());
    FUZZ_CHECK(ExactSize(t.rect) && t.color <= 0xFFFFFF);
    AnchorPoint(t.rect.left, t.rect.top, t.align, client, {t.rect.Width(), t.rect.Height()});
    CheckFont(doc, t.font);
  }
}

// The sections to read: the two the client has, and the first few elements below the
// root whatever their names, so the fuzzer need not guess a name to reach the readers.
std::vector<std::string> SectionNames(std::string_view bytes) {
  std::vector<std::string> names{"MAINWND", "GAMEWND"};
  tinyxml2::XMLDocument xml;
  ParseClientDocument(bytes, xml);
  const tinyxml2::XMLElement* root = xml.FirstChildElement();
  if (root == nullptr) return names;
  for (const tinyxml2::XMLElement* e = root->FirstChildElement(); e != nullptr && names.size() < 5;
       e = e->NextSiblingElement()) {
    names.push_back(DecodeAnsi(e->Name()));
  }
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzz::AsText(data, size);
  SkinDocument doc;
  std::vector<int> failed;
  doc.SetImageFailureHandler([&failed](int stand) { failed.push_back(stand); });
  doc.LoadDocument(bytes);
  for (const std::string& section : SectionNames(bytes)) CheckSection(doc, section);
  for (const char* name : {"title", "normal", "bold"}) CheckFont(doc, name);
  const std::string logo = doc.LogoPath();
  FUZZ_CHECK(IsUtf8(logo) && doc.LogoPath() == logo);
  return 0;
}
