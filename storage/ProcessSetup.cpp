/*
 * Installs SIG_IGN for SIGXFSZ with an empty mask and discards the previous action.
 */
#include "storage/ProcessSetup.h"

#include <signal.h>

namespace velkar {

void PrepareProcessForWrites() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, nullptr);
}

} // namespace velkar
