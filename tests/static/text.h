// UTF-16 texts of resources shown as UTF-8, so that comparisons and failure messages read as
// the texts themselves.
#pragma once

#include <string>

namespace pe {

std::string Utf8(const std::u16string& text);

}  // namespace pe
