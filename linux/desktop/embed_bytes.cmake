# Writes INPUT's bytes as a C++ array named NAME into OUTPUT (cmake -P).
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}"
  "// Generated from ${INPUT_NAME} at build time; do not edit.\n"
  "#include <cstddef>\n#include <cstdint>\n"
  "extern const std::uint8_t ${NAME}[];\nextern const std::size_t ${NAME}Size;\n"
  "const std::uint8_t ${NAME}[] = {\n${bytes}\n};\n"
  "const std::size_t ${NAME}Size = ${size};\n")
