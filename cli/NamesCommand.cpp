#include "cli/ArgumentValues.h"
#include "cli/Commands.h"
#include "model/CodePage.h"
#include "cli/FileLoading.h"

namespace velkar::cli {

int RunNames(const NamesOptions& options, std::ostream& out) {
    const std::string codePage = CodePageArgument(options.codePage);
    const CollisionFile f = LoadFile(options.file, ParseDepth::Names);
    // One conversion per megabyte of names: the code pages convert byte by
    // byte and keep the line feeds, a converter per name costs more than the
    // names, and one for all of them would hold all their text twice.
    std::string raw;
    raw.reserve((1 << 20) + 64);
    for (const ObjectName& name : f.ObjectNames) {
        raw += VisibleName(name);
        raw += '\n';
        if (raw.size() >= (1 << 20)) {
            out << DecodeText(raw, codePage);
            raw.clear();
        }
    }
    out << DecodeText(raw, codePage);
    return 0;
}

} // namespace velkar::cli
