/*
 * Checks the firmware file before any printer is looked for: is it empty, and can it be opened.
 */
#include "linux/terminal/image_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "linux/language/language.h"

namespace terminal {

bool EmptyImage(const std::string& path) {
  struct stat status = {};
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size == 0;
}

int ImageOpenError(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno;
  close(fd);
  return 0;
}

std::string EmptyImageMessage(const std::string& path) {
  return cli::Format(cli::Tr("%s：固件文件是空的（0 字节），没有可发送的内容"), path.c_str());
}

}  // namespace terminal
