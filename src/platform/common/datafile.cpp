// Data files are opened non-blocking and looked at before anything is read:
// an open for reading of a FIFO without a writer would otherwise wait for
// one forever, and a device or directory would be read as endless or empty
// data.
#include "platform/datafile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const char* notRegularFault(unsigned mode)
{
    if (S_ISDIR(mode))
        return "is a directory, not a regular file";
    if (S_ISFIFO(mode))
        return "is a FIFO, not a regular file";
    if (S_ISCHR(mode))
        return "is a character device, not a regular file";
    if (S_ISBLK(mode))
        return "is a block device, not a regular file";
    if (S_ISSOCK(mode))
        return "is a socket, not a regular file";
    return "is not a regular file";
}

std::FILE* openDataFile(const char* name, const char* mode, std::string* fault)
{
    fault->clear();
    if (name == nullptr)
        return nullptr;
    // Looked at first, so that no device is even opened; then opened
    // without waiting and looked at again, in case the name changed between.
    struct stat status {};
    if (stat(name, &status) != 0)
        return nullptr;
    if (!S_ISREG(status.st_mode)) {
        *fault = notRegularFault(status.st_mode);
        return nullptr;
    }
    const int fd = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    if (fstat(fd, &status) != 0) {
        close(fd);
        return nullptr;
    }
    if (!S_ISREG(status.st_mode)) {
        *fault = notRegularFault(status.st_mode);
        close(fd);
        return nullptr;
    }
    // Reads of a regular file never wait; the flag goes for the stdio stream.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = fdopen(fd, mode);
    if (file == nullptr)
        close(fd);
    return file;
}
