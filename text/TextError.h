#pragma once
#include <string>

#include "base/Error.h"

namespace velkar {

// A text that cannot be converted: a typed name that a code page cannot
// hold, or text that is not valid UTF-8.
class TextError : public Error {
public:
    explicit TextError(const std::string& message) : Error(ErrorKind::Unencodable, message) {}
    TextError(ErrorKind kind, const std::string& message) : Error(kind, message) {}
};

// iconv has no converter for a code page: the page is unknown to it, or the
// system lacks the converter's module. Not a fault of any name.
class ConverterError : public TextError {
public:
    explicit ConverterError(const std::string& message) : TextError(ErrorKind::NoConverter, message) {}
    // The error for the page named `codePage`.
    static ConverterError For(const std::string& codePage) {
        return ConverterError("the converter for the code page " + codePage +
                              " cannot be loaded: iconv does not know the page, or its module is missing");
    }
};

} // namespace velkar
