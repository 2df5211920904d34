/*
 * Formats text the way vsnprintf does. FormatInto walks the format and parses each conversion's
 * flags, width, precision and length modifier into a Field. It then reads the argument and hands
 * digits or text to Emit, which pads them to the width. Every byte goes through a Sink that stores
 * only what fits and counts the rest, so the return value is always the full length. Digits builds
 * the text of integers, and FixedPoint builds %f text from a scaled 64-bit integer rather than a
 * library floating-point conversion.
 */
#include "windows/small_format.h"

#include <cstdint>

namespace wincli {
namespace {

// Appends to the caller's buffer as far as it goes, and counts every byte.
class Sink {
 public:
  Sink(char* out, std::size_t capacity) : m_out(out), m_capacity(capacity) {}
  void Put(char c) {
    // A byte is stored only while one byte stays free for the null, but every byte is counted;
    // with capacity 4, "hello" stores "hel" and counts 5.
    if (m_count + 1 < m_capacity) m_out[m_count] = c;
    ++m_count;
  }
  void Repeat(char c, int times) {
    for (int i = 0; i < times; ++i) Put(c);
  }
  int Finish() {
    // The null goes right after the text, or into the last byte when the text was cut; with
    // capacity 0 nothing is written.
    if (m_capacity > 0) m_out[m_count < m_capacity ? m_count : m_capacity - 1] = '\0';
    return static_cast<int>(m_count);
  }

