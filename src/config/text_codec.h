// Conversions between the client's UTF-8 text and the GB18030 bytes of its documents
// and portal requests (GB18030 is a superset of GB2312 and of code page 936).
#ifndef ARDENTIA_CONFIG_TEXT_CODEC_H
#define ARDENTIA_CONFIG_TEXT_CODEC_H

#include <string>
#include <string_view>

namespace ardentia {

// GB18030 bytes to UTF-8. Bytes that form no valid character become U+FFFD, one per
// byte, so nothing is dropped silently.
std::string DecodeAnsi(std::string_view bytes);

// UTF-8 to GB18030 bytes. Invalid UTF-8 bytes become '?'.
std::string EncodeAnsi(std::string_view utf8);

// Text of a document by the encoding it declares: "utf-8" keeps the bytes, with invalid
// sequences replaced; none, the GB family (gb2312, gbk, gb18030, cp936) and a name the
// system does not know go through DecodeAnsi, as the client's documents are GB2312 text
// whatever they say; another known encoding is converted from that encoding, and what the
// converter gives that is no text (code points past U+10FFFF, U+0000) becomes U+FFFD.
std::string DecodeDeclared(std::string_view bytes, std::string_view encoding);

}  // namespace ardentia

#endif
