#include "cli/ArgumentValues.h"
#include "cli/Commands.h"
#include "model/CodePage.h"
#include "cli/FileLoading.h"

namespace velkar::cli {

int RunNames(const NamesOptions& options, std::ostream& out) {
    const std::string codePage = CodePageArgument(options.codePage);
    const CollisionFile f = LoadFile(options.file);
    std::string text;
    for (const ObjectName& name : f.ObjectNames) {
        text += DecodeText(VisibleName(name), codePage);
        text += '\n';
    }
    out << text;
    return 0;
}

} // namespace velkar::cli
