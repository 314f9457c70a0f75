// How the client reads its embedded XML documents (configuration and skin): the text ends
// at the first zero byte, CR LF and lone CR become LF, and a malformed document reads as
// empty.
#ifndef ARDENTIA_CONFIG_XML_DOCUMENT_H
#define ARDENTIA_CONFIG_XML_DOCUMENT_H

#include <tinyxml2.h>

#include <string>
#include <string_view>

namespace ardentia {

// Parses `bytes` into `xml` (cleared when the text does not parse) and returns the
// encoding its text is in: the one its declaration names; "utf-8" for an undeclared
// document that starts with a UTF-8 byte-order mark; otherwise empty, which the text
// decoder reads as the system code page (GB18030), as the documents are GB2312 text.
std::string ParseClientDocument(std::string_view bytes, tinyxml2::XMLDocument& xml);

}  // namespace ardentia

#endif
