#pragma once
// Java strings are UTF-16; the game's texts are UTF-8. JNI's own "UTF" functions speak a modified
// UTF-8 that writes characters outside the basic plane as two 3-byte surrogates and U+0000 as two
// bytes, so every text crossing the channel is converted here instead. Malformed input on either
// side (broken UTF-8, an unpaired surrogate) becomes U+FFFD, so the other side always gets a
// well-formed text.
#include <string>
#include <string_view>

namespace Engine::Jni {

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

} // namespace Engine::Jni
