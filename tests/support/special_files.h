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
// most 107 bytes and scratch folders' paths may be longer.
inline bool MakeSocket(const std::string& path)
{
    char folder[] = "/tmp/quillo-socket-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return false;
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    snprintf(address.sun_path, sizeof address.sun_path, "%s/s", folder);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    bool made = fd >= 0 && bind(fd, (const sockaddr*)&address, sizeof address) == 0 &&
                rename(address.sun_path, path.c_str()) == 0;
    if (fd >= 0)
        close(fd);
    unlink(address.sun_path);
    rmdir(folder);
    return made;
}
