#include "model/PlainReason.h"

#include "base/Error.h"

namespace velkar {
namespace {

const char* const kSomethingWentWrong = "Something went wrong. Nothing was changed.";

std::string SentenceFor(ErrorKind kind) {
    switch (kind) {
    case ErrorKind::FileChanged:
        return "Another program changed this file after it was opened. Nothing was changed; "
               "reload the file to see it as it is now, then try again.";
    case ErrorKind::FileAccess:
        return "The file could not be read or written. Check that it still exists and that you may change it.";
    case ErrorKind::PastEnd: return "This file is damaged: a part of it points past its end. Nothing was changed.";
    case ErrorKind::Overflow:
        return "This file is damaged or too large: it holds counts or offsets too big to work with. "
               "Nothing was changed.";
    case ErrorKind::FloatRange: return "This file holds a number too large to work with. Nothing was changed.";
    // A refused input or name has always read as a refusal of the file.
    case ErrorKind::Damaged:
    case ErrorKind::InputRefused:
    case ErrorKind::Unencodable:
    case ErrorKind::NoConverter: return "This file is damaged or is not a collision file. Nothing was changed.";
    // Neither can reach the window: its lists give only indexes they hold, and
    // it has no command line of this kind.
    case ErrorKind::BadIndex:
    case ErrorKind::Usage: return kSomethingWentWrong;
    }
    return kSomethingWentWrong;
}

} // namespace

std::string PlainReason(const std::exception& e) {
    if (const auto* error = dynamic_cast<const Error*>(&e)) return SentenceFor(error->kind());
    return kSomethingWentWrong;
}

} // namespace velkar
