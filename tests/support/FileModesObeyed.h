#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// While alive, the calling thread obeys file modes even when it runs as root (as CI does): it
// drops from its effective set the two capabilities that let root read, write and search any
// file, and puts them back when it ends. Capabilities belong to the thread, so other threads
// keep theirs. A mode-000 file then cannot be opened and a mode-0500 folder takes no file.
class FileModesObeyed {
public:
    FileModesObeyed() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        if (::syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        dropped_ = ::syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~FileModesObeyed() {
        if (dropped_) ::syscall(SYS_capset, &header_, saved_);
    }
    FileModesObeyed(const FileModesObeyed&) = delete;
    FileModesObeyed& operator=(const FileModesObeyed&) = delete;

    // False when the capabilities could not be dropped; a root thread then still reads everything.
    bool active() const { return dropped_ || ::geteuid() != 0; }

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool dropped_ = false;
};
