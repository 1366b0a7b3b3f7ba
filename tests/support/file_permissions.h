#pragma once
// Lets this thread meet the file permissions it is given. CI runs as root,
// whose capability CAP_DAC_OVERRIDE opens a file for writing whatever its
// mode: while an AsOrdinaryUser lives, the calling thread has that
// capability out of its effective set, so the kernel refuses it as it
// refuses any other user. The capability stays permitted and comes back
// when the object goes. For a process that never had it, nothing changes.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class AsOrdinaryUser {
public:
    AsOrdinaryUser() {
        if (syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
        lowered[0].effective &= ~(1u << CAP_DAC_READ_SEARCH);
        active_ = syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~AsOrdinaryUser() {
        if (active_) syscall(SYS_capset, &header_, saved_);
    }
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};
