#include "cli/ArgumentValues.h"
#include "cli/Commands.h"
#include "model/CodePage.h"
#include "cli/FileLoading.h"

namespace velkar::cli {

int RunNames(const NamesOptions& options, std::ostream& out) {
    const std::string codePage = CodePageArgument(options.codePage);
    const CollisionFile f = LoadFile(options.file, ParseDepth::Names);
    // One conversion for all names: the code pages convert byte by byte and
    // keep the line feeds, and a converter per name costs more than the names.
    std::string raw;
    raw.reserve(f.ObjectNames.size() * 16);
    for (const ObjectName& name : f.ObjectNames) {
        raw += VisibleName(name);
        raw += '\n';
    }
    out << DecodeText(raw, codePage);
    return 0;
}

} // namespace velkar::cli
