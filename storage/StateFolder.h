#pragma once
// Where the programs keep what they remember about the files they edited.
#include <string>

namespace velkar {

// The folder for velkar's state: $XDG_STATE_HOME/velkar when that variable
// names an absolute path, else $HOME/.local/state/velkar. Empty when neither
// variable gives one.
std::string StateFolder();

// Creates `folder` and the folders above it that are missing, each readable
// by its owner only. Throws FileError when one cannot be made.
void MakeFolders(const std::string& folder);

} // namespace velkar