 private:
  char* m_out;
  std::size_t m_capacity;
  std::size_t m_count = 0;
};

// How one conversion lays its text out: flags, width and precision as given.
struct Field {
  bool left = false;
  bool zeros = false;
  int width = 0;
  int precision = -1;
};

// `body` (length `length`) after `sign`, padded to the width.
void Emit(Sink& sink, const Field& field, const char* sign, const char* body, int length) {
  int signLength = 0;
  while (sign[signLength] != '\0') ++signLength;
  // Padding fills whatever the sign and body leave of the width. With width 6, sign "-" and body
  // "42", pad is 3: "   -42" by default, "-00042" with zeros, and "-42   " when left.
  const int pad = field.width > length + signLength ? field.width - length - signLength : 0;
  if (!field.left && !field.zeros) sink.Repeat(' ', pad);
  for (int i = 0; i < signLength; ++i) sink.Put(sign[i]);
  if (!field.left && field.zeros) sink.Repeat('0', pad);
  for (int i = 0; i < length; ++i) sink.Put(body[i]);
  if (field.left) sink.Repeat(' ', pad);
}

// The digits of `value` in `base`, at least `least` of them.
int Digits(std::uint64_t value, unsigned base, bool upper, int least, char (&digits)[32]) {
  const char* alphabet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char reversed[32];
  int count = 0;
  // The loop runs until the value is used up and at least `least` digits exist. So 0 with least 1
  // gives "0", and 0 with least 0 gives no digits at all.
  while (value != 0 || count < least) {
    reversed[count++] = alphabet[value % base];
    value /= base;
  }
  for (int i = 0; i < count; ++i) digits[i] = reversed[count - 1 - i];
  return count;
}

void FixedPoint(Sink& sink, Field field, double value) {
  const char* sign = value < 0 ? "-" : "";
  if (value < 0) value = -value;
  // Precision defaults to 6 and is capped at 9, so scale is at most 10^9.
  const int precision = field.precision < 0 ? 6 : (field.precision > 9 ? 9 : field.precision);
  std::uint64_t scale = 1;
  for (int i = 0; i < precision; ++i) scale *= 10;
  // Rounded half to even, as the C library rounds the binary value it is given.
  const double scaled = value * static_cast<double>(scale);
  // Truncating leaves the scaled value's fraction in rest. At precision 0, 2.5 gives units 2 and
  // rest 0.5; because 2 is even it stays 2, while 3.5 rounds up to 4.
  auto units = static_cast<std::uint64_t>(scaled);
  const double rest = scaled - static_cast<double>(units);
  if (rest > 0.5 || (rest == 0.5 && (units & 1U) != 0)) ++units;
  char whole[32];
  // The whole part is units / scale, and the fraction is units % scale padded to precision digits;
  // 1.25 at precision 2 gives units 125, then "1" and "25".
  const int wholeLength = Digits(units / scale, 10, false, 1, whole);
  char text[64];
  int length = 0;
  for (int i = 0; i < wholeLength; ++i) text[length++] = whole[i];
  if (precision > 0) {
    text[length++] = '.';
    char fraction[32];
    const int fractionLength = Digits(units % scale, 10, false, precision, fraction);
    for (int i = 0; i < fractionLength; ++i) text[length++] = fraction[i];
  }
  Emit(sink, field, sign, text, length);
}

}  // namespace

int FormatInto(char* out, std::size_t capacity, const char* format, std::va_list arguments) {
  Sink sink(out, capacity);
  for (const char* at = format; *at != '\0'; ++at) {
    if (*at != '%') {
      sink.Put(*at);
      continue;
    }
    Field field;
    // Flags may come in any order and may repeat; each one only sets its own switch.
    for (++at; *at == '-' || *at == '0'; ++at) (*at == '-' ? field.left : field.zeros) = true;
    if (*at == '*') {
      field.width = va_arg(arguments, int);
      // A negative width from * means left alignment at the magnitude of the width.
      if (field.width < 0) field.left = true, field.width = -field.width;
      ++at;
    }
    for (; *at >= '0' && *at <= '9'; ++at) field.width = field.width * 10 + (*at - '0');
    if (*at == '.') {
      field.precision = 0;
      // A bare '.' gives precision 0; ".*" takes the precision from the arguments.
      if (*++at == '*') {
        field.precision = va_arg(arguments, int);
        ++at;
      }
      for (; *at >= '0' && *at <= '9'; ++at) field.precision = field.precision * 10 + (*at - '0');
    }
    // The argument's size: 0 int, 1 long, 2 long long, 3 size_t and its kin.
    int size = 0;
    if (*at == 'h') {
      // With h or hh the value is still read as an int, since that is how the default promotions
      // pass it, and it is not narrowed.
      at += at[1] == 'h' ? 2 : 1;
    } else if (*at == 'l') {
      size = at[1] == 'l' ? 2 : 1;
      at += size;
    } else if (*at == 'z' || *at == 'j' || *at == 't') {
      // j reads as long long. z and t both use size 3, which is read as ptrdiff_t for signed
      // conversions and as size_t for unsigned ones.
      size = *at == 'j' ? 2 : 3;
      ++at;
    }
    // The - flag overrides 0, so a left-aligned field is always padded with spaces.
    if (field.left) field.zeros = false;
    const char conversion = *at;
    switch (conversion) {
      case '%':
        sink.Put('%');
        break;
      case 'c': {
        const char c = static_cast<char>(va_arg(arguments, int));
        Emit(sink, field, "", &c, 1);
        break;
      }
      case 's': {
        const char* text = va_arg(arguments, const char*);
        if (text == nullptr) text = "(null)";
        int length = 0;
        while (text[length] != '\0' && (field.precision < 0 || length < field.precision)) ++length;
        field.zeros = false;
        Emit(sink, field, "", text, length);
        break;
      }
      case 'd':
      case 'i': {
        const long long value = size == 0   ? va_arg(arguments, int)
                                : size == 1 ? va_arg(arguments, long)
                                : size == 2 ? va_arg(arguments, long long)
                                            : va_arg(arguments, std::ptrdiff_t);
        // Negating in unsigned arithmetic gives the magnitude even for the most negative value,
        // which has no positive long long.
        const std::uint64_t magnitude =
            value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
        char digits[32];
        // With a precision given, the 0 flag is dropped, and the precision's own leading zeros
        // stand in its place.
        if (field.precision >= 0) field.zeros = false;
        const int length =
            Digits(magnitude, 10, false, field.precision < 0 ? 1 : field.precision, digits);
        Emit(sink, field, value < 0 ? "-" : "", digits, length);
        break;
      }
      case 'u':
      case 'x':
      case 'X': {
        const std::uint64_t value = size == 0   ? va_arg(arguments, unsigned)
                                    : size == 1 ? va_arg(arguments, unsigned long)
                                    : size == 2 ? va_arg(arguments, unsigned long long)
                                                : va_arg(arguments, std::size_t);
        char digits[32];
        if (field.precision >= 0) field.zeros = false;
        const int length = Digits(value, conversion == 'u' ? 10 : 16, conversion == 'X',
                                  field.precision < 0 ? 1 : field.precision, digits);
        Emit(sink, field, "", digits, length);
        break;
      }
      case 'f':
        FixedPoint(sink, field, va_arg(arguments, double));
        break;
      // An unknown conversion, including a format that ends right after '%', still terminates the
      // buffer and then fails with -1.
      default:
        sink.Finish();
        return -1;
    }
  }
  return sink.Finish();
}

}  // namespace wincli
