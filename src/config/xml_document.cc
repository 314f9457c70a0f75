#include "config/xml_document.h"

namespace ardentia {
namespace {

// The encoding named by the document's declaration; empty when none names one.
std::string DeclaredEncoding(const tinyxml2::XMLDocument& doc) {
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

}  // namespace

std::string ParseClientDocument(std::string_view bytes, tinyxml2::XMLDocument& xml) {
  // The text ends at the first zero byte (an empty view may carry no pointer at all).
  std::string_view text = bytes.substr(0, bytes.find('\0'));
  std::string normalised;
  normalised.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      normalised.push_back('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      normalised.push_back(text[i]);
    }
  }
  // tinyxml2 keeps no partial tree: a malformed document reads as empty.
  if (xml.Parse(normalised.c_str(), normalised.size()) != tinyxml2::XML_SUCCESS) {
    xml.Clear();
    return {};
  }
  std::string encoding = DeclaredEncoding(xml);
  if (encoding.empty() && xml.HasBOM()) encoding = "utf-8";
  return encoding;
}

}  // namespace ardentia
