#pragma once
// Names in a collision file are 8-bit text in an ANSI code page. The core
// keeps their raw bytes; these convert them for people: decoding by a table
// of the page's 256 characters (text/CodePageTable.h), encoding with iconv.
#include <optional>
#include <string>
#include <string_view>

#include "text/TextError.h"

namespace velkar {

// The ANSI code page that a locale such as "ru_RU.UTF-8" implies: windows-1251
// for Cyrillic-script languages, -1250 Central European, -1253 Greek, -1254
// Turkish, -1257 Baltic, windows-1252 for all others.
std::string CodePageForLocale(std::string_view locale);

// The code page of the user's locale (LC_ALL, LC_CTYPE, LANG, in that order).
std::string DefaultCodePage();

// `raw` converted from `codePage` to UTF-8. A byte that the code page leaves
// undefined becomes the control character of the same value, as the code
// page's own platform shows it. Throws ConverterError for an unknown code page.
std::string DecodeText(std::string_view raw, const std::string& codePage);

// `utf8` converted to `codePage`, or nothing when a character cannot be
// represented there (or the text is not valid UTF-8), or iconv has no
// converter for the page.
std::optional<std::string> EncodeText(std::string_view utf8, const std::string& codePage);

// As EncodeText, but a missing converter throws ConverterError instead of
// passing for a text that cannot be represented.
std::optional<std::string> EncodeTextIn(std::string_view utf8, const std::string& codePage);

// The first character (as UTF-8) of `utf8` that `codePage` cannot hold;
// empty when there is none or the text is not valid UTF-8. Throws
// ConverterError when iconv has no converter for the page.
std::string FirstUnencodable(std::string_view utf8, const std::string& codePage);

// True when iconv knows `codePage`.
bool IsKnownCodePage(const std::string& codePage);

} // namespace velkar
