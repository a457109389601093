/*
 * Builds, once per code page, a table that holds the UTF-8 text of each of the 256 byte values, so
 * that decoding becomes a lookup. The constructor fills bytes below 0x80 as themselves and asks
 * iconv for every other byte alone, resetting the converter in between; a byte iconv rejects
 * becomes the two-byte UTF-8 of the same code point. For keeps each table in a static map under a
 * mutex.
 */
#include "text/CodePageTable.h"

#include <iconv.h>

#include <map>
#include <memory>
#include <mutex>

#include "text/CodePage.h"

namespace velkar {
namespace {

// The two-byte UTF-8 text of a code point below 0x800.
void PutUtf8(std::array<char, 4>& out, std::uint8_t& length, unsigned code) {
    // Example: byte 0xE9 gives 0xC0 | 0x03 = 0xC3 and 0x80 | 0x29 = 0xA9, the UTF-8 of U+00E9.
    out[0] = static_cast<char>(0xC0 | (code >> 6));
    out[1] = static_cast<char>(0x80 | (code & 0x3F));
    length = 2;
}

} // namespace

CodePageTable::CodePageTable(const std::string& codePage) {
    iconv_t cd = iconv_open("UTF-8", codePage.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) // NOLINT(performance-no-int-to-ptr): iconv_open's failure value
        throw ConverterError::For(codePage);
    for (unsigned byte = 0; byte < 0x80; ++byte) {
        text_[byte][0] = static_cast<char>(byte);
        length_[byte] = 1;
        defined_[byte] = true;
    }
    for (unsigned byte = 0x80; byte < 0x100; ++byte) {
        char in = static_cast<char>(byte);
        char* inPtr = &in;
        std::size_t inLeft = 1;
        char* outPtr = text_[byte].data();
        std::size_t outLeft = text_[byte].size();
        // The flush gives out what a page that combines characters holds back.
        const bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1) &&
                        iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != static_cast<std::size_t>(-1) &&
                        outPtr != text_[byte].data();
        // Resets the shift state, so a byte that failed or stayed pending cannot change how the
        // next byte converts.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        defined_[byte] = ok;
        if (ok) length_[byte] = static_cast<std::uint8_t>(outPtr - text_[byte].data());
        else PutUtf8(text_[byte], length_[byte], byte);
    }
    iconv_close(cd);
}

const CodePageTable& CodePageTable::For(const std::string& codePage) {
    static std::mutex mutex;
    // When the constructor throws, nothing is stored, so a later call for the same page tries
    // iconv again.
    static std::map<std::string, std::unique_ptr<CodePageTable>, std::less<>> tables;
    const std::lock_guard lock(mutex);
    auto found = tables.find(codePage);
    if (found == tables.end())
        found = tables.emplace(codePage, std::unique_ptr<CodePageTable>(new CodePageTable(codePage))).first;
    return *found->second;
}

void CodePageTable::AppendDecoded(std::string& out, std::string_view raw) const {
    // Example: "ab\xE9c" appends "ab" at the third byte, then that byte's text, and then "c" after
    // the loop.
    std::size_t plain = 0; // start of the run of bytes below 0x80 not yet appended
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(raw[i]);
        if (byte < 0x80) continue;
        out.append(raw.data() + plain, i - plain);
        out.append(text_[byte].data(), length_[byte]);
        plain = i + 1;
    }
    out.append(raw.data() + plain, raw.size() - plain);
}

} // namespace velkar
