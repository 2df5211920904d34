// UTF-16 texts of compiled resources as UTF-8, and numbers in hex for messages.
#pragma once

#include <cstdint>
#include <string>

namespace pe {

std::string Utf8(const std::u16string& text);

// "0x90CA00C8": styles, machines and flags read best in hexadecimal.
std::string Hex(std::uint32_t value);

}  // namespace pe
