// Which DLLs the shipped program may import: those that every supported Windows installs.
#pragma once

#include <string_view>

namespace pe {

// Case-insensitive, as Windows matches DLL names.
bool SameDllName(std::string_view a, std::string_view b);
bool IsSystemDll(std::string_view name);

}  // namespace pe
