#include "vuro/base/descriptor_table.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

namespace vuro {

bool reserve_descriptor_table(int count) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        count = static_cast<int>(std::min<rlim_t>(static_cast<rlim_t>(count), limit.rlim_cur));
    if (count <= 0) return false;
    // Any descriptor copied to the table's last slot grows the table to it.
    const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (probe < 0) return false;
    const int last = ::fcntl(probe, F_DUPFD_CLOEXEC, count - 1);
    ::close(probe);
    if (last < 0) return false;
    ::close(last);
    return true;
}

}  // namespace vuro
