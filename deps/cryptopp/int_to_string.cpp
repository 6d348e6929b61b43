// IntToString for 64-bit values, which the library core (cryptlib) uses for its
// messages. The library defines it in integer.cpp, so every program would link the
// whole Integer arithmetic, and with it prime generation, ASN.1 and SHA, for one
// number formatter. The recipe renames integer.o's own copy, which Integer then
// keeps using, and this object provides the function to everybody else.
#include "config.h"
#include "misc.h"

NAMESPACE_BEGIN(CryptoPP)

// As the library's: digits in |base|, lower-case letters unless the high bit of
// |base| asks for upper case.
template <>
std::string IntToString<word64>(word64 value, unsigned int base) {
  const unsigned int kUpperCase = 1U << 31;
  const char letter = (base & kUpperCase) ? 'A' : 'a';
  base &= ~kUpperCase;
  if (base < 2) base = 10;
  char digits[65];
  char* at = digits + sizeof(digits);
  do {
    const unsigned int digit = static_cast<unsigned int>(value % base);
    *--at = static_cast<char>(digit < 10 ? '0' + digit : letter + (digit - 10));
    value /= base;
  } while (value != 0);
  return std::string(at, digits + sizeof(digits));
}

NAMESPACE_END
