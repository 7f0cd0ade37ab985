#pragma once

#include <initializer_list>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// Tests of unreadable and read-only files need the system to refuse access, which it never does
// to a process that may override file permissions (root in a container, for one). This takes
// that power from the calling thread and from every thread started after it; call it before the
// test starts any thread. Returns false when the permissions still do not apply.
inline bool makeFilePermissionsApply()
{
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct data[2] {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    for (const int capability : { CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH })
        data[capability / 32].effective &= ~(1u << (capability % 32));
    return ::syscall(SYS_capset, &header, data) == 0;
}
