// SPDX-License-Identifier: GPL-3.0-or-later
// Files that are not regular files, made for tests of what reads and writes
// documents: today a Unix socket's name (FIFOs, folders and links need no
// helper beyond mkfifo, mkdir and symlink).
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// A Unix socket's name at path, nobody listening. The socket is bound under
// a short folder of its own and then moved, since a socket's address holds at
// most 107 bytes and scratch folders' paths may be longer. The folder goes in
// $TMPDIR when its path fits the address, else in /tmp.
inline bool MakeSocket(const std::string& path)
{
    sockaddr_un address = {};
    const char* tmpdir = getenv("TMPDIR");
    std::string folder = std::string(tmpdir && *tmpdir ? tmpdir : "/tmp") + "/quillo-socket-XXXXXX";
    if (folder.size() + 2 >= sizeof address.sun_path)
        folder = "/tmp/quillo-socket-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr)
        return false;
    address.sun_family = AF_UNIX;
    snprintf(address.sun_path, sizeof address.sun_path, "%s/s", folder.c_str());
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    bool made = fd >= 0 && bind(fd, (const sockaddr*)&address, sizeof address) == 0 &&
                rename(address.sun_path, path.c_str()) == 0;
    if (fd >= 0)
        close(fd);
    unlink(address.sun_path);
    rmdir(folder.c_str());
    return made;
}
