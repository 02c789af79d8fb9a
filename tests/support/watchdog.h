// SPDX-License-Identifier: GPL-3.0-or-later
// A watchdog for a call that must return at once, such as opening a file:
// should it block (an open that waits for a writer, a read that never ends),
// the test process ends with a message naming the call and exit status 124,
// and the test fails at once instead of hanging until the runner's time-out.
// The scratch folders alive then (tests/support/scratch_folder.h) are
// removed first.
//
//   {
//       Watchdog guard("opening fifo.sem");
//       LoadSemFile("fifo.sem");
//   }
//
// It uses SIGALRM; one watchdog at a time.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tests/support/scratch_folder.h"

class Watchdog {
public:
    explicit Watchdog(const std::string& what, unsigned seconds = 60)
    {
        snprintf(Message(), MESSAGE_SIZE, "\nwatchdog: %s did not return within %u s\n", what.c_str(), seconds);
        struct sigaction action = {};
        action.sa_handler = Bark;
        sigemptyset(&action.sa_mask);
        sigaction(SIGALRM, &action, &previous_);
        alarm(seconds);
    }
    ~Watchdog()
    {
        alarm(0);
        sigaction(SIGALRM, &previous_, nullptr);
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    static constexpr size_t MESSAGE_SIZE = 600;

    static char* Message()
    {
        static char text[MESSAGE_SIZE];
        return text;
    }

    // Only async-signal-safe calls: the process may be anywhere.
    static void Bark(int)
    {
        const char* text = Message();
        ssize_t written = write(STDERR_FILENO, text, strlen(text));
        (void)written;
        RemoveLiveScratchFolders();
        _exit(124);
    }

    struct sigaction previous_;
};
